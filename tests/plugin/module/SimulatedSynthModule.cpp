// A module built exactly as Vantorel's (the same library inside JUCE's VST2
// or VST3 wrapper), except that the plug-in's MIDI ports are virtual devices
// with the simulated synthesizer on them, in place of the system's MIDI
// service. A few exported functions let the test host act where a host
// cannot: the editor's program selection and wheels (on the module's message
// thread), the synthesizer's front panel, reading what the synthesizer and
// the link state hold, and opening what a user opens in an editor. The first
// plug-in instance has the synthesizer; others (for the tests of several
// instances in one host) have no MIDI ports.

#include "synth/RavlexAudioProcessor.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "library/LibClass.h"
#include "library/LibraryCodes.h"
#include "pages/KeyPlayClass.h"
#include "pages/WheelCnt.h"
#include "support/SimulatedSynth.h"
#include "synth/FileChooserRunner.h"
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using namespace juce;
    using testing_support::SimulatedSynth;
    using testing_support::VirtualMidiBackend;

    const String synthInId = "virtual:in:1", synthOutId = "virtual:out:1";

    // The devices, the synthesizer and the instance that uses them.
    struct Rig
    {
        Rig()
        {
            devices.setInputs ({ { "Other In", "virtual:in:0" }, { "Mopho Desktop In", synthInId } });
            devices.setOutputs ({ { "Other Out", "virtual:out:0" }, { "Mopho Desktop Out", synthOutId } });
        }

        ~Rig()
        {
            if (pass.joinable())
            {
                devices.holdSending (synthOutId, false);
                pass.join();
            }
        }

        VirtualMidiBackend devices;
        SimulatedSynth synth { devices, synthOutId, synthInId };
        RavlexAudioProcessor* processor = nullptr;   // the first instance; owned by JUCE's wrapper
        std::vector<RavlexAudioProcessor*> instances;   // every instance made, in order
        VirtualMidiBackend noDevices;   // the other instances'
        std::thread pass;   // an automation pass held on the output
    };

    std::unique_ptr<Rig> rig;

    MidiCntrState& linkState()   { return rig->processor->getState(); }

    void onMessageThread (std::function<void()> work)
    {
        MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* w) -> void*
        {
            (*static_cast<std::function<void()>*> (w))();
            return nullptr;
        }, &work);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    if (rig != nullptr)
    {
        rig->instances.push_back (new RavlexAudioProcessor (rig->noDevices.share()));
        return rig->instances.back();
    }

    rig = std::make_unique<Rig>();
    rig->processor = new RavlexAudioProcessor (rig->devices.share());
    rig->instances.push_back (rig->processor);
    linkState().selectInputPort (2);
    linkState().selectOutputPort (2);
    return rig->processor;
}

#if defined (_WIN32)
 #define SIMULATED_EXPORT extern "C" __declspec (dllexport)
#else
 #define SIMULATED_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

// After the last instance is closed: the devices and the synthesizer go.
SIMULATED_EXPORT void simulatedRelease()
{
    rig.reset();
}

// The editor's program selection (bank page, program menu).
SIMULATED_EXPORT void simulatedSelectBankProgram (int bank, int program)
{
    onMessageThread ([=] { linkState().selectBankProgram (bank, program, true, true); });
}

// The user moves a wheel of the keyboard drawer to a position 0..127 (from
// the other end of its travel, so that the wheel sends once).
SIMULATED_EXPORT void simulatedMoveWheel (int pitch, int position)
{
    onMessageThread ([=]
    {
        WheelCnt wheel (linkState(), position < 64 ? 127 : 0, pitch != 0);
        wheel.setValue (position, true);
    });
}

// The synthesizer sends a message from its front panel (bytes as they stand)
// and everything it queued is on its way; returns once the plug-in has it.
SIMULATED_EXPORT void simulatedSynthSends (const juce::uint8* bytes, int size)
{
    rig->synth.sendRaw (juce::MidiMessage (bytes, size));
    rig->synth.waitUntilIdle();
}

// The synthesizer edits one program parameter on its front panel.
SIMULATED_EXPORT void simulatedSynthEdits (int parameter, int value)
{
    rig->synth.frontPanelEdit (parameter, value);
    rig->synth.waitUntilIdle();
}

// What the plug-in sent to the synthesizer since the last call, as one byte
// stream: copies up to capacity bytes and returns how many there were.
SIMULATED_EXPORT int simulatedSentToSynth (juce::uint8* out, int capacity)
{
    rig->synth.waitUntilIdle();
    const auto bytes = rig->devices.sentBytes (synthOutId);
    rig->devices.clearOutputLog (synthOutId);

    for (size_t i = 0; i < bytes.size() && (int) i < capacity; ++i)
        out[i] = bytes[i];

    return (int) bytes.size();
}

