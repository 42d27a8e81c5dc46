#pragma once

// Shared by the editor page tests: the mouse wheel through a window's peer, a
// host that records parameter changes and gestures, and an editor window whose
// processor is connected to the simulated synthesizer.

#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/SimulatedSynth.h"
#include "support/VirtualMidiBackend.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/EditorPanel.h"
#include "pages/FlashPanel.h"
#include "synth/FileMan.h"
#include "synth/RavlexAudioProcessor.h"
#include <mutex>
#include <vector>

namespace juce
{
    // JUCE's own dispatcher of one batch of pending messages (Linux event loop).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace page_test
{
    using namespace testing_support;

    // Dispatches until nothing is pending any more, however long that takes on
    // a loaded machine: whatever was posted before the call has been handled.
    inline void drainMessages()
    {
        for (int batch = 0; batch < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++batch) {}
    }

    // One wheel notch over target at position, through the window's peer.
    inline void wheel (juce::Component& target, juce::Point<int> position, float deltaY)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);

        mouse::move (target, position);
        const auto inPeer = peer->getComponent().getLocalPoint (&target, position.toFloat());

        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;

        static juce::int64 time = 0;
        time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, time, details);
    }

    // What the host hears from the processor: values and gestures, with the time of each.
    struct HostRecorder : public juce::AudioProcessorListener
    {
        struct Event
        {
            enum Kind { value, gestureBegin, gestureEnd };
            Kind kind;
            int index;
            float newValue;
            juce::uint32 time;
        };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override   { add ({ Event::value, index, v, now() }); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ({ Event::gestureBegin, index, 0.0f, now() }); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { add ({ Event::gestureEnd, index, 0.0f, now() }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<Event> copy() const
        {
            const std::lock_guard<std::mutex> sl (mutex);
            return events;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            events.clear();
        }

        std::vector<Event> of (int index, Event::Kind kind) const
        {
            std::vector<Event> found;

            for (const auto& e : copy())
                if (e.index == index && e.kind == kind)
                    found.push_back (e);

            return found;
        }

    private:
        static juce::uint32 now()   { return juce::Time::getMillisecondCounter(); }

        void add (const Event& e)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            events.push_back (e);
        }

        mutable std::mutex mutex;
        std::vector<Event> events;
    };

    // The plug-in as a host holds it, with the simulated synthesizer on its
    // ports and its editor open on the desktop (a second editor, so the about
    // panel of the first opening is not in the way).
    struct LinkedEditor
    {
        LinkedEditor()
        {
            clearSettingsFolder();
            backend.setInputs ({ { "Other In", "virtual:in:0" }, { "Mopho Desktop In", "virtual:in:1" } });
            backend.setOutputs ({ { "Other Out", "virtual:out:0" }, { "Mopho Desktop Out", "virtual:out:1" } });
            synth = std::make_unique<SimulatedSynth> (backend, "virtual:out:1", "virtual:in:1");

            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            processor->addListener (&host);
            state().selectInputPort (2);
            state().selectOutputPort (2);

            {
                EditorWindow first (*processor);
            }

            window = std::make_unique<EditorWindow> (*processor);
            pumpMessages (50);
            synth->waitUntilIdle();
            pumpMessages (20);
        }

        ~LinkedEditor()
        {
            window.reset();
            processor->removeListener (&host);
            processor.reset();
            synth.reset();
            clearSettingsFolder();
        }

        MidiCntrState& state() const         { return processor->getState(); }
        MainComp& main() const               { return window->mainComp(); }
        EditorPanel& page() const            { return *main().getEditorPage(); }
        FlashPanel& view() const             { return *main().getMagnifiedView(); }
        int editByte (int index) const       { return processor->getHostPresetBank().getCurrentByte (index); }

        // Lets the link, the message thread and the synthesizer settle.
        void settle (int ms = 30)
        {
            pumpMessages (ms);
            synth->waitUntilIdle();
            drainMessages();
            pumpMessages (ms);
            drainMessages();
        }

        VirtualMidiBackend backend;
        std::unique_ptr<SimulatedSynth> synth;
        HostRecorder host;
        std::unique_ptr<RavlexAudioProcessor> processor;
        std::unique_ptr<EditorWindow> window;
    };

    // A processor whose MIDI goes nowhere, with its editor open (second opening).
    struct OpenEditor
    {
        OpenEditor()
        {
            {
                EditorWindow first (*processor);
            }

            window = std::make_unique<EditorWindow> (*processor);
            pumpMessages (20);
        }

        ~OpenEditor()   { window.reset(); }

        MidiCntrState& state() const         { return processor->getState(); }
        MainComp& main() const               { return window->mainComp(); }
        EditorPanel& page() const            { return *main().getEditorPage(); }
        FlashPanel& view() const             { return *main().getMagnifiedView(); }

        // Posts one message as another thread would and lets the update route it.
        void post (int code, int a, int b, int c)
        {
            state().postMessage (code, a, b, c);
            pumpMessages (20);
            drainMessages();
        }

        TestProcessor processor;
        std::unique_ptr<EditorWindow> window;
    };
}
