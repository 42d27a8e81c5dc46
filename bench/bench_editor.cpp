// Cost of the editor shell: creating the editor and painting its first frame
// at 1148 x 700 (a processor's first editor, with the about panel, and a later
// one), and one full repaint, each beside its budget (100 ms and 16 ms, one
// core: JUCE's software renderer paints on the calling thread). A fill of the
// same image is the baseline. Run under a display (xvfb-run).
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>

namespace
{
    using namespace juce;


    constexpr double createBudget = 0.100;
    constexpr double repaintBudget = 0.016;

    void paintInto (Component& component, Image& frame)
    {
        Graphics g (frame);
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
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI gui;

    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
    processor.editorWidth = 1148;
    processor.editorHeight = 700;

    Image frame (Image::RGB, 1148, 700, true);

    std::printf ("Editor shell, 1148 x 700, software rendering on one thread\n\n");

    const double fill = bench::secondsPerCall ([&]
    {
        Graphics g (frame);
        g.fillAll (Colours::black);
    });
    bench::printRow ("baseline: fill the frame", fill, repaintBudget);

    const double firstEditor = bench::secondsPerCall ([&] { openPaintAndClose (processor, frame, true); }, 1.0);
    bench::printRow ("create the first editor (about panel) + first frame", firstEditor, createBudget);

    const double laterEditor = bench::secondsPerCall ([&] { openPaintAndClose (processor, frame, false); }, 1.0);
    bench::printRow ("create a later editor + first frame", laterEditor, createBudget);

    {
        processor.getState().editorShownOnce = false;
        std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& main = dynamic_cast<RavlexAudioProcessorEditor&> (*editor).getMainComp();

        const double withAbout = bench::secondsPerCall ([&] { paintInto (*editor, frame); });
        bench::printRow ("full repaint with the about panel", withAbout, repaintBudget);

        main.showAboutPanel (false, 0);
        const double plain = bench::secondsPerCall ([&] { paintInto (*editor, frame); });
        bench::printRow ("full repaint", plain, repaintBudget);

        main.startTransfer (TransferMode::transmitBank, 0);
        main.getProgressOverlay()->setValue (64, "A:65");
        const double progress = bench::secondsPerCall ([&] { paintInto (*editor, frame); });
        bench::printRow ("full repaint with the progress overlay", progress, repaintBudget);
        main.endTransfer();

        std::printf ("\nfull repaint / fill baseline: %.1f\n", plain / fill);
    }

    return 0;
}