// The automation worker stops: what the host sets waits until a pass sends it.
SIMULATED_EXPORT void simulatedStopAutomation()
{
    rig->processor->getAutomationSender().stopSending();
}

// A pass sends what waits, and is held on the output in the middle of it:
// returns 1 once it waits there, 0 if it never came.
SIMULATED_EXPORT int simulatedHoldAPass()
{
    rig->devices.holdSending (synthOutId);
    rig->pass = std::thread ([] { rig->processor->getAutomationSender().flush(); });
    return rig->devices.waitForHeldSender() ? 1 : 0;
}

// The held pass goes on to its end, and the worker runs again.
SIMULATED_EXPORT void simulatedReleaseThePass()
{
    rig->devices.holdSending (synthOutId, false);
    rig->pass.join();
    rig->processor->getAutomationSender().startSending();
}

SIMULATED_EXPORT int simulatedSynthEditByte (int index) { rig->synth.waitUntilIdle(); return rig->synth.editByte (index); }
SIMULATED_EXPORT int simulatedSynthBank()            { rig->synth.waitUntilIdle(); return rig->synth.currentBank(); }
SIMULATED_EXPORT int simulatedSynthProgram()         { rig->synth.waitUntilIdle(); return rig->synth.currentProgram(); }
SIMULATED_EXPORT int simulatedSynthPitchBend()       { rig->synth.waitUntilIdle(); return rig->synth.pitchBend(); }
SIMULATED_EXPORT int simulatedSynthController (int n) { rig->synth.waitUntilIdle(); return rig->synth.controllerValue (n); }

// The plug-in's link state.
SIMULATED_EXPORT int simulatedEditBufferByte (int index) { return linkState().getEditBufferByte (index); }
SIMULATED_EXPORT int simulatedCurrentBank()              { return linkState().currentBank.load(); }
SIMULATED_EXPORT int simulatedCurrentProgram()           { return linkState().currentProgram.load(); }

// Whether the edit buffer holds that slot of the plug-in's copy of a synthesizer bank.
SIMULATED_EXPORT int simulatedEditBufferIsSlot (int bank, int program)
{
    const auto* source = linkState().getSynthBank (bank);

    if (source == nullptr || ! Bank_Program::isValidSlot (program))
        return 0;

    const auto record = source->copyProgram (program);

    for (int i = 0; i < ProgramLayout::recordSize; ++i)
        if (linkState().getEditBufferByte (i) != record[(size_t) i])
            return 0;

    return 1;
}

//==============================================================================
// What a user opens in an editor, by name: "about" (the about panel, as the
// first opening shows it), "progress" (the progress bar of a receive of all
// banks), "write" (the write dialog), "text" and "question" (the librarian's
// text and question dialog), "menu" (the top bar's FILE menu), "file" (the
// bank page's file dialog), "folder" (that dialog's folder box, clicked),
// "save" (the save dialog of bank A), "overwrite"
// (FileMan's question after that save dialog, for a name whose file with the
// bank extension exists), "replace" (the save dialog of bank A, whose file
// "Close Test.m_b" exists), "keys" (the file dialog, opened while the
// computer-keyboard strip has the keys), "librarian" (its window), "library
// file" (the librarian's open dialog for a library file) and "none"
// (only the first opening's about panel closed). Each but "about" first
// closes that panel, as the user's click does.
//
// Where the dialogs are the system's (Windows), the host finds them and
// answers them itself; "showing" then tells whether one of the plug-in's own
// dialog windows shows instead.
namespace
{
    MainComp* mainCompOf (int instance)
    {
        if (rig == nullptr || ! isPositiveAndBelow (instance, (int) rig->instances.size()))
            return nullptr;

        auto* editor = dynamic_cast<RavlexAudioProcessorEditor*> (rig->instances[(size_t) instance]->getActiveEditor());
        return editor != nullptr ? &editor->getMainComp() : nullptr;
    }

    LibClass* libraryPage (MainComp& main)
    {
        main.openLibrarian();
        auto& content = main.getLibrarian()->getContent();
        content.showLibraryPage();
        return content.getLibraryPage();
    }

    template <typename Type>
    Type* findInside (Component& parent)
    {
        if (auto* found = dynamic_cast<Type*> (&parent))
            return found;

        for (auto* child : parent.getChildren())
            if (auto* found = findInside<Type> (*child))
                return found;

        return nullptr;
    }

