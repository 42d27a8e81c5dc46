#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Real input through the X server (xdotool, XTEST), as a user's: it goes to
// whatever window is under the pointer, and keys to the window that has the
// keyboard focus. JUCE's message loop runs while xdotool does. Tests that use
// it are named RealXInput...: they run alone, the pointer is the display's.
namespace testing_support::real_input
{
    bool isAvailable();

    // Runs the windows' event loop until the condition holds (JUCE's message
    // loop unless a test host serves a loop of its own).
    using LoopRunner = std::function<void (const std::function<bool()>& condition)>;

    // One xdotool command line; false when it could not run or failed.
    bool xdotool (const juce::StringArray& args, const LoopRunner& runLoop = {});

    // The same while the windows' event loop does not run at all (a host
    // whose interface thread is busy, as while a session loads): the windows
    // hear what came meanwhile only once the loop runs again.
    bool xdotoolWhileLate (const juce::StringArray& args);

    bool clickAt (juce::Point<int> screen, const LoopRunner& runLoop = {});
    bool dragOnScreen (juce::Point<int> from, juce::Point<int> to, int steps = 8, const LoopRunner& runLoop = {});
    bool keyDown (const juce::String& key, const LoopRunner& runLoop = {});
    bool keyUp (const juce::String& key, const LoopRunner& runLoop = {});

    // The pointer to the bottom right corner, away from every test window.
    void park();
}
