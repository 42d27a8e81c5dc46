// JUCE's X11 declarations (its window system), to reach JUCE's own X connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <gtest/gtest.h>
#include "editor/ClickGivesKeys.h"
#include "editor/NativeWindows.h"
#include "support/MessagePump.h"
#include "support/RealInput.h"

using namespace testing_support;

// The X requests that one real click in an area of the editor's kind costs,
// counted on JUCE's connection from the press until the plug-in once stopped
// looking at the window system after it (600 ms): a handful for the click
// itself (JUCE's and the keys'), not a look every few milliseconds, which on
// a remote X connection stalls the editor at every press.
TEST (RealXInput, AClickInTheEditorNoLongerPollsTheXServer)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    struct Keys : juce::Component
    {
        Keys()   { setWantsKeyboardFocus (true); }
    };

    // The mouse-ups the area has heard: a click has been handled.
    struct Clicks : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override   { ++handled; }
        int handled = 0;
    };

    juce::Component area;
    Keys keys;
    Clicks clicks;
    area.addAndMakeVisible (keys);
    keys.setBounds (0, 0, 10, 10);
    area.addMouseListener (&clicks, true);
    ClickGivesKeys clickGivesKeys (area, [&] { return &keys; });

    // As an editor opens: the X connection's hooks are set, and what JUCE's
    // own round trips leave in Xlib's queue is handed on to it.
    NativeWindows::keepXErrorsFromHost();
    const NativeWindows::QueuedEventsCheck queuedEventsCheck;
    area.setBounds (300, 300, 400, 300);
    area.addToDesktop (0);
    area.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return NativeWindows::isOnScreen (area); }));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto centre = area.getScreenBounds().getCentre();

    // The first click takes the keys; the second is counted, from its press
    // until 700 ms after it was handled (the looks polled for 600 ms).
    ASSERT_TRUE (real_input::clickAt (centre));
    ASSERT_TRUE (pumpUntil ([&] { return keys.hasKeyboardFocus (false) && clicks.handled == 1; }));

    const auto countFrom = [display] { juce::XWindowSystemUtilities::ScopedXLock xLock; return XNextRequest (display); };
    const auto before = countFrom();
    ASSERT_TRUE (real_input::clickAt (centre));
    ASSERT_TRUE (pumpUntil ([&] { return clicks.handled == 2; }));
    pumpMessages (700);
    const auto sent = countFrom() - before;
    area.removeMouseListener (&clicks);

    EXPECT_LE (sent, 30u) << "one click cost " << sent << " X requests";
}
