/*
 * Implements FileMan: a table of dialog types that gives each dialog its title and filter, the
 * non-Windows runner built on the plug-in's own dialog windows, file replacement through a
 * temporary file, and the program and bank readers and writers. browse marks a dialog as running,
 * remembers who had the keyboard, holds the owner's windows still and launches through the runner.
 * It then finds the dialog's new desktop window and listens to it, so that its hiding or deletion
 * releases the windows and hands the keys back. Answers pass through finishSave (save only) to
 * finishDialog, which clears the running state and calls done. Loaded data stays in fileData,
 * program and chosenPath for the callback to read.
 */
#include "synth/FileMan.h"
#include "synth/FileChooserRunner.h"
#include "synth/Bank_Program.h"
#include "synth/DSI_Program.h"
#include "synth/DialogWindows.h"
#include "synth/SettingsLocation.h"
#include "synth/WindowsFileDialogs.h"

using namespace juce;

namespace
{
    // One row of dialogTypes: the code that browse and setDialogType take, the dialog's title, and
    // up to two filter patterns, where a null entry means no pattern.
    struct DialogType
    {
        int code;
        const char* title;
        const char* patterns[2];
    };

    // Searched linearly by setDialogType; each code appears once, so the first match is the only
    // one.
    constexpr DialogType dialogTypes[] =
    {
        {   1, "Load Single Mopho Program",     { "*.m_p", "*.syx" } },
        {   2, "Load Mopho Main Settings",      { "*.m_m", "*.syx" } },
        {   3, "Load Mopho Program Bank",       { "*.m_b", "*.syx" } },
        {   4, "Load Program Library",          { "*.m_l", nullptr } },
        {   5, "Load Sequence Templates",       { "*.m_s", nullptr } },
        {   6, "Load Mopho Data",               { "*.mph", nullptr } },
        {   7, "Load Sysex File",               { "*.syx", nullptr } },
        {  10, "Load FX Preset Bank",           { "*.fxb", nullptr } },
        {  11, "Load FX Preset",                { "*.fxp", nullptr } },
        { 101, "Save Mopho Program",            { "*.m_p", "*.syx" } },
        { 102, "Save Mopho Main Settings",      { "*.m_m", "*.syx" } },
        { 103, "Save Mopho Program Bank",       { "*.m_b", "*.syx" } },
        { 104, "Save Mopho Program Library",    { "*.m_l", nullptr } },
        { 105, "Save Sequence Templates",       { "*.m_s", nullptr } },
        { 106, "Save Mopho Data",               { "*.mph", nullptr } },
        { 110, "Save FX Preset Bank",           { "*.fxb", nullptr } },
        { 111, "Save FX Preset",                { "*.fxp", nullptr } },
        { 200, "Create Cubase Patchname File",  { "*.txt", nullptr } },
        { 201, "Create Cakewalk Instrument",    { "*.ins", nullptr } },
    };

    constexpr int minimumFileSize = 10;   // program and bank files of 9 bytes or fewer are refused

    // The plug-in's own dialog windows (DialogWindows.h), one file dialog and
    // one question at a time: a new one replaces the one before, also from
    // inside that one's answer (which runs on its own on the message loop).
    class DialogWindowsRunner : public FileChooserRunner
    {
    public:
        // Assigning the new window deletes the previous file dialog only after the new one exists;
        // per AnsweringWindow, the deleted one closes without answering.
        void launch (Component* owner, const String& title, const File& startFile, const String& filter, int flags,
                     std::function<void (const File&)> result) override
        {
            dialog = std::make_unique<FileDialogWindow> (title, startFile, filter, flags, std::move (result));
            dialog->show (owner);
        }

        // Same replacement rule as launch, applied to the single question slot.
        void askYesNo (Component* owner, const String& title, const String& message, std::function<void (bool)> answer) override
        {
            question = std::make_unique<QuestionWindow> (title, message, "Yes", "No", std::move (answer));
            question->show (owner);
        }

