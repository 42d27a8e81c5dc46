#pragma once

// Shared by the MIDI setup, global page and connection check tests: the
// plug-in's editor on virtual MIDI devices, three inputs and three outputs of
// which only "Port In 2" with "Port Out 3" reach the simulated synthesizer, and
// a scripted menu runner.

#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/PaintedText.h"
#include "support/ScriptedMenuRunner.h"
#include "support/SimulatedSynth.h"
#include "support/VirtualMidiBackend.h"
#include "editor/MainComp.h"
#include "editor/MIDI_Setup.h"
#include "editor/MIDI_scan.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/FileMan.h"
#include "synth/RavlexAudioProcessor.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace setup_test
{
    using namespace testing_support;
    using Bytes = std::vector<juce::uint8>;

    inline juce::String inputId (int n)   { return "virtual:in:" + juce::String (n); }
    inline juce::String outputId (int n)  { return "virtual:out:" + juce::String (n); }
    inline juce::String inputName (int n) { return "Port In " + juce::String (n); }
    inline juce::String outputName (int n) { return "Port Out " + juce::String (n); }

    // n inputs and n outputs ("Port In 1" ...); the synthesizer on one pair.
    inline void plugInPorts (VirtualMidiBackend& backend, int inputs, int outputs)
    {
        std::vector<VirtualMidiBackend::Device> ins, outs;

        for (int i = 1; i <= inputs; ++i)
            ins.push_back ({ inputName (i), inputId (i) });

        for (int o = 1; o <= outputs; ++o)
            outs.push_back ({ outputName (o), outputId (o) });

        backend.setInputs (ins);
        backend.setOutputs (outs);
    }

    inline Bytes bytes (std::initializer_list<int> values)
    {
        Bytes b;

        for (auto v : values)
            b.push_back ((juce::uint8) v);

        return b;
    }

    // A line of text and where it is painted: the start of its baseline.
    struct PaintedLine
    {
        const char* text;
        float x, baseline;
    };

    // Each line is painted by the component (its children included) at its
    // place, within half a pixel; a missing one lists what is painted.
    inline void expectPaintedAt (juce::Component& component, const std::vector<PaintedLine>& lines)
    {
        const auto texts = paintedTexts (component);

        for (const auto& line : lines)
        {
            const auto found = std::find_if (texts.begin(), texts.end(),
                                             [&] (const PaintedText& t) { return t.text == line.text; });
            ASSERT_NE (found, texts.end()) << line.text << "\n painted: "
                                            << paintedStrings (component).joinIntoString (" | ");
            EXPECT_NEAR (found->baseline.x, line.x, 0.5f) << line.text;
            EXPECT_NEAR (found->baseline.y, line.baseline, 0.5f) << line.text;
        }
    }

    // The plug-in with its editor open (a processor's second editor, so no
    // about panel is in the way) on the virtual devices.
    struct SetupRig
    {
        static constexpr int synthInput = 2, synthOutput = 3;

        explicit SetupRig (int numInputs = 3, int numOutputs = 3)
        {
            clearSettingsFolder();
            plugInPorts (backend, numInputs, numOutputs);
            synth = std::make_unique<SimulatedSynth> (backend, outputId (synthOutput), inputId (synthInput));
            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            state().setMenuRunner (&menus);

            {
                EditorWindow first (*processor);
            }

            window = std::make_unique<EditorWindow> (*processor);
            pumpMessages (20);
        }

        ~SetupRig()
        {
            window.reset();
            state().setMenuRunner (nullptr);
            processor.reset();
            synth.reset();
            clearSettingsFolder();
        }

        MidiCntrState& state() const      { return processor->getState(); }
        MainComp& main() const            { return window->mainComp(); }
        MIDI_PORTS_Control& ports() const { return *state().getPortControl(); }

        // The "MIDI" button of the top bar opens the page.
        MIDI_Setup& openSetupPage()
        {
            if (! main().midiSetupShown)
                main().qelbutClicked (EditorButtonId::midi);

            pumpMessages (20);
            return *main().getMidiSetup();
        }

        // Opens the synthesizer's ports (the pair that reaches it) and asks
        // whether it answers, as the setup page's choices do.
        void openSynthPorts()
        {
            state().selectInputPort (synthInput);
            state().selectOutputPort (synthOutput);
            state().checkConnection();
        }

        // Waits until the synthesizer has answered and its answer is routed.
        bool waitUntilOnline (int timeoutMs = 5000)
        {
            const bool online = pumpUntil ([this] { return state().synthOnline.load(); }, timeoutMs);
            pumpMessages (30);
            return online;
        }

        // Messages sent on an output since the last call.
        std::vector<Bytes> takeSent (int output)
        {
            auto sent = backend.sentMessages (outputId (output));
            backend.clearOutputLog (outputId (output));
            return sent;
        }

        VirtualMidiBackend backend;
        std::unique_ptr<SimulatedSynth> synth;
        std::unique_ptr<RavlexAudioProcessor> processor;
        ScriptedMenuRunner menus;
        std::unique_ptr<EditorWindow> window;
    };

}
