// Cost of the editor: creating the editor and painting its first frame at
// 1148 x 700 with the full editor page (a processor's first editor, with the
// about panel, and a later one), one full repaint (also of the largest editor,
// 1377 x 840, beside the 1148 x 700 figures), each beside its budget
// (100 ms and 16 ms, one core: the process is pinned to one CPU and JUCE's
// software renderer paints on the calling thread); and 1,000 NRPN edits
// arriving from the synthesizer, handled on the message thread with the
// repaints they cause (budget 20 ms in all), with the pixels they repaint
// beside a full-page repaint's. A fill of the same image is the baseline. Run
// under a display (xvfb-run).
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "support/RepaintRecorder.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/EditorControlTable.h"
#include "synth/RavlexAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <time.h>

namespace
{
    using namespace juce;

    constexpr double createBudget = 0.100;
    constexpr double repaintBudget = 0.016;
    constexpr double incomingBudget = 0.020;
    constexpr int incomingEdits = 1000;

    // CPU seconds of the calling thread: on a shared machine the wall clock
    // also counts the time other programs held the core.
    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // CPU seconds per call of fn, over at least minSeconds of CPU time and minCalls calls.
    double cpuSecondsPerCall (const std::function<void()>& fn, double minSeconds = 0.5, int minCalls = 10)
    {
        const double start = threadSeconds();
        long long calls = 0;
        double elapsed = 0.0;

        do
        {
            fn();
            ++calls;
            elapsed = threadSeconds() - start;
        }
        while (elapsed < minSeconds || calls < minCalls);

        return elapsed / (double) calls;
    }

    void pinToOneCore()
    {
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);

