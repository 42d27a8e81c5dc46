#pragma once

// Shared by the keyboard drawer's tests: the plug-in with the simulated
// synthesizer on its ports and its editor open in a real window, what the host
// heard, and readers of the bytes that went to the synthesizer.

#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "synth/MidiTestSupport.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/KeyBrd.h"
#include "synth/RavlexAudioProcessor.h"
#include <mutex>

namespace keyboard_test
{
    using namespace midi_test;

    // What the host hears of the processor's parameters.
    struct HostListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            changes.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // The values reported for one parameter, in host units (times range).
        std::vector<int> valuesOf (int index, float range)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            std::vector<int> values;

            for (const auto& c : changes)
                if (c.first == index)
                    values.push_back (juce::roundToInt (c.second * range));

            return values;
        }

        void clear()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            changes.clear();
        }

        std::mutex mutex;
        std::vector<std::pair<int, float>> changes;
    };

    // The plug-in as a host holds it, the simulated synthesizer on its ports,
    // and (unless the test opens it later) its second editor in a window of the
    // given size, so the about panel of the first opening is out of the way.
    struct PluginWithSynth
    {
        explicit PluginWithSynth (int width = 1148, int height = 700, bool openEditor = true)
        {
            clearSettingsFolder();
            plugInSynth (backend);
            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            processor->addListener (&host);
            state().selectInputPort (2);
            state().selectOutputPort (2);
            processor->editorWidth = width;
            processor->editorHeight = height;

            {
                testing_support::EditorWindow first (*processor);
            }

            if (openEditor)
                openWindow();
        }

        ~PluginWithSynth()
        {
            window.reset();
            processor->removeListener (&host);
            processor.reset();
            clearSettingsFolder();
        }

        void openWindow()
        {
            window = std::make_unique<testing_support::EditorWindow> (*processor);
            testing_support::pumpMessages (20);   // the opening's own messages are routed
            takeSent();
            host.clear();
        }

        MidiCntrState& state() const   { return processor->getState(); }
        MainComp& main() const         { return window->mainComp(); }
        KeyBrd& drawer() const         { return *main().getKeyboardDrawer(); }

        // Every message sent to the synthesizer since the last call.
        Messages takeSent()
        {
            auto sent = backend.sentMessages (synthOutId);
            backend.clearOutputLog (synthOutId);
            return sent;
        }

        // Drags the drawer by its handle until its top is at top (as far as
        // the drawer goes) and lets go there.
        void dragDrawerTo (int top)
        {
            auto& d = drawer();
            const int x = 300;
            const int grabY = d.getY() + 8;
            testing_support::mouse::drag (main(), { x, grabY }, { x, grabY + top - d.getY() });
            testing_support::pumpMessages (10);
        }

        void openDrawer()
        {
            dragDrawerTo ((int) (KeyBrd::openTop * drawer().getScale()));
        }

        VirtualMidiBackend backend;
        SimulatedSynth synth { backend, synthOutId, synthInId };
        HostListener host;
        std::unique_ptr<RavlexAudioProcessor> processor;
        std::unique_ptr<testing_support::EditorWindow> window;
    };

    // Dispatches what is pending (the processor's report of queued host
    // changes among it): at least fifty rounds of the message loop, however
    // slow the machine.
    inline void settle()
    {
        int rounds = 0;
        testing_support::pumpUntil ([&] { return ++rounds > 50; }, 60000);
    }

    inline Bytes noteOn (int note, int velocity, int channel = 1)  { return bytes ({ 0x8f + channel, note, velocity }); }
    inline Bytes noteOff (int note, int channel = 1)               { return bytes ({ 0x7f + channel, note, 0 }); }
}
