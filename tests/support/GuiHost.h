#pragma once

#include "editor/EditorLookAndFeel.h"
#include "synth/MidiBackend.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

class RavlexAudioProcessor;
class RavlexAudioProcessorEditor;
class MainComp;

// The GUI test host: the processor's editor (or a control on its own) in a
// real window on the desktop (Xvfb in CI), the message loop, mouse events that
// travel the same road as the system's (through the window's peer, with hit
// testing, mouse capture and modal blocking), and PNG snapshots.
namespace testing_support
{
    // A MIDI service with one output, "Test Out", that records every message
    // sent to it, and no input.
    class RecordingMidiBackend : public MidiBackend
    {
    public:
        struct Log
        {
            juce::CriticalSection lock;
            std::vector<juce::MidiMessage> sent;

            std::vector<juce::MidiMessage> copy();
            void clear();
        };

        RecordingMidiBackend();

        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override   { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

        // Shared with the output ports, so it outlives the backend's owner.
        std::shared_ptr<Log> log;
    };

    // Empties the settings folder under the test's temporary HOME, so that a
    // processor starts as on a machine where the plug-in never ran.
    void clearSettingsFolder();

    // A processor on a RecordingMidiBackend; with fresh settings unless asked otherwise.
    struct TestProcessor
    {
        explicit TestProcessor (bool freshSettings = true);
        ~TestProcessor();

        RavlexAudioProcessor& operator*() const noexcept  { return *processor; }
        RavlexAudioProcessor* operator->() const noexcept { return processor.get(); }

        std::shared_ptr<RecordingMidiBackend::Log> midiLog;
        std::unique_ptr<RavlexAudioProcessor> processor;
    };

    // The processor's editor, opened as the host would (createEditorIfNeeded)
    // and put on the desktop at the top left of the screen.
    class EditorWindow
    {
    public:
        // beforeShown, when given, sees the main component as the editor made
        // it, before any message runs: no timer has fired yet (the first
        // opening's about panel closes itself after two seconds, which a
        // loaded machine can spend in showing the editor).
        explicit EditorWindow (RavlexAudioProcessor& processor,
                               const std::function<void (MainComp&)>& beforeShown = {});
        ~EditorWindow();

        RavlexAudioProcessorEditor& editor() const noexcept { return *window; }
        MainComp& mainComp() const;

        // Closes the editor as the host does: deletes it.
        void close();

    private:
        std::unique_ptr<RavlexAudioProcessorEditor> window;
        juce::SharedResourcePointer<EditorLookAndFeel> look;
    };

    // A plain window on the desktop for controls tested alone; it fills itself
    // with the background colour and uses the editor's look.
    class DesktopHost : public juce::Component
    {
    public:
        DesktopHost (int width, int height, juce::Colour background = juce::Colour (0xff202020));
        ~DesktopHost() override;

        void paint (juce::Graphics& g) override;

    private:
        juce::SharedResourcePointer<EditorLookAndFeel> look;
        juce::Colour background;
    };

    // Moves the desktop's real pointer off every test window, so that nothing
    // but the synthesized events reaches them.
    void parkSystemPointer();

    // Mouse events in target's own coordinates; target must be showing.
    namespace mouse
    {
        void move (juce::Component& target, juce::Point<int> position);
        void press (juce::Component& target, juce::Point<int> position,
                    juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
        void dragTo (juce::Component& target, juce::Point<int> position,
                     juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
        void release (juce::Component& target, juce::Point<int> position);

        // Move, press and release at one place.
        void click (juce::Component& target, juce::Point<int> position,
                    juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

        // Press at from, drag in steps to to, release there.
        void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, int steps = 8,
                   juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    }

    // Snapshots: PNG files in one folder, with an index page that shows them
    // side by side (rewritten after every snapshot).
    juce::Image snapshotOf (juce::Component& component);

    // True when the image holds more than one colour in the given area.
    bool hasDetail (const juce::Image& image, juce::Rectangle<int> area);
    juce::File saveSnapshotIn (const juce::File& folder, const juce::Image& image, const juce::String& name);

   #ifdef VANTOREL_SNAPSHOT_DIR
    // The unit tests' snapshot folder, in the build tree.
    inline juce::File snapshotFolder()  { return juce::File (VANTOREL_SNAPSHOT_DIR); }

    inline juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
    {
        return saveSnapshotIn (snapshotFolder(), image, name);
    }

    inline juce::File saveSnapshot (juce::Component& component, const juce::String& name)
    {
        return saveSnapshotIn (snapshotFolder(), snapshotOf (component), name);
    }
   #endif
}