    Button* findButton (Component& parent, const String& text)
    {
        if (auto* button = dynamic_cast<Button*> (&parent); button != nullptr && button->getButtonText() == text)
            return button;

        for (auto* child : parent.getChildren())
            if (auto* found = findButton (*child, text))
                return found;

        return nullptr;
    }

    // A window of the module's own on the screen that matches.
    Component* shownWindow (const std::function<bool (Component&)>& matches)
    {
        auto& desktop = Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing() && matches (*window))
                return window;

        return nullptr;
    }

    Component* shownFileDialog()
    {
        return shownWindow ([] (Component& w) { return findInside<FileBrowserComponent> (w) != nullptr; });
    }

    bool isShown (const Component* c)   { return c != nullptr && c->isShowing(); }

    const String overwriteDialogTitle = "Save Mopho Program Bank";
    const String overwrittenName = "Close Test";

    // The keys dialog's component that had the keys, and whether it answered.
    Component::SafePointer<Component> keysHolder;
    bool keysDialogAnswered = false;

    // A window of the plug-in's own dialogs (a file dialog or a question of the title).
    bool ownDialogShows()
    {
        return shownWindow ([] (Component& w) { return findInside<FileBrowserComponent> (w) != nullptr
                                                       || w.getName() == overwriteDialogTitle; }) != nullptr;
    }

   #if JUCE_WINDOWS
    // Wine's save dialog appends the type's extension to a typed name whose
    // own extension is another (Windows' own appends nothing: the plug-in
    // sets no default extension). For one editor's "overwrite", this runner
    // hands FileMan that answer as typed, so that FileMan's extension rule and
    // its question follow as on Windows; everything else goes to the system's
    // dialogs unchanged. It goes, with any dialog it shows, as the editor goes.
    class AsTypedSaveDialogs : public FileChooserRunner,
                               private ComponentListener
    {
    public:
        explicit AsTypedSaveDialogs (MainComp& mainToUse) : main (mainToUse)
        {
            main.addComponentListener (this);
            main.getState().setFileChooserRunner (this);
        }

        void launch (Component* owner, const String& title, const File& startFile, const String& filter, int flags,
                     std::function<void (const File&)> result) override
        {
            system->launch (owner, title, startFile, filter, flags, [result] (const File& chosen)
            {
                const auto appended = overwrittenName + ".x.m_b";
                result (chosen.getFileName() == appended ? chosen.getSiblingFile (overwrittenName + ".x") : chosen);
            });
        }

        void askYesNo (Component* owner, const String& title, const String& message, std::function<void (bool)> answer) override
        {
            system->askYesNo (owner, title, message, std::move (answer));
        }

    private:
        void componentBeingDeleted (Component&) override
        {
            main.removeComponentListener (this);
            main.getState().setFileChooserRunner (nullptr);
            delete this;
        }

        MainComp& main;
        std::unique_ptr<FileChooserRunner> system = FileChooserRunner::createForPlatform();
    };
   #endif

    bool open (MainComp& main, const String& what)
    {
        if (what == "about")
            return main.getAboutPanel() != nullptr;

        if (main.aboutShown)
            main.showAboutPanel (false, 0);

        if (what == "progress")         main.startTransfer (TransferMode::receiveAllBanks, 0);
        else if (what == "write")       main.showWriteDialog (true);
        else if (what == "menu")        main.showFileMenu();
        else if (what == "file" || what == "folder")   main.loadBankFromSysexFile (0, {});
        else if (what == "save")        main.saveBankToFile (0);
        else if (what == "replace")
        {
            FileMan::settingsFolder().getChildFile (overwrittenName + ".m_b").replaceWithText ("a bank");
            main.saveBankToFile (0);
        }
        else if (what == "keys")
        {
            auto* strip = main.getKeyboardDrawer() != nullptr ? main.getKeyboardDrawer()->computerKeys.get() : nullptr;

            if (strip == nullptr || ! strip->isShowing())
                return false;

            strip->grabKeyboardFocus();
            keysHolder = strip;
            keysDialogAnswered = false;
            main.loadBankFromSysexFile (0, [] (bool) { keysDialogAnswered = true; });
        }
        else if (what == "librarian")   main.openLibrarian();
        else if (what == "library file") libraryPage (main)->loadLibraryFile();
        else if (what == "text")        libraryPage (main)->askText ("Program name:", overwrittenName, 0, "CANCEL", "OK", LibraryQuestion::add);
        else if (what == "question")    libraryPage (main)->askQuestion ("Delete " + overwrittenName + " ?", "CANCEL", "OK", {}, LibraryQuestion::remove, 0);
        else if (what == "overwrite")
        {
            // The save dialog of bank A, answered with a name whose file
            // with the bank extension exists: the question follows. (Below
            // with the name alone; where the system's dialog appends the
            // type's extension to a name without one, the host types it with
            // a one-letter extension.)
            FileMan::settingsFolder().getChildFile (overwrittenName + ".m_b").replaceWithText ("a bank");
            FileMan::settingsFolder().getChildFile (overwrittenName + ".x.m_b").replaceWithText ("a bank");
           #if JUCE_WINDOWS
            new AsTypedSaveDialogs (main);
           #endif
            main.saveBankToFile (0);
        }
        else if (what != "none")        return false;

        return true;
    }

    bool showing (MainComp& main, const String& what)
    {
        if (what == "none")         return ! main.aboutShown;
        if (what == "about")        return isShown (main.getAboutPanel());
        if (what == "progress")     return isShown (main.getProgressOverlay());
        if (what == "write")        return isShown (main.getWriteDialog());
        if (what == "librarian")    return isShown (main.getLibrarian());
        if (what == "file" || what == "library file")   return shownFileDialog() != nullptr;

        if (what == "folder")
        {
            // The file dialog, and then what a click on its folder box does.
            auto* dialog = shownFileDialog();
            auto* box = dialog != nullptr ? findInside<ComboBox> (*dialog) : nullptr;

            if (box == nullptr)
                return false;

            if (Component::getCurrentlyModalComponent() == nullptr)
            {
                if (box->isTextEditable())
                    box->showEditor();
                else
                    box->showPopup();
            }

            return Component::getCurrentlyModalComponent() != nullptr;
        }
        if (what == "save" || what == "replace" || what == "keys")   return ownDialogShows();

        if (what == "menu")
            return shownWindow ([] (Component& w) { return String (typeid (w).name()).contains ("MenuWindow"); }) != nullptr;

        if (what == "text" || what == "question")
        {
            auto* page = main.getLibrarian() != nullptr ? main.getLibrarian()->getContent().getLibraryPage() : nullptr;
            return page != nullptr && page->isDialogShown() && isShown (page->getDialog());
        }

        if (what == "overwrite")
        {
            // The question: a window of the dialog's title without a file list.
            if (shownWindow ([] (Component& w) { return w.getName() == overwriteDialogTitle
                                                        && findInside<FileBrowserComponent> (w) == nullptr; }) != nullptr)
                return true;

            // The save dialog: the name typed and "Save" pressed, once.
            static Component::SafePointer<Component> answered;

            if (auto* dialog = shownFileDialog(); dialog != nullptr && answered.getComponent() != dialog)
                if (auto* save = findButton (*dialog, "Save"))
                {
                    answered = dialog;
                    findInside<FileBrowserComponent> (*dialog)->setFileName (overwrittenName);
                    save->triggerClick();
                }

            return false;
        }

        return false;
    }

    // 1 when question answers true for the instance's editor, on the
    // module's message thread; 0 without an editor.
    int askEditor (int instance, const std::function<bool (MainComp&)>& question)
    {
        bool answer = false;
        onMessageThread ([&]
        {
            if (auto* main = mainCompOf (instance))
                answer = question (*main);
        });
        return answer ? 1 : 0;
    }
}

