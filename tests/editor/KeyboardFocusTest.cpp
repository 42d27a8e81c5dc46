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

    juce::Component area;
    Keys keys;
    area.addAndMakeVisible (keys);
    keys.setBounds (0, 0, 10, 10);
    ClickGivesKeys clicks (area, [&] { return &keys; });

    // As an editor opens: the X connection's hooks are set.
    NativeWindows::keepXErrorsFromHost();
    area.setBounds (300, 300, 400, 300);
    area.addToDesktop (0);
    area.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return NativeWindows::isOnScreen (area); }));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto centre = area.getScreenBounds().getCentre();

    // The first click takes the keys; the second is counted.
    ASSERT_TRUE (real_input::clickAt (centre));
    ASSERT_TRUE (pumpUntil ([&] { return keys.hasKeyboardFocus (false); }));
    pumpMessages (700);

    const auto countFrom = [display] { juce::XWindowSystemUtilities::ScopedXLock xLock; return XNextRequest (display); };
    const auto before = countFrom();
    ASSERT_TRUE (real_input::clickAt (centre));
    ASSERT_TRUE (pumpUntil ([&] { return keys.hasKeyboardFocus (false); }));
    pumpMessages (700);
    const auto sent = countFrom() - before;

    EXPECT_LE (sent, 30u) << "one click cost " << sent << " X requests";
}
