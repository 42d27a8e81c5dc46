// JUCE's X11 declarations (its window system), to reach JUCE's own X connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <gtest/gtest.h>
#include "editor/MainComp.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/XTestConnection.h"
#include "editor/NativeWindows.h"

using namespace testing_support;

namespace
{
    // Whether the module's check of Xlib's queue runs: the message loop runs
    // until its next check comes, or until a timer of the test's own at the
    // check's period has fired four times (JUCE calls timers in the order they
    // fall due, so a check that runs comes first, however loaded the machine).
    bool checkRuns()
    {
        struct Ticks : juce::Timer
        {
            int count = 0;
            void timerCallback() override   { ++count; }
        } ticks;

        const auto before = NativeWindows::QueuedEventsCheck::checksMade();
        ticks.startTimer (NativeWindows::queuedEventsCheckMs);
        pumpUntil ([&] { return NativeWindows::QueuedEventsCheck::checksMade() > before || ticks.count >= 4; }, 60000);
        return NativeWindows::QueuedEventsCheck::checksMade() > before;
    }

    // The ways an X error of a request is read from its connection: with the
    // reply of the request itself, by a round trip made after it (XSync), or
    // from the connection as an event would be, with no reply waited for (as
    // JUCE's event loop and a host's read their connections).
    enum class ReadBy { itsReply, aLaterRoundTrip, theEventQueue };

    const char* describe (ReadBy way)
    {
        switch (way)
        {
            case ReadBy::itsReply:          return "with its reply";
            case ReadBy::aLaterRoundTrip:   return "by a later round trip";
            case ReadBy::theEventQueue:     return "from the event queue";
        }

        return "";
    }

    // Names a window that does not exist on display (an id of the connection's
    // own that it never made), so that the X server answers with an error
    // read the given way. Returns the id.
    unsigned long raiseError (::Display* display, ReadBy way)
    {
        const auto unmade = XAllocID (display);

        if (way == ReadBy::itsReply)
        {
            XWindowAttributes attributes {};
            EXPECT_EQ (XGetWindowAttributes (display, unmade, &attributes), 0) << "the query did not fail";
            return unmade;
        }

        XMapWindow (display, unmade);

        if (way == ReadBy::aLaterRoundTrip)
        {
            XSync (display, False);
            return unmade;
        }

        // The error comes before the event of a later request (the server
        // answers in order): reading the queue until that event has read it.
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XEvent marker {};
        marker.xclient.type = ClientMessage;
        marker.xclient.window = window;
        marker.xclient.format = 32;
        XSendEvent (display, window, False, NoEventMask, &marker);
        XFlush (display);

        const auto isMarker = [] (::Display*, XEvent* event, XPointer w) -> Bool
        {
            return event->type == ClientMessage && event->xclient.window == (::Window) w;
        };

        XEvent received {};
        XIfEvent (display, &received, isMarker, (XPointer) window);
        XDestroyWindow (display, window);
        XSync (display, False);
        return unmade;
    }
}

// The check of Xlib's queue runs while an editor of the module is open (its
// librarian goes with it), and no longer runs once the last has closed.
TEST (NativeWindows, QueuedEventsCheckNoLongerRunsWithNoEditorOpen)
{
    TestProcessor first, second;
    EXPECT_FALSE (checkRuns()) << "before any editor opened";

    auto editor = std::make_unique<EditorWindow> (*first);
    editor->mainComp().showAboutPanel (false, 0);
    editor->mainComp().openLibrarian();
    EXPECT_TRUE (checkRuns()) << "while an editor and its librarian are open";

    auto another = std::make_unique<EditorWindow> (*second);
    another.reset();
    EXPECT_TRUE (checkRuns()) << "while one of two editors is still open";

    editor.reset();
    EXPECT_FALSE (checkRuns()) << "after the last editor and its librarian closed";

    editor = std::make_unique<EditorWindow> (*first);
    EXPECT_TRUE (checkRuns()) << "once an editor opened again";

    editor.reset();
    EXPECT_FALSE (checkRuns()) << "after it closed again";
}

// The X errors of JUCE's own connection are kept from the process's X error
// handler (the host's), whichever way Xlib reads them; the errors of the
// host's own connection reach it exactly once each, the handler staying the
// host's.
TEST (NativeWindows, OnlyThePluginsOwnXErrorsAreKeptFromTheHostWhicheverWayXlibReadsThem)
{
    XErrorRecorder hostsHandler;
    XTestConnection host;
    ASSERT_TRUE (host.isOpen());

    NativeWindows::keepXErrorsFromHost();
    auto* plugins = juce::XWindowSystem::getInstance()->getDisplay();
    auto* hosts = static_cast<::Display*> (host.getDisplay());
    ASSERT_NE (plugins, nullptr);

    for (const auto way : { ReadBy::itsReply, ReadBy::aLaterRoundTrip, ReadBy::theEventQueue })
    {
        SCOPED_TRACE (describe (way));
        hostsHandler.clear();

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            raiseError (plugins, way);
        }

        EXPECT_TRUE (hostsHandler.errors().empty()) << "the plug-in's own X error reached the host's handler:\n"
                                                    << hostsHandler.describe (hosts);

        const auto named = raiseError (hosts, way);
        const auto errors = hostsHandler.errors();
        ASSERT_EQ (errors.size(), 1u) << hostsHandler.describe (hosts);
        EXPECT_EQ (errors.front().display, hosts);
        EXPECT_EQ (errors.front().resource, named);
    }
}