        if (sched_setaffinity (0, sizeof (one), &one) != 0)
            std::printf ("(could not pin the process to one core)\n");
    }

    void paintInto (Component& component, Image& frame)
    {
        Graphics g (frame);
        component.paintEntireComponent (g, true);
    }

    // Paints what a peer would repaint: the component clipped to the asked areas.
    void paintAreas (Component& component, Image& frame, const RectangleList<int>& areas)
    {
        if (areas.isEmpty())
            return;

        Graphics g (frame);
        g.reduceClipRegion (areas);
        component.paintEntireComponent (g, true);
    }

    // Creates the editor as the host does, paints one frame, deletes it.
    void openPaintAndClose (RavlexAudioProcessor& processor, Image& frame, bool firstOfProcessor)
    {
        if (firstOfProcessor)
            processor.getState().editorShownOnce = false;

        std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        paintInto (*editor, frame);
    }

    // One NRPN edit as the synthesizer sends it: number and 14-bit value, completed by controller 38.
    void receiveNrpn (MidiCntrState& state, int number, int value)
    {
        state.handleIncomingMidiMessage (nullptr, MidiMessage::controllerEvent (1, 99, number / 128));
        state.handleIncomingMidiMessage (nullptr, MidiMessage::controllerEvent (1, 98, number % 128));
        state.handleIncomingMidiMessage (nullptr, MidiMessage::controllerEvent (1, 6, value / 128));
        state.handleIncomingMidiMessage (nullptr, MidiMessage::controllerEvent (1, 38, value % 128));
    }

    // The edits: every shown control in turn, each moved one step within its range.
    struct EditScript
    {
        int next (int& parameter)
        {
            const auto& row = EditorControlTable::rows[position++ % EditorControlTable::numRows];
            parameter = row.param;
            auto& value = values[(size_t) row.param];
            value = value >= row.max ? row.min : jmax (row.min, value + 1);
            return value;
        }

        int position = 0;
        std::array<int, EditorControlTable::numControls> values {};
    };
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI gui;
    pinToOneCore();

    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
    processor.editorWidth = 1148;
    processor.editorHeight = 700;

    Image frame (Image::RGB, 1148, 700, true);

    std::printf ("Editor, 1148 x 700, software rendering on one core (CPU time of the message thread)\n\n");

    const double fill = cpuSecondsPerCall ([&]
    {
        Graphics g (frame);
        g.fillAll (Colours::black);
    });
    bench::printRow ("baseline: fill the frame", fill, repaintBudget);

    const double firstEditor = cpuSecondsPerCall ([&] { openPaintAndClose (processor, frame, true); }, 1.0);
    bench::printRow ("create the first editor (about panel) + first frame", firstEditor, createBudget);

    const double laterEditor = cpuSecondsPerCall ([&] { openPaintAndClose (processor, frame, false); }, 1.0);
    bench::printRow ("create an editor + first frame of the full page", laterEditor, createBudget);

    processor.getState().editorShownOnce = false;
    std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& main = dynamic_cast<RavlexAudioProcessorEditor&> (*editor).getMainComp();

    const double withAbout = cpuSecondsPerCall ([&] { paintInto (*editor, frame); });
    bench::printRow ("full repaint with the about panel", withAbout, repaintBudget);

    main.showAboutPanel (false, 0);
    const double plain = cpuSecondsPerCall ([&] { paintInto (*editor, frame); });
    bench::printRow ("full repaint of the editor page", plain, repaintBudget);

    main.openSection (105);
    const double magnified = cpuSecondsPerCall ([&] { paintInto (*editor, frame); });
    bench::printRow ("full repaint with the magnified LFO section", magnified, repaintBudget);
    main.closeSection();

    // The largest editor: 1377 x 840, 1.44 times the pixels.
    editor->setSize (1377, 840);
    Image largeFrame (Image::RGB, 1377, 840, true);

    const double largePlain = cpuSecondsPerCall ([&] { paintInto (*editor, largeFrame); });
    bench::printRow ("full repaint of the editor page at 1377 x 840", largePlain, repaintBudget);

    main.openSection (105);
    const double largeMagnified = cpuSecondsPerCall ([&] { paintInto (*editor, largeFrame); });
    bench::printRow ("full repaint with the magnified LFO section at 1377 x 840", largeMagnified, repaintBudget);
    main.closeSection();

    std::printf ("    1377 x 840 / 1148 x 700: editor page %.2f, magnified view %.2f (pixels %.2f)\n",
                 largePlain / plain, largeMagnified / magnified, (1377.0 * 840.0) / (1148.0 * 700.0));
    editor->setSize (1148, 700);

    main.startTransfer (TransferMode::transmitBank, 0);
    main.getProgressOverlay()->setValue (64, "A:65");
    const double progress = cpuSecondsPerCall ([&] { paintInto (*editor, frame); });
    bench::printRow ("full repaint with the progress overlay", progress, repaintBudget);
    main.endTransfer();

    //==============================================================================
    // Incoming edits: each arrives as four controllers on the MIDI input side;
    // the processor takes the queued changes on the message thread, the main
    // component routes the messages, and the areas asked to be repainted are
    // painted as a peer would. Three paces: a paint after every edit (the
    // worst case); the MIDI cable's pace (an edit every 3.84 ms) with a repaint
    // every 10 ms, as JUCE's Linux peer does; and a burst handled in one update
    // and one paint.
    {
        editor->setVisible (true);   // repaints travel up only through visible components
        const auto log = testing_support::RepaintRecorder::attachTo (*editor);
        auto& state = processor.getState();
        EditScript script;

        struct Result { double seconds = 0.0; juce::int64 pixels = 0; int paints = 0; };

        // editsInPaint (i) tells how many edits arrive before paint i.
        const auto run = [&] (const std::function<int (int)>& editsInPaint)
        {
            Result result;
            const double start = threadSeconds();

            for (int done = 0, paint = 0; done < incomingEdits; ++paint)
            {
                const int batch = jmin (incomingEdits - done, jmax (1, editsInPaint (paint)));

                for (int i = 0; i < batch; ++i)
                {
                    int parameter = 0;
                    const int value = script.next (parameter);
                    receiveNrpn (state, state.nrpnNumbers[(size_t) parameter], value);
                }

                done += batch;
                log->clear();
                processor.changeListenerCallback (&state);
                main.handleUpdateNowIfNeeded();
                result.pixels += log->unionPixels();
                result.paints += log->areas.isEmpty() ? 0 : 1;
                paintAreas (*editor, frame, log->areas);
            }

            result.seconds = threadSeconds() - start;
            return result;
        };

        const auto print = [&] (const char* what, const Result& r)
        {
            bench::printRow (what, r.seconds, incomingBudget);
            std::printf ("    %d paints, %lld pixels repainted (%.0f per edit; a full-page repaint is %d)\n",
                         r.paints, (long long) r.pixels, (double) r.pixels / incomingEdits, 1148 * 700);
        };

        // A first pass over every control warms the caches.
        run ([] (int) { return 1; });

        const auto oneByOne = run ([] (int) { return 1; });

        // Edit n arrives at 3.84 n ms; paint k covers the edits of (10 k, 10 (k + 1)] ms.
        const auto wirePaced = run ([] (int paint)
        {
            const auto arrived = [] (int k) { return (int) std::floor (10.0 * k / 3.84); };
            return arrived (paint + 1) - arrived (paint);
        });

        const auto burst = run ([] (int) { return incomingEdits; });

        std::printf ("\n1,000 incoming NRPN edits (every shown control in turn), routed and repainted:\n");
        print ("  a paint after every edit", oneByOne);
        print ("  at the MIDI cable's pace, a paint every 10 ms", wirePaced);
        print ("  in one burst: one update, one paint", burst);
        std::printf ("  1,000 full-page repaints instead: about %.0f ms\n", plain * incomingEdits * 1e3);

        editor->setCachedComponentImage (nullptr);
    }

    std::printf ("\nfull repaint / fill baseline: %.1f\n", plain / fill);

    editor.reset();
    return 0;
}
