/*
 * Sends real pointer and key events through the X server by running xdotool as a child process.
 * xdotool builds one command line and keeps a message loop running until the process exits: the
 * caller's LoopRunner, or otherwise pumpUntil with a 20-second limit. xdotoolWhileLate instead
 * blocks without running any loop. The click, drag, key and park helpers each build the arguments
 * for one such call.
 */
#include "support/RealInput.h"
#include "support/MessagePump.h"

namespace testing_support::real_input
{
    namespace
    {
        juce::File program()   { return juce::File ("/usr/bin/xdotool"); }
    }

    bool isAvailable()
    {
        return program().existsAsFile();
    }

    bool xdotool (const juce::StringArray& args, const LoopRunner& runLoop)
    {
        juce::ChildProcess process;
        juce::StringArray command { program().getFullPathName() };
        command.addArray (args);

        if (! process.start (command))
            return false;

        // The windows must take the events: their loop keeps running.
        const auto finished = [&] { return ! process.isRunning(); };

        // With no LoopRunner given, JUCE's message loop is pumped for at most 20 seconds while the
        // process runs.
        if (runLoop)
            runLoop (finished);
        else
            pumpUntil (finished, 20000);

        return process.getExitCode() == 0;
    }

    bool xdotoolWhileLate (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command { program().getFullPathName() };
        command.addArray (args);

        // Blocking here leaves the events waiting for the windows until their loop runs again. All
        // three must hold: the process starts, finishes within 20 seconds, and exits with 0.
        return process.start (command) && process.waitForProcessToFinish (20000) && process.getExitCode() == 0;
    }

    bool clickAt (juce::Point<int> screen, const LoopRunner& runLoop)
    {
        return xdotool ({ "mousemove", juce::String (screen.x), juce::String (screen.y), "click", "1" }, runLoop);
    }

    bool dragOnScreen (juce::Point<int> from, juce::Point<int> to, int steps, const LoopRunner& runLoop)
    {
        juce::StringArray args { "mousemove", juce::String (from.x), juce::String (from.y), "mousedown", "1" };

        for (int i = 1; i <= steps; ++i)
        {
            // Each step moves an even fraction of the way, in integer arithmetic. From (0,0) to
            // (80,40) in 8 steps, step 3 goes to (30,15).
            const auto p = from + (to - from) * i / steps;
            // A hand's moves come apart in time: the window under the pointer
            // hears each before the next.
            args.addArray ({ "sleep", "0.02", "mousemove", juce::String (p.x), juce::String (p.y) });
        }

        args.addArray ({ "mouseup", "1" });
        return xdotool (args, runLoop);
    }

    bool keyDown (const juce::String& key, const LoopRunner& runLoop)   { return xdotool ({ "keydown", key }, runLoop); }
    bool keyUp (const juce::String& key, const LoopRunner& runLoop)     { return xdotool ({ "keyup", key }, runLoop); }

    void park()
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        {
            // Two pixels in from the bottom right keeps the pointer on the display.
            const auto corner = display->totalArea.getBottomRight() - juce::Point<int> (2, 2);
            xdotool ({ "mousemove", juce::String (corner.x), juce::String (corner.y) });
        }
    }
}