        // The window the user must answer first: the question, or the file
        // dialog's own overwrite question while it asks.
        void bringToFront() override
        {
            // A visible standalone question wins over a visible file dialog.
            AnsweringWindow* front = nullptr;

            if (question != nullptr && question->isVisible())
                front = question.get();
            else if (dialog != nullptr && dialog->isVisible())
                front = dialog.get();

            // The dynamic_cast is null when front is the question or nothing, so only a file
            // dialog is searched for its own overwrite question, which then goes in front of it.
            if (auto* dialogWindow = dynamic_cast<FileDialogWindow*> (front))
                if (auto* overwrite = dialogWindow->getOverwriteQuestion(); overwrite != nullptr && overwrite->isVisible())
                    front = overwrite;

            // Nothing visible means nothing is raised; the true argument to toFront also asks for
            // keyboard focus.
            if (front != nullptr)
                front->toFront (true);
        }

    private:
        // Each pointer owns its window, so deleting this runner deletes them, and an open dialog
        // or question closes without calling back.
        std::unique_ptr<FileDialogWindow> dialog;
        std::unique_ptr<QuestionWindow> question;
    };
}

// Chooses the runner FileMan uses when none is installed: the system dialogs on Windows and the
// plug-in's own windows elsewhere.
std::unique_ptr<FileChooserRunner> FileChooserRunner::createForPlatform()
{
   #if JUCE_WINDOWS
    return std::make_unique<WindowsFileDialogs>();
   #else
    return std::make_unique<DialogWindowsRunner>();
   #endif
}

//==============================================================================
FileMan::FileMan (FileChooserRunner* runner, Component* ownerComponent)
    : owner (ownerComponent), chooserRunner (runner)
{
}

// Stops listening to a dialog window that may outlive this object, then tells any held windows
// that they may move again. giveKeysBack is not called here, so the keyboard focus is not moved.
FileMan::~FileMan()
{
    if (dialogWindow != nullptr)
        dialogWindow->removeComponentListener (this);

    releaseWindows();
}

// Fixed file names inside the folder that SettingsLocation supplies.
File FileMan::settingsFolder()      { return SettingsLocation::settingsFolder(); }
File FileMan::settingsFile()        { return settingsFolder().getChildFile ("mphedstd.dat"); }
File FileMan::bankDataFile()        { return settingsFolder().getChildFile ("dataDsk.mph"); }
File FileMan::portSettingsFile()    { return settingsFolder().getChildFile ("mhdplports.dat"); }

// Wraps the single buffer as one Piece.
bool FileMan::replaceFileSafely (const File& target, const void* data, size_t size)
{
    return replaceFileSafely (target, { Piece { data, size } });
}

