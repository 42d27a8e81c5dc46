#pragma once

#include "synth/SynthTypes.h"
#include "synth/DSI_Program.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

class Bank_Program;
class FileChooserRunner;

// The settings folder and its files, the plug-in's file dialogs, and the
// readers and writers of program and program-bank files. Never shown.
//
// Dialogs run asynchronously: browse and the browse... operations deliver
// their result to a callback on the message thread, exactly once (a dialog
// still open when this object is deleted is closed without calling back).
// The chosen path, the file data and the program stay until the next dialog or
// load, so a caller reads them inside its callback. When a dialog ends (a
// choice, or Cancel), the keyboard goes back to the component that had it when
// the dialog opened (or, when none had it, to the keyboard home), before the
// callback runs. Where the dialog is a window of JUCE's on the desktop, that
// happens as its window leaves the screen, while it still has the keys.
// While a dialog shows, the windows of the plug-in that the owner belongs to
// hold still (WindowsOnHold), until just before the keys go back.
class FileMan : public juce::Component,
                private juce::ComponentListener
{
public:
    // The window that holds a component that had the keyboard as a dialog
    // opened (the editor, the librarian) gives it back as the dialog ends,
    // as the window system needs; where no window up from that component is
    // one, JUCE's keyboard focus alone goes back to it. dialogWindow is the
    // dialog's own window while it is still on the screen (it is leaving),
    // or null when the dialog has gone already or had no window of JUCE's.
    class KeysAfterDialog
    {
    public:
        virtual ~KeysAfterDialog() = default;
        virtual void giveKeysBackAfterDialog (juce::Component& hadThem, juce::Component* dialogWindow) = 0;
    };

    // The plug-in's windows keep still while one of its dialogs shows: the
    // first of the owner and the components that hold it that is one of
    // these (the editor's main component, the librarian window) is told as a
    // dialog or question of this FileMan begins, and again as it ends: as its
    // window leaves the screen (before the keys go back), or as the answer
    // comes where the dialog had no window of JUCE's.
    class WindowsOnHold
    {
    public:
        virtual ~WindowsOnHold() = default;
        virtual void holdForDialog (FileMan& dialogs) = 0;
        virtual void releaseAfterDialog (FileMan& dialogs) = 0;
    };

    // runner: where dialogs and questions are shown; null means the product's
    // dialogs. owner: the plug-in's component whose window the dialogs belong
    // to (null for none).
    explicit FileMan (FileChooserRunner* runner = nullptr, juce::Component* owner = nullptr);
    ~FileMan() override;

    //==============================================================================
    // The settings folder and its three files.
    static juce::File settingsFolder();
    static juce::File settingsFile();
    static juce::File bankDataFile();
    static juce::File portSettingsFile();

    // Replaces target with data safely: the bytes go to a temporary file in the
    // same folder, which is then renamed over the target, so the old file
    // survives any failure. Missing folders are created. Returns false when the
    // new content could not be put in place.
    static bool replaceFileSafely (const juce::File& target, const void* data, size_t size);

    // A part of a file's new content.
    struct Piece
    {
        const void* data;
        size_t size;
    };

    // The same with the new content in pieces, written one after the other.
    static bool replaceFileSafely (const juce::File& target, const std::vector<Piece>& pieces);

    //==============================================================================
    // Dialogs
    static constexpr int openMode = 98;
    static constexpr int saveMode = 99;

    void setFileChooserRunner (FileChooserRunner* runner) noexcept   { chooserRunner = runner; }

    // Where the keyboard goes after a dialog when nothing had it as the
    // dialog opened (a menu that led to the dialog took it): the editor's
    // computer-keyboard strip, say. Null for none.
    void setKeyboardHome (juce::Component* home) noexcept            { keyboardHome = home; }

    void setDialogType (int type);
    void browse (int mode, int type, const juce::String& suggestedName, std::function<void (bool)> done);
    void browseProgramFile (std::function<void (bool)> done);
    void browseProgramBankFile (std::function<void (bool)> done);

    // Brings the dialog or question that shows to the front, with the
    // keyboard (the answer to a press on a window it holds still).
    void bringDialogToFront();

    // The windows that hold still for this FileMan's dialog are going: they
    // are not told of its end.
    void forgetWindowsOnHold() noexcept;

    // A name (a program's, a bank's) made into a file name that every platform
    // the plug-in runs on accepts, keeping all else it holds ("Lead #3" stays
    // "Lead #3"): path separators, the characters Windows refuses in a name
    // (< > : " / \ | ? * and control characters), leading dots, spaces and
    // "~" (which would lead out of the folder) and trailing dots and spaces
    // are removed, a name that Windows keeps for a device (CON, CONIN$,
    // COM1, ...) gets a "_" in front, and at most 128 characters are kept.
    // Empty when nothing is left.
    static juce::String legalFileName (const juce::String& name);

    // The filter a dialog of the current type offers: the patterns joined by ";", or "*".
    juce::String getFilter() const;

    const juce::String& getTitle() const noexcept                   { return title; }
    const juce::StringArray& getPatterns() const noexcept           { return patterns; }
    const juce::String& getChosenPath() const noexcept              { return chosenPath; }
    const ByteArray& getFileData() const noexcept                   { return fileData; }
    DSI_Program* getProgram() const noexcept                        { return program.get(); }

    //==============================================================================
    // Program files
    ByteArray readFile (const juce::String& path);
    static ByteArray extractFirstSysex (const ByteArray& bytes);
    bool loadProgramFile (const juce::String& path);
    bool loadProgramBankFile (const juce::String& path);

    // A program file is one EditBufferDump of the record; a program-bank file
    // is 128 ProgramDumps in slot order, carrying bankNumber and the slot. Both
    // are replaced safely; false when the file could not be written.
    static bool saveProgramFile (const juce::String& path, const ByteArray& record);
    static bool saveProgramBankFile (const juce::String& path, const Bank_Program& bank, int bankNumber = 0);

private:
    static ByteArray makeProgramDump (const juce::uint8* record, int bankNumber, int programNumber);

    // The save rule: the path as given when its extension (from a last "."
    // after the last separator) has at least 3 characters, else with the first
    // pattern's extension appended.
    static juce::String applySaveExtension (const juce::String& path, const juce::StringArray& patterns);

    FileChooserRunner& getRunner();
    void finishSave (const juce::File& result, std::function<void (bool)> done);
    void finishDialog (const std::function<void (bool)>& done, bool chosen);

    // The window a dialog (or question) put on the desktop, among those that
    // were not there before: its leaving gives the keys back.
    void followDialogWindow (const juce::Array<juce::Component*>& desktopBefore);
    void giveKeysBack (juce::Component* leavingWindow);
    void holdWindows();
    void releaseWindows();
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    juce::String title;
    juce::StringArray patterns;
    juce::String chosenPath;
    ByteArray fileData;
    std::unique_ptr<DSI_Program> program;

    juce::Component::SafePointer<juce::Component> owner;
    FileChooserRunner* chooserRunner = nullptr;
    std::unique_ptr<FileChooserRunner> platformRunner;
    bool dialogRunning = false;
    juce::Component::SafePointer<juce::Component> focusBeforeDialog, keyboardHome, dialogWindow;
    bool keysGivenBack = true;
    juce::Component::SafePointer<juce::Component> windowsOnHold;
    bool holdingWindows = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileMan)
};
