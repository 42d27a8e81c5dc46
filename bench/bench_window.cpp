// Cost of the editor's frames through the X server: the editor in a window
// on the display, repainted whole, the frame put to the server and waited for
// (a round trip), beside the same repaint into an image in memory, the
// baseline. Wall-clock time per frame (the X server works in a process of
// its own), the median of several runs, at 1148 x 700 and at 1377 x 840. Run
// under a display (xvfb-run).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "BenchSupport.h"
#include "support/MessagePump.h"
#include "support/NoMidiBackend.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
    using namespace juce;

    constexpr double frameBudget = 0.016;

    // The median of runs of secondsPerCall: one run the machine spent elsewhere weighs nothing.
    double medianSecondsPerCall (const std::function<void()>& fn)
    {
        std::vector<double> runs;

        for (int run = 0; run < 7; ++run)
            runs.push_back (bench::secondsPerCall (fn, 0.2, 20));

        std::sort (runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

   #if JUCE_LINUX || JUCE_BSD
    // A whole frame of the editor's window, put to the X server and done there.
    void frameThroughTheServer (Component& editor)
    {
        auto* peer = editor.getPeer();
        auto* windows = XWindowSystem::getInstance();
        const auto window = (::Window) peer->getNativeHandle();

        editor.repaint();
        peer->performAnyPendingRepaintsNow();

        X11Symbols::getInstance()->xSync (windows->getDisplay(), False);

        // A shared-memory frame is done once the server says so.
        while (windows->getNumPaintsPendingForWindow (window) > 0)
        {
            X11Symbols::getInstance()->xSync (windows->getDisplay(), False);
            windows->processPendingPaintsForWindow (window);
        }
    }
   #endif
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI gui;

   #if JUCE_LINUX || JUCE_BSD
    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
    processor.editorWidth = 1148;
    processor.editorHeight = 700;
    processor.getState().editorShownOnce = true;   // no about panel

    std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    if (editor->getPeer() == nullptr || ! testing_support::pumpUntil ([&] { return editor->isShowing(); }))
    {
        std::printf ("no window on a display: run under xvfb-run\n");
        return 1;
    }

    testing_support::pumpMessages (200);   // the window mapped, its first frames painted

    std::printf ("The editor's frames through the X server (wall clock per frame, median of 7 runs)\n\n");

    double ratios[2] {};
    int row = 0;

    for (const auto size : { Rectangle<int> (1148, 700), Rectangle<int> (1377, 840) })
    {
        editor->setSize (size.getWidth(), size.getHeight());
        testing_support::pumpMessages (100);

        Image frame (Image::RGB, size.getWidth(), size.getHeight(), true);

        const double inMemory = medianSecondsPerCall ([&]
        {
            Graphics g (frame);
            editor->paintEntireComponent (g, true);
        });

        const double throughTheServer = medianSecondsPerCall ([&] { frameThroughTheServer (*editor); });

        const auto what = String (size.getWidth()) + " x " + String (size.getHeight());
        bench::printRow (("baseline: full repaint into an image, " + what).toRawUTF8(), inMemory, frameBudget);
        bench::printRow (("full repaint through the X server, " + what).toRawUTF8(), throughTheServer, frameBudget);
        ratios[row++] = throughTheServer / inMemory;
    }

    std::printf ("\nthrough the X server / into an image: %.2f at 1148 x 700, %.2f at 1377 x 840"
                 " (shared-memory images %s)\n",
                 ratios[0], ratios[1], JUCE_USE_XSHM ? "on" : "off");

    editor.reset();
   #else
    std::printf ("The frames through the X server are measured on X11 only.\n");
   #endif

    return 0;
}
