#pragma once

#include "library/CatContainer.h"
#include "library/LibBut.h"
#include "library/QelFile.h"
#include "library/SharedLibraryFile.h"
#include "library/SimpleLabel.h"
#include "library/TextInputCont.h"
#include "synth/FileMan.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class RavlexAudioProcessor;

// The LIBRARY page of the librarian window: the program library in its list,
// the category filter beside it, and the buttons that load libraries and banks
// into it, save it, clear it, rename, delete and add programs. Selecting a row
// applies its program at once: it becomes the host's current program and the
// edit buffer. Double-clicking a row also closes the window. Questions and
// names go through one TextInputCont laid over the page.
//
// The library is loaded from the default library file when the window first
// shows the page (loadDefaultLibrary) and written back when the page goes.
// Other instances of the plug-in share that file: what they added to it or
// removed from it since this page read it is kept when this page writes it
// (SharedLibraryFile). A SAVE over that file is the same write, and what LOAD
// takes from it is what the file held, not records this page added.
//
// Message thread only. The load menu and the file dialogs run asynchronously;
// while a file dialog of the page is open its buttons other than DONE do
// nothing. Nothing answers after the page is deleted: an open menu is
// dismissed and an open dialog closed with it.
class LibClass : public juce::Component,
                 public LibButListener,
                 public textmsgListener,
                 public QelFileListener,
                 public CatListener
{
public:
    // The buttons, in their order.
    enum ButtonOrder { loadButton, saveButton, clearAllButton, applyButton,
                       renameButton, deleteButton, addCurrentButton, doneButton, numButtons };

    explicit LibClass (RavlexAudioProcessor& processor);
    ~LibClass() override;

    void loadDefaultLibrary();

    // Writes the library to the default library file, merged with what other
    // instances did to the file meanwhile, and takes their records into the
    // page (the filter, the selection and the scroll position stay). False
    // when nothing was written (an empty library is not written). The page's
    // end and a SAVE over the default file write through here.
    bool saveDefaultLibrary();

    // A yes/no question over the whole page (no text field, no category).
    void askQuestion (const juce::String& text, const juce::String& cancelText, const juce::String& yesText,
                      const juce::String& noText, int tag, int detail);

    // A text question over the whole page, with the category field.
    void askText (const juce::String& title, const juce::String& text, int category,
                  const juce::String& cancelText, const juce::String& okText, int tag);

    void hideDialog();
    void updateButtons();
    void applySelected();

    void showLoadMenu();
    void loadMenuChosen (int itemId);
    void loadLibraryFile();
    void importProgramBankFile();
    void importHostPresetBank();

    void addCurrent();
    void addCurrentAs (const juce::String& name, int category);
    void renameSelected();

    QelFile& getList() const noexcept                   { return *list; }
    CatContainer& getCategories() const noexcept        { return *categories; }
    SimpleLabel& getFilterLabel() const noexcept        { return *filterLabel; }
    juce::Label& getHintLabel() const noexcept          { return *hintLabel; }
    LibBut& getButton (int order) const noexcept        { return *buttons[order]; }
    TextInputCont* getDialog() const noexcept           { return dialog.get(); }
    bool isDialogShown() const noexcept                 { return dialog != nullptr && dialog->isVisible(); }
    bool isFileDialogRunning() const noexcept           { return fileDialogRunning; }
    bool isLoadMenuOpen() const noexcept                { return loadMenuOpen; }

    // Shown when a save the user asked for could not be written.
    static constexpr const char* saveFailedText = "The library file could not be written.";

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void libButClicked (LibBut* button, int id) override;
    void libButEntered (LibBut* button, int id) override;
    void libButExited (LibBut* button, int id) override;

    void textAccepted (int tag, int detail) override;
    void textDeclined (int tag, int detail) override;
    void textCancelled (int tag, int detail) override;

    void libraryListChanged (int notice, int value) override;
    void libraryRowDoubleClicked (int, int) override;

    void categoryChosen (int category) override;

private:
    void showDialog();
    void offerStaged();
    void commitStaged (bool append);
    bool writeLibraryTo (const juce::File& target);
    void saveLibrary (std::function<void()> afterWritten);
    void setButtonVisible (int order, bool visible);

    RavlexAudioProcessor* processor;
    std::unique_ptr<QelFile> list;
    std::unique_ptr<CatContainer> categories;
    std::unique_ptr<SimpleLabel> filterLabel;
    std::unique_ptr<juce::Label> hintLabel;
    juce::OwnedArray<LibBut> buttons;
    std::unique_ptr<TextInputCont> dialog;
    juce::Colour background { 0xff373535 };

    std::unique_ptr<FileMan> files;
    SharedLibraryFile defaultLibrary;

    // The staging area holds what LOAD read from the default file itself
    // (the default file's last peek).
    bool stagedFromDefault = false;
    bool fileDialogRunning = false;
    bool loadMenuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibClass)
};