// Whether the instance has an editor now.
SIMULATED_EXPORT int simulatedEditorOpen (int instance)
{
    return mainCompOf (instance) != nullptr ? 1 : 0;
}

// Opens what a user opens in the instance's editor (names above), on the
// module's message thread: 1 when it was asked for, 0 without an editor.
SIMULATED_EXPORT int simulatedOpen (int instance, const char* what)
{
    return askEditor (instance, [what] (MainComp& main) { return open (main, what); });
}

// Whether it shows now (asked on every turn of the host's loop, which shows it).
SIMULATED_EXPORT int simulatedShowing (int instance, const char* what)
{
    return askEditor (instance, [what] (MainComp& main) { return showing (main, what); });
}

// After "keys": 0 while its dialog has not answered; then 1 when the
// component that had the keys as it opened has them again (JUCE's keyboard
// focus, in a window that has the system's), else 2.
SIMULATED_EXPORT int simulatedKeysBack (int instance)
{
    int state = 0;
    onMessageThread ([&]
    {
        if (mainCompOf (instance) == nullptr || ! keysDialogAnswered)
            return;

        auto* holder = keysHolder.getComponent();
        auto* peer = holder != nullptr ? holder->getPeer() : nullptr;
        state = holder != nullptr && holder->hasKeyboardFocus (false) && peer != nullptr && peer->isFocused() ? 1 : 2;
    });
    return state;
}
