#pragma once

#include "editor/DeferredDeleter.h"
#include "editor/LCD_Comp.h"
#include "editor/QelBut.h"
#include "editor/RenameCnt.h"
#include "library/QelGrid.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The write dialog: where the edit buffer goes when it is written into the
// synthesizer. Its program display is the record of the write: the bank and
// program number shown are the destination, the name and category shown are
// those the program gets. A click on a grid row makes that slot the
// destination; the display's name line opens the rename editor and its category
// the category menu; BANK A, B and C only change what the grid lists. "WRITE"
// and "CANCEL" are heard by the main component, which writes and closes.
// Message thread only.
class WriteSnd : public juce::Component,
                 public qelbutChangeListener,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    WriteSnd (MidiCntrState& state, int bank, int program, const juce::String& name, int category);
    ~WriteSnd() override;

    // The width at which the bank buttons, the grid, WRITE and CANCEL still
    // fit inside the panel; in a narrower editor the main component draws the
    // dialog smaller and lays it out for this width.
    static constexpr int neededWidth = 590;

    // Places everything for the editor's width and the height above the keyboard drawer.
    void layoutPage (int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void qelbutStateChanged (QelBut* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Cut to 16 characters and padded with spaces to 16, the text becomes the display's name.
    void setProgramName (const juce::String& text);

    // The rename editor while it is open, else null.
    RenameCnt* getRenameEditor() const noexcept        { return renameEditor.get(); }
    bool isRenameOpen() const noexcept                 { return renameOpen; }
    int getNumRenameEditorsAwaitingDeletion() const noexcept { return retiredEditors.getNumPending(); }
    juce::Rectangle<int> getPanel() const noexcept     { return panel; }
    QelBut* getBankButton (int bank) const noexcept;

    std::unique_ptr<QelBut> bankAButton, bankBButton, bankCButton;
    std::unique_ptr<QelBut> writeButton;
    std::unique_ptr<QelBut> cancelButton;
    std::unique_ptr<QelGrid> grid;
    std::unique_ptr<LCD_Comp> display;

    // What the dialog was opened for (the display holds what will be written).
    const int bank, program, category;
    const juce::String name;

private:
    void openRenameEditor();

    // Hides the rename editor now; it is deleted after the click that closed it has returned.
    void closeRenameEditor();

    MidiCntrState* state;
    bool renameOpen = false;
    std::unique_ptr<RenameCnt> renameEditor;
    juce::String editedName;
    juce::Rectangle<int> panel;
    DeferredDeleter retiredEditors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
