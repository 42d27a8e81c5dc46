// Cost of the bank work, each figure beside its budget or its baseline:
//
// - a full repaint of the editor with the bank page shown (budget 16 ms, one
//   core: JUCE's software renderer paints on the calling thread), beside a fill
//   of the same frame;
// - the program grid scrolled by one row: the step itself and the repaint of
//   the grid's area, which is all a one-row scroll invalidates, beside the full
//   repaint;
// - the plug-in's own work to transmit one program (pack and send a 300-byte
//   ProgramDump), beside the 96 ms the dump takes on a MIDI cable;
// - a whole bank transmitted to the simulated synthesizer listening at the
//   MIDI wire rate (31,250 baud), beside 128 x 96 ms on the wire and beside the
//   wire plus the pacing of one program per 150 ms.
//
// Run under a display (xvfb-run).
#include "BenchSupport.h"
#include "CountingOutput.h"
#include "support/MessagePump.h"
#include "support/NoMidiBackend.h"
#include "support/SimulatedSynth.h"
#include "support/VirtualMidiBackend.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>

namespace
{
    using namespace juce;

    constexpr double repaintBudget = 0.016;
    constexpr double wireSecondsPerByte = 10.0 / 31250.0;
    constexpr double dumpWireSeconds = 300 * wireSecondsPerByte;   // 96 ms

    void paintInto (Component& component, Image& frame, Rectangle<int> area)
    {
        Graphics g (frame);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
    }

    // An output that only counts what it is given: the figures hold the
    // plug-in's work and nothing of a device driver.
    struct CountingPorts : MidiBackend
    {

        Array<MidiDeviceInfo> getAvailableInputs() override  { return {}; }
        Array<MidiDeviceInfo> getAvailableOutputs() override { return { MidiDeviceInfo ("Synth Out", "out") }; }
        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return std::make_unique<bench::CountingOutput> (sent); }

        long long sent = 0;
    };

    MainComp& mainOf (AudioProcessorEditor& editor)
    {
        return dynamic_cast<RavlexAudioProcessorEditor&> (editor).getMainComp();
    }

    void repaintFigures()
    {
        RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
        processor.editorWidth = 1148;
        processor.editorHeight = 700;
        processor.getState().editorShownOnce = true;

        std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& main = mainOf (*editor);
        main.qelbutClicked (EditorButtonId::bank);

        Image frame (Image::RGB, 1148, 700, true);
        const auto whole = frame.getBounds();

        const double fill = bench::secondsPerCall ([&]
        {
            Graphics g (frame);
            g.fillAll (Colours::black);
        });
        bench::printRow ("baseline: fill the frame", fill, repaintBudget);

        const double full = bench::secondsPerCall ([&] { paintInto (*editor, frame, whole); });
        bench::printRow ("full repaint with the bank page", full, repaintBudget);

        auto& grid = *main.getBankPage()->grid;
        const auto gridArea = editor->getLocalArea (&grid, grid.getLocalBounds());
        int step = 1;

        const double scroll = bench::secondsPerCall ([&]
        {
            // Down and back up again over the whole bank, one row a step.
            if (grid.getFirstVisibleRow() == grid.getRowCount() - grid.getVisibleRows())
                step = -1;
            else if (grid.getFirstVisibleRow() == 0)
                step = 1;

            grid.setScrollPosition (grid.getScrollPosition() + step);
            paintInto (*editor, frame, gridArea);
        });
        bench::printRow ("grid scrolled one row: step + repaint of the grid", scroll, repaintBudget);

        std::printf ("\nfull repaint / fill baseline: %.1f\n", full / fill);
        std::printf ("one-row scroll / full repaint: %.2f (the grid's %d x %d of 1148 x 700)\n\n",
                     scroll / full, gridArea.getWidth(), gridArea.getHeight());
    }

    void transmitWork()
    {
        auto ports = std::make_unique<CountingPorts>();
        auto* counting = ports.get();
        RavlexAudioProcessor processor (std::move (ports));
        processor.getState().editorShownOnce = true;
        processor.getState().selectOutputPort (1);

        std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& main = mainOf (*editor);

        // A whole bank per call, its steps run at once without the pacing.
        const double bank = bench::secondsPerCall ([&]
        {
            main.startTransfer (TransferMode::transmitBank, 0);

            while (processor.getState().transferActive.load())
                main.transmitNextProgram();
        }, 1.0, 5);

        bench::printRow ("plug-in's work to transmit one program", bank / 128.0, dumpWireSeconds);
        std::printf ("(%lld messages counted)\n\n", counting->sent);
    }

    void transmitToTheSynthesizer()
    {
        using namespace testing_support;

        const String inId = "virtual:in:1", outId = "virtual:out:1";
        VirtualMidiBackend backend;
        backend.setInputs ({ { "Mopho Desktop In", inId } });
        backend.setOutputs ({ { "Mopho Desktop Out", outId } });
        SimulatedSynth synth (backend, outId, inId);
        synth.setListeningPaced (true);

        RavlexAudioProcessor processor (backend.share());
        auto& state = processor.getState();
        state.editorShownOnce = true;
        state.selectInputPort (1);
        state.selectOutputPort (1);

        std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& main = mainOf (*editor);
        synth.waitUntilIdle();
        pumpMessages (50);

        const auto start = Time::getMillisecondCounterHiRes();
        main.startTransfer (TransferMode::transmitBank, 0);

        const bool done = pumpUntil ([&] { return synth.storedDumps().size() >= 128; }, 120000);
        const double seconds = (Time::getMillisecondCounterHiRes() - start) / 1000.0;

        const double wire = 128 * dumpWireSeconds;
        const double paced = 127 * MainComp::transmitIntervalMs / 1000.0 + dumpWireSeconds;
        const auto bankA = state.getSynthBank (0)->getBankBlock();
        const auto* bankAData = static_cast<const uint8*> (bankA.getData());
        const bool equal = synth.bankImage (0) == std::vector<uint8> (bankAData, bankAData + bankA.getSize());

        std::printf ("bank A to the simulated synthesizer at 31,250 baud: %.2f s%s\n", seconds, done ? "" : " (not finished)");
        std::printf ("  on the wire alone, 128 x 96 ms:                 %.2f s (ratio %.2f)\n", wire, seconds / wire);
        std::printf ("  wire and pacing, 127 x %d ms + 96 ms:          %.2f s (ratio %.3f)\n",
                     MainComp::transmitIntervalMs, paced, seconds / paced);
        std::printf ("  the synthesizer's bank equals ours: %s\n", equal ? "yes" : "NO");

        editor.reset();
    }
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI gui;

    std::printf ("Bank page, program grid and bank transmission (1148 x 700, software rendering on one thread)\n\n");

    repaintFigures();
    transmitWork();
    transmitToTheSynthesizer();
    return 0;
}
