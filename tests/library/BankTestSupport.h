#pragma once

// Shared by the bank tests: an editor whose menus and file dialogs are
// scripted, either on a processor that records what it sends or on the
// simulated synthesizer, and small readers of what went out.

#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedFileChooser.h"
#include "support/ScriptedMenuRunner.h"
#include "support/SimulatedSynth.h"
#include "support/VirtualMidiBackend.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/FileMan.h"
#include "synth/RavlexAudioProcessor.h"
#include <memory>
#include <vector>

namespace bank_test
{
    using namespace testing_support;
    using Bytes = std::vector<juce::uint8>;
    using Item = ScriptedMenuRunner::Item;

    inline const juce::String synthInId = "virtual:in:1", synthOutId = "virtual:out:1";

    inline Bytes recordBytes (const Bank_Program::Record& record)
    {
        return Bytes (record.begin(), record.end());
    }

    inline Bytes imageBytes (const juce::MemoryBlock& image)
    {
        const auto* data = static_cast<const juce::uint8*> (image.getData());
        return Bytes (data, data + image.getSize());
    }

    // The 256 bytes of a slot of a synthesizer bank, or of the edit buffer.
    inline Bytes slotBytes (MidiCntrState& state, int bank, int slot)
    {
        return recordBytes (state.getSynthBank (bank)->copyProgram (slot));
    }

    inline Bytes bankBytes (MidiCntrState& state, int bank)
    {
        return imageBytes (state.getSynthBank (bank)->getBankBlock());
    }

    inline Bytes editBytes (RavlexAudioProcessor& processor)
    {
        return recordBytes (processor.getHostPresetBank().copyCurrent());
    }

    inline Bytes bytesOfMessage (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    // The complete SysEx messages in a byte stream, in order.
    inline std::vector<Bytes> sysexIn (const Bytes& stream)
    {
        std::vector<Bytes> messages;
        Bytes current;
        bool inside = false;

        for (auto b : stream)
        {
            if (b == 0xf0)
            {
                inside = true;
                current.assign (1, b);
            }
            else if (inside)
            {
                current.push_back (b);

                if (b == 0xf7)
                {
                    messages.push_back (current);
                    inside = false;
                }
            }
        }

        return messages;
    }

    // The ProgramDumps (F0 01 25 02 ...) among them.
    inline std::vector<Bytes> programDumpsIn (const Bytes& stream)
    {
        std::vector<Bytes> dumps;

        for (auto& m : sysexIn (stream))
            if (m.size() > 3 && m[1] == 0x01 && m[2] == 0x25 && m[3] == 0x02)
                dumps.push_back (m);

        return dumps;
    }

    // Installs scripted menus and dialogs on a link state for the life of the object.
    struct Scripts
    {
        explicit Scripts (MidiCntrState& s) : state (s)
        {
            state.setMenuRunner (&menus);
            state.setFileChooserRunner (&files);
        }

        ~Scripts()
        {
            state.setMenuRunner (nullptr);
            state.setFileChooserRunner (nullptr);
        }

        MidiCntrState& state;
        ScriptedMenuRunner menus;
        ScriptedFileChooser files;
    };

    // An editor on a processor whose only output records what it is sent, with
    // that output open, the about panel closed and scripted menus and dialogs.
    struct ScriptedEditor
    {
        explicit ScriptedEditor (int width = 1148, int height = 700)
        {
            processor->editorWidth = width;
            processor->editorHeight = height;
            state().selectOutputPort (1);
            window = std::make_unique<EditorWindow> (*processor);
            main().showAboutPanel (false, 0);
            pumpMessages (20);
            processor.midiLog->clear();
        }

        ~ScriptedEditor()
        {
            window.reset();
        }

        MainComp& main() const              { return window->mainComp(); }
        MidiCntrState& state() const        { return processor->getState(); }
        ScriptedMenuRunner& menus()         { return scripts.menus; }
        ScriptedFileChooser& files()        { return scripts.files; }

        // The items of the last menu shown.
        const std::vector<Item>& lastMenu() const { return scripts.menus.shown.back().items; }

        std::vector<juce::MidiMessage> sent() const { return processor.midiLog->copy(); }

        TestProcessor processor;
        Scripts scripts { processor->getState() };
        std::unique_ptr<EditorWindow> window;
    };

    // An editor on the simulated synthesizer: both its ports open, the
    // connection check answered, the about panel closed, menus and dialogs scripted.
    struct LinkedEditor
    {
        LinkedEditor()
        {
            clearSettingsFolder();
            backend.setInputs ({ { "Other In", "virtual:in:0" }, { "Mopho Desktop In", synthInId } });
            backend.setOutputs ({ { "Other Out", "virtual:out:0" }, { "Mopho Desktop Out", synthOutId } });

            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            scripts = std::make_unique<Scripts> (state());
            state().selectInputPort (2);
            state().selectOutputPort (2);

            window = std::make_unique<EditorWindow> (*processor);
            main().showAboutPanel (false, 0);
            settle();
            backend.clearOutputLog (synthOutId);
        }

        ~LinkedEditor()
        {
            window.reset();
            scripts.reset();
            processor.reset();
            clearSettingsFolder();
        }

        MainComp& main() const              { return window->mainComp(); }
        MidiCntrState& state() const        { return processor->getState(); }
        ScriptedMenuRunner& menus()         { return scripts->menus; }
        ScriptedFileChooser& files()        { return scripts->files; }

        // Waits until the synthesizer has handled everything and the editor has routed it.
        void settle()
        {
            synth.waitUntilIdle();
            pumpMessages (30);
        }

        std::vector<Bytes> dumpsSent() const { return programDumpsIn (backend.sentBytes (synthOutId)); }

        VirtualMidiBackend backend;
        SimulatedSynth synth { backend, synthOutId, synthInId };
        std::unique_ptr<RavlexAudioProcessor> processor;
        std::unique_ptr<Scripts> scripts;
        std::unique_ptr<EditorWindow> window;
    };
}
