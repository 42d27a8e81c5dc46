#pragma once

#include "library/LibBut.h"
#include "library/Plugin_File.h"
#include "library/PlugFileListener.h"
#include "library/TextInputCont.h"
#include "library/TextSetCurCont.h"
#include "library/textSetCurListener.h"
#include "library/textmsgListener.h"
#include "synth/FileMan.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;

// The librarian window's PRESET BANK page: the host's 128 programs (the host
// preset bank) in a list. A click on a row makes that slot the host's current
// program and the edit buffer. LOAD fills the bank, or the current slot, from
// FX preset and bank files, from a program-bank file or from one of the
// synthesizer's banks; SAVE writes the current preset or the whole bank as FX
// files; RENAME names a slot and sets its category; SET CURRENT stores the
// edit buffer, under a name, into a chosen slot. DONE (and a double click on a
// row) closes the window.
//
// Message thread only. Menus and file dialogs run asynchronously; while a file
// dialog of the page is open its buttons other than DONE do nothing. Nothing
// answers after the page is deleted: an open menu is dismissed and an open
// dialog closed with it.
class Plugin_Bank : public juce::Component,
                    public LibButListener,
                    public textmsgListener,
                    public PlugFileListener,
                    public juce::ChangeBroadcaster,
                    public textSetCurListener
{
public:
    // The buttons, in their order.
    enum ButtonOrder { loadButton, saveButton, applyButton, renameButton, setCurrentButton, doneButton, numButtons };

    explicit Plugin_Bank (RavlexAudioProcessor& processor);
    ~Plugin_Bank() override;

    Plugin_File& getPresetList() noexcept               { return presetList; }
    LibBut& getButton (int order) const noexcept        { return *buttons[order]; }
    juce::Label& getHintLabel() noexcept                { return hintLabel; }
    TextInputCont* getDialog() const noexcept           { return dialog.get(); }
    TextSetCurCont* getSetCurrentPanel() const noexcept { return setCurrentPanel.get(); }
    bool isDialogShown() const noexcept                 { return dialog != nullptr && dialog->isVisible(); }
    bool isSetCurrentShown() const noexcept             { return setCurrentPanel != nullptr && setCurrentPanel->isVisible(); }
    bool isFileDialogRunning() const noexcept           { return fileDialogRunning; }
    bool isMenuOpen() const noexcept                    { return menuOpen; }
    int getChangeCode() const noexcept                  { return changeCode; }

    void refresh();

    void showLoadMenu();
    void loadMenuChosen (int itemId);
    void showSaveMenu();
    void saveMenuChosen (int itemId);

    void savePresetFile();
    void saveBankFile();
    void loadPresetFile();
    void loadBankFile();

    void renamePreset();
    void openSetCurrent();

    // The file name a preset save proposes for a program name: the name as
    // FileMan::legalFileName keeps it, or "Untitled" when nothing is left.
    static juce::String proposedPresetFileName (const juce::String& programName);

    // Shown when a save the user asked for could not be written.
    static constexpr const char* presetSaveFailedText = "The preset file could not be written.";
    static constexpr const char* bankSaveFailedText = "The preset bank file could not be written.";

    void paint (juce::Graphics& g) override;
    void resized() override;

    void libButClicked (LibBut* button, int id) override;
    void libButEntered (LibBut* button, int id) override;
    void libButExited (LibBut* button, int id) override;

    void textAccepted (int tag, int detail) override;
    void textDeclined (int tag, int detail) override;
    void textCancelled (int tag, int detail) override;

    void presetRowSelected (int code, int row) override;
    void presetRowDoubleClicked (int, int) override;

    void setCurrentAccepted (int slot) override;
    void setCurrentCancelled() override;

private:
    void addMenuItem (int id, const juce::String& text);
    void showMenu (juce::Component* target, std::function<void (int)> chosen);
    void showDialog();
    void askText (const juce::String& title, const juce::String& text, int category, int tag, int detail);
    void showMessage (const juce::String& text);
    void hideDialog();
    void hideSetCurrent();
    void setButtonVisible (int order, bool visible);
    void reloadEditBuffer();
    void showCurrentProgram();
    void runFileDialog (int mode, int type, const juce::String& suggestedName,
                        std::function<void (const juce::File&)> chosen);

    RavlexAudioProcessor* processor;
    std::unique_ptr<TextSetCurCont> setCurrentPanel;
    juce::Label hintLabel;
    int changeCode = 0;
    juce::OwnedArray<LibBut> buttons;
    Plugin_File presetList;
    juce::StringArray menuTexts;
    juce::Array<int> menuIds;
    std::unique_ptr<TextInputCont> dialog;

    std::unique_ptr<FileMan> files;
    bool fileDialogRunning = false;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_Bank)
};