bool FileMan::replaceFileSafely (const File& target, const std::vector<Piece>& pieces)
{
    // Refuses the empty File, a directory, and a target whose folder cannot be created; a folder
    // that already exists counts as success.
    if (target == File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    // The hidden temporary file sits beside the target, so the final rename stays within one
    // folder; TemporaryFile deletes it on the early returns below.
    TemporaryFile temp (target, TemporaryFile::useHiddenFile);
    int64 size = 0;

    {
        // Scoped so that the stream is closed before the size check and the rename; 16384 is the
        // write buffer size.
        FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return false;

        for (const auto& piece : pieces)
        {
            // Empty pieces are skipped without writing; a failed write abandons the temporary file
            // and leaves the target as it was.
            if (piece.size > 0 && ! out.write (piece.data, piece.size))
                return false;

            // size totals the bytes meant to land on disk, so pieces of 6 and 128 bytes give 134,
            // which is compared with the file below.
            size += (int64) piece.size;
        }

        // Flushing pushes out the buffered bytes, so a write error shows in getStatus before the
        // size check runs.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temp.getFile().getSize() != size)
        return false;

    // Moves the temporary file over the target; on failure this returns false and the old file
    // stays where it was.
    return temp.overwriteTargetFileWithTemporary();
}

//==============================================================================
void FileMan::setDialogType (int type)
{
    // Patterns are cleared even for an unknown type, while title keeps its previous value, so an
    // unknown type gives the filter "*".
    patterns.clear();

    for (const auto& entry : dialogTypes)
    {
        if (entry.code != type)
            continue;

        title = entry.title;

        // A null second pattern marks a row with a single pattern, so code 4 gives only "*.m_l".
        for (const auto* pattern : entry.patterns)
            if (pattern != nullptr)
                patterns.add (pattern);

        return;
    }
}

String FileMan::getFilter() const
{
    // Type 1 gives "*.m_p;*.syx"; an empty list falls back to "*".
    return patterns.isEmpty() ? String ("*") : patterns.joinIntoString (";");
}

FileChooserRunner& FileMan::getRunner()
{
    // An installed runner wins; otherwise the platform runner is created on first use and kept, so
    // an open dialog lasts as long as this FileMan.
    if (chooserRunner != nullptr)
        return *chooserRunner;

    if (platformRunner == nullptr)
        platformRunner = FileChooserRunner::createForPlatform();

    return *platformRunner;
}

String FileMan::applySaveExtension (const String& path, const StringArray& patterns)
{
    // Only a dot after the last separator counts, so a dot in a folder name is ignored. The
    // extension includes its dot: "lead.syx" stays as it is, "lead" with "*.m_p" becomes
    // "lead.m_p", and "lead.x" becomes "lead.x.m_p".
    const int lastSeparator = path.lastIndexOf (File::getSeparatorString());
    const int lastDot = path.lastIndexOfChar ('.');
    const auto extension = lastDot > lastSeparator ? path.substring (lastDot) : String();

    if (extension.length() >= 3 || patterns.isEmpty())
        return path;

    return path + patterns[0].substring (1);
}

void FileMan::finishDialog (const std::function<void (bool)>& done, bool chosen)
{
    // State is cleared and the keys go back before done runs, so a callback may open another
    // dialog at once. A null argument means no window is leaving, and the call does nothing more
    // when the window's hiding already gave the keys back.
    dialogRunning = false;
    giveKeysBack (nullptr);
    focusBeforeDialog = nullptr;

    if (done)
        done (chosen);
}

namespace
{
    // A snapshot of the top-level windows JUCE has on the desktop. It is compared after a launch
    // to find the dialog's new window.
    juce::Array<Component*> desktopWindows()
    {
        juce::Array<Component*> windows;
        auto& desktop = Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            windows.add (desktop.getComponent (i));

        return windows;
    }
}

// The dialog's window is the first visible desktop window absent from desktopBefore. Where the
// runner shows no JUCE window, none is found and keysGivenBack stays false, so the call from
// finishDialog gives the keys back instead.
void FileMan::followDialogWindow (const juce::Array<Component*>& desktopBefore)
{
    if (dialogWindow != nullptr)
        dialogWindow->removeComponentListener (this);

    dialogWindow = nullptr;
    keysGivenBack = false;

    for (auto* window : desktopWindows())
    {
        if (! desktopBefore.contains (window) && window->isVisible())
        {
            dialogWindow = window;
            window->addComponentListener (this);
            return;
        }
    }
}

void FileMan::holdWindows()
{
    // holdingWindows prevents a second hold, for example when finishSave asks its question before
    // the file dialog's hold was released.
    if (holdingWindows)
        return;

    for (auto* c = owner.getComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (auto* windows = dynamic_cast<WindowsOnHold*> (c))
        {
            holdingWindows = true;
            // Kept as a SafePointer, so a holder deleted in the meantime is not called in
            // releaseWindows.
            windowsOnHold = c;
            windows->holdForDialog (*this);
            return;
        }
    }
}

void FileMan::releaseWindows()
{
    if (! holdingWindows)
        return;

    // State is cleared before calling out, so a releaseAfterDialog that starts another dialog
    // finds nothing held.
    holdingWindows = false;
    auto* windows = dynamic_cast<WindowsOnHold*> (windowsOnHold.getComponent());
    windowsOnHold = nullptr;

    if (windows != nullptr)
        windows->releaseAfterDialog (*this);
}

void FileMan::forgetWindowsOnHold() noexcept
{
    // Drops the hold without calling releaseAfterDialog.
    holdingWindows = false;
    windowsOnHold = nullptr;
}

void FileMan::bringDialogToFront()
{
    // Acts only while a dialog runs; the runner decides which window comes forward, and the base
    // runner does nothing.
    if (dialogRunning)
        getRunner().bringToFront();
}

// Can run twice per dialog: when its window hides or is deleted, then again from finishDialog.
// There, keysGivenBack limits the second call to releasing and unlistening.
void FileMan::giveKeysBack (Component* leavingWindow)
{
    // The windows move again before the keys go back to one of them.
    releaseWindows();

    if (dialogWindow != nullptr)
        dialogWindow->removeComponentListener (this);

    dialogWindow = nullptr;

    if (keysGivenBack)
        return;

    keysGivenBack = true;

    // The dialog's window had the keyboard: the editor (or librarian) gets it back.
    if (auto* focused = focusBeforeDialog.getComponent())
    {
        // The focused component may itself be the KeysAfterDialog, otherwise its nearest parent
        // that is one hands the keys back. Failing both, plain JUCE focus is restored, but only to
        // a component that is still showing.
        auto* keys = dynamic_cast<KeysAfterDialog*> (focused);

        if (keys == nullptr)
            keys = focused->findParentComponentOfClass<KeysAfterDialog>();

        if (keys != nullptr)
            keys->giveKeysBackAfterDialog (*focused, leavingWindow);
        else if (focused->isShowing())
            focused->grabKeyboardFocus();
    }
}

// Both come while the dialog's window is still on the screen (JUCE takes it
// off after telling its listeners).
void FileMan::componentVisibilityChanged (Component& component)
{
    // Only the hiding of the followed window counts; other components and the window showing again
    // are ignored.
    if (&component == dialogWindow.getComponent() && ! component.isVisible())
        giveKeysBack (&component);
}

void FileMan::componentBeingDeleted (Component& component)
{
    // A dialog window deleted without hiding first still hands the keys back, passing the window
    // while it still exists.
    if (&component == dialogWindow.getComponent())
        giveKeysBack (&component);
}

String FileMan::legalFileName (const String& name)
{
    constexpr int maxLength = 128;
    const String refused ("<>:\"/\\|?*");
    String kept;

    // Characters below 32 and the refused set are dropped. For example, "  ~..Lead: 3?. " becomes
    // "  ~..Lead 3. " here, and the trimming below leaves "Lead 3".
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c >= 32 && ! refused.containsChar (c))
            kept << String::charToString (c);
    }

    // Windows drops trailing dots and spaces from a name; a leading dot hides
    // a file elsewhere; a leading "~" makes a child path one from a home
    // folder ("~root" is /root on Linux).
    kept = kept.trimCharactersAtStart (". ~").substring (0, maxLength).trimCharactersAtEnd (". ");

    // Windows keeps these names for devices, with any extension too.
    static const char* const deviceNames[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                               "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                               "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    // Only the part before the first dot counts, with trailing spaces dropped, so "com1.syx"
    // becomes "_com1.syx" and "Nul .txt" becomes "_Nul .txt"; "COM10" is left alone.
    const auto stem = kept.upToFirstOccurrenceOf (".", false, false).trimEnd();

    for (const auto* device : deviceNames)
        if (stem.equalsIgnoreCase (device))
            return "_" + kept;

    return kept;
}

void FileMan::browse (int mode, int type, const String& suggestedName, std::function<void (bool)> done)
{
    // A bad mode or a second dialog gets done(false) at once, and the running dialog's state is
    // left untouched.
    if ((mode != openMode && mode != saveMode) || dialogRunning)
    {
        if (done)
            done (false);

        return;
    }

    setDialogType (type);
    dialogRunning = true;
    // Recorded before launching, because the dialog's window takes the keyboard; when nothing has
    // focus, the keyboard home stands in.
    focusBeforeDialog = Component::getCurrentlyFocusedComponent();

    if (focusBeforeDialog == nullptr)
        focusBeforeDialog = keyboardHome;

    const auto folder = settingsFolder();
    // An answer that arrives after this FileMan is deleted is dropped without calling done.
    Component::SafePointer<FileMan> safeThis (this);
    const auto desktopBefore = desktopWindows();

    // Before the dialog shows: a runner may answer at once.
    holdWindows();

    if (mode == openMode)
    {
        getRunner().launch (owner.getComponent(), title, folder, getFilter(),
                            FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles,
                            [safeThis, done] (const File& result)
                            {
                                if (safeThis == nullptr)
                                    return;

                                // The chosen path is set only for a real choice, so after Cancel
                                // chosenPath keeps the previous value while done gets false.
                                if (result != File())
                                    safeThis->chosenPath = result.getFullPathName();

                                safeThis->finishDialog (done, result != File());
                            });
        // Runs after launch, so the window the runner just put on the desktop is the new one
        // found.
        followDialogWindow (desktopBefore);
        return;
    }

    // The suggested name stays a name: whatever it holds, the dialog starts in the settings folder.
    const auto fileName = legalFileName (suggestedName);
    // "Bass/Lead" becomes "BassLead" inside the settings folder, and an empty name starts in the
    // folder itself.
    const auto startFile = fileName.isEmpty() ? folder : folder.getChildFile (fileName);

    getRunner().launch (owner.getComponent(), title, startFile, getFilter(),
                        FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                            | FileBrowserComponent::warnAboutOverwriting,
                        [safeThis, done] (const File& result)
                        {
                            if (safeThis != nullptr)
                                safeThis->finishSave (result, done);
                        });
    followDialogWindow (desktopBefore);
}

void FileMan::finishSave (const File& result, std::function<void (bool)> done)
{
    if (result == File())
    {
        finishDialog (done, false);
        return;
    }

    const auto confirmed = result.getFullPathName();
    // With patterns "*.m_p", confirming "lead" gives "lead.m_p"; a name that already has its
    // extension comes back unchanged and skips the question.
    const auto path = applySaveExtension (confirmed, patterns);

    // The dialog asked about overwriting the name the user confirmed, not about
    // the name with the extension added: ask before replacing that one.
    if (path != confirmed && File (path).exists())
    {
        Component::SafePointer<FileMan> safeThis (this);
        const auto message = "The file \"" + File (path).getFileName() + "\" already exists.\n"
                             "Do you want to replace it?";
        // A fresh desktop snapshot, so that the question's own window is followed for the keys;
        // holdWindows leaves a hold that is still on as it is.
        const auto desktopBefore = desktopWindows();
        holdWindows();

        getRunner().askYesNo (owner.getComponent(), title, message, [safeThis, path, done] (bool yes)
        {
            if (safeThis == nullptr)
                return;

            // Answering no keeps chosenPath unchanged and reports false, as a cancel would.
            if (yes)
                safeThis->chosenPath = path;

            safeThis->finishDialog (done, yes);
        });
        followDialogWindow (desktopBefore);
        return;
    }

    // No second name is involved here, so the path is taken without asking.
    chosenPath = path;
    finishDialog (done, true);
}

void FileMan::browseProgramFile (std::function<void (bool)> done)
{
    Component::SafePointer<FileMan> safeThis (this);

    // Type 1 opens program files. done gets true only when a file was chosen and loadProgramFile
    // parsed it, and false when this FileMan is gone.
    browse (openMode, 1, {}, [safeThis, done] (bool chosen)
    {
        const bool loaded = chosen && safeThis != nullptr && safeThis->loadProgramFile (safeThis->chosenPath);

        if (done)
            done (loaded);
    });
}

void FileMan::browseProgramBankFile (std::function<void (bool)> done)
{
    Component::SafePointer<FileMan> safeThis (this);

    // Type 3 opens program-bank files, with the same result rules as browseProgramFile.
    browse (openMode, 3, {}, [safeThis, done] (bool chosen)
    {
        const bool loaded = chosen && safeThis != nullptr && safeThis->loadProgramBankFile (safeThis->chosenPath);

        if (done)
            done (loaded);
    });
}

//==============================================================================
ByteArray FileMan::readFile (const String& path)
{
    // A relative path, a missing file, a failed read or an empty file each give an empty array.
    fileData.clear();

    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return {};

    const File file (path);

    if (! file.existsAsFile())
        return {};

    MemoryBlock block;

    if (! file.loadFileAsData (block) || block.getSize() == 0)
        return {};

    return ByteArray (static_cast<const uint8*> (block.getData()), (int) block.getSize());
}

ByteArray FileMan::extractFirstSysex (const ByteArray& bytes)
{
    // The result runs from the first 0xf0 through the first 0xf7 after it, both included: bytes 00
    // f0 01 f7 f7 give f0 01 f7. No start, or a start without an end, gives an empty array.
    const int start = bytes.indexOf ((uint8) 0xf0);

    if (start < 0)
        return {};

    for (int end = start + 1; end < bytes.size(); ++end)
        if (bytes.getUnchecked (end) == 0xf7)
            return ByteArray (bytes.begin() + start, end - start + 1);

    return {};
}

bool FileMan::loadProgramFile (const String& path)
{
    fileData = readFile (path);

    // The size check comes before parsing, and only the first complete sysex message reaches
    // setImage. program is replaced only once that message is found.
    if (fileData.size() < minimumFileSize)
        return false;

    const auto message = extractFirstSysex (fileData);

    if (message.isEmpty())
        return false;

    program = std::make_unique<DSI_Program>();
    return program->setImage (message);
}

bool FileMan::loadProgramBankFile (const String& path)
{
    // Unlike loadProgramFile, program is replaced before the file is read, so it is a fresh object
    // even when the load fails.
    program = std::make_unique<DSI_Program>();
    fileData = readFile (path);

    // Succeeds when at least one dump is collected from the whole file; a file that is too short
    // stops before any collecting.
    return fileData.size() >= minimumFileSize && program->collectProgramDumps (fileData) >= 1;
}

//==============================================================================
ByteArray FileMan::makeProgramDump (const uint8* record, int bankNumber, int programNumber)
{
    ByteArray dump;
    dump.resize (ProgramLayout::programDumpSize);
    auto* out = dump.getRawDataPointer();

    out[0] = 0xf0;
    out[1] = 0x01;
    out[2] = 0x25;
    out[3] = 0x02;
    // Bank and program numbers are masked to 7 bits, so 128 becomes 0 and 130 becomes 2.
    out[4] = (uint8) (bankNumber & 0x7f);
    out[5] = (uint8) (programNumber & 0x7f);
    DSI_Program::packRecord (record, out + 6);
    // The end-of-sysex byte goes in the last position of the fixed-size dump.
    out[ProgramLayout::programDumpSize - 1] = 0xf7;
    return dump;
}

bool FileMan::saveProgramFile (const String& path, const ByteArray& record)
{
    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return false;

    uint8 raw[ProgramLayout::recordSize];
    DSI_Program::copyRecord (record, raw);

    // The dump buffer starts zeroed before writeEditBufferDump fills it from the raw record; all
    // editBufferDumpSize bytes are then written.
    uint8 dump[ProgramLayout::editBufferDumpSize] = {};
    DSI_Program::writeEditBufferDump (raw, dump);
    return replaceFileSafely (File (path), dump, sizeof (dump));
}

bool FileMan::saveProgramBankFile (const String& path, const Bank_Program& bank, int bankNumber)
{
    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return false;

    ByteArray image;
    // Space for every slot is reserved up front. The slot doubles as the program number, so each
    // dump carries its own position.
    image.ensureStorageAllocated (ProgramLayout::numSlots * ProgramLayout::programDumpSize);

    for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        image.addArray (makeProgramDump (bank.copyProgram (slot).data(), bankNumber, slot));

    // The bank image is written as one piece.
    return replaceFileSafely (File (path), image.getRawDataPointer(), (size_t) image.size());
}
