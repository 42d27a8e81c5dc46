#include <gtest/gtest.h>
#include "RawVst3Editor.h"
#include "support/GuiHost.h"
#include "editor/PageDesign.h"
#include <algorithm>

// The built VST3 module's editor in two hosts that are not built on JUCE, in a
// real X window: one that behaves as Ardour does (its window takes the sizes
// the view asks for, never less than the view's size when the window was first
// laid out, and gives the view onSize with its own sizes) and names itself as
// Ardour does, and one that ignores the view's requests. Whatever size the host keeps, the window shows
// the page whole at the largest area of its proportions, nothing of the closed
// keyboard drawer below its handle, and the resize corner at the bottom right
// corner of the editor's shown part. What is checked is read from the window's
// pixels.
namespace
{
    using namespace raw_vst3;

    juce::String str (juce::Point<int> p)         { return juce::String (p.x) + " x " + juce::String (p.y); }
    juce::String str (juce::Rectangle<int> r)     { return r.toString(); }

    bool isBlack (juce::Colour c)
    {
        return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8;
    }

    // The resize corner's lines: light grey, without the page's orange.
    bool isCornerGrey (juce::Colour c)
    {
        return c.getRed() > 150 && std::abs ((int) c.getRed() - (int) c.getBlue()) < 24
                && std::abs ((int) c.getGreen() - (int) c.getBlue()) < 24;
    }

    struct Seen
    {
        bool whole = false;
        juce::String what;
    };

    // What the host's window shows against what it must: the page at the
    // largest area of its proportions in the part of the editor the window
    // shows, black everywhere else but the corner, whose lines lie at the
    // bottom right corner of that part.
    Seen lookAt (EditorHost& host)
    {
        Seen seen;
        const auto image = host.getWindow().capture();
        const auto view = host.viewSize();
        const auto window = host.getWindow().getSize();
        const juce::Point<int> shown (juce::jmin (view.x, window.x), juce::jmin (view.y, window.y));
        const auto page = PageDesign::fitIn (shown.x, shown.y);
        const juce::Rectangle<int> corner (shown.x - 16, shown.y - 16, 16, 16);

        juce::Rectangle<int> drawn;
        int cornerLines = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (corner.contains (x, y))
                {
                    cornerLines += isCornerGrey (c) ? 1 : 0;
                    continue;
                }

                if (! isBlack (c))
                    drawn = drawn.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.getUnion ({ x, y, 1, 1 });
            }

        // The page's own bottom row and right column may be dark: a pixel's slack there.
        const bool pageWhole = drawn.getPosition() == page.getPosition()
                                && std::abs (drawn.getRight() - page.getRight()) <= 1
                                && std::abs (drawn.getBottom() - page.getBottom()) <= 1;

        // Where the corner lies outside the page, its lines show on black.
        const bool cornerOutsidePage = ! corner.intersects (page) && page.getWidth() > 16;
        const bool cornerShows = ! cornerOutsidePage || cornerLines >= 8;

        seen.whole = pageWhole && cornerShows;
        bool mapped = false;
        const auto child = host.getWindow().getChildBounds (mapped);

        seen.what << "window " << str (window) << ", view " << str (view)
                  << ", plug-in window " << str (child) << (mapped ? "" : " (not shown)")
                  << ": drawn " << str (drawn) << ", page " << str (page)
                  << ", corner lines " << cornerLines << (cornerOutsidePage ? " (on black)" : "");
        return seen;
    }

    struct RawHostedEditor : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (module.usable());
            ASSERT_TRUE (instance.usable());
        }

        // The plug-in's editor settles at the page's proportions, whole.
        ::testing::AssertionResult settlesWhole (EditorHost& host, const juce::String& snapshot = {})
        {
            Seen seen;
            const bool whole = host.runUntil ([&] { seen = lookAt (host); return seen.whole; }, 10000);

            if (snapshot.isNotEmpty())
                testing_support::saveSnapshotIn (juce::File (VANTOREL_SNAPSHOT_DIR), host.getWindow().capture(), snapshot);

            if (! whole)
                return ::testing::AssertionFailure() << seen.what;

            return ::testing::AssertionSuccess() << seen.what;
        }

        Module module { VANTOREL_VST3_BINARY };
        HostApplication application { ardourName };
        Instance instance { module, application };
    };

    struct Imposed { int w, h; const char* snapshot; };

    // The sizes Ardour's window kept in hand tests (wide, tall), a window not
    // laid out yet, and two extreme shapes.
    const Imposed imposedSizes[] =
    {
        { 1298, 740, "raw-host-1298x740" }, { 1155, 743, nullptr }, { 1255, 803, nullptr },
        { 1195, 833, "raw-host-1195x833" }, { 1, 1, nullptr }, { 2000, 300, nullptr }, { 300, 2000, nullptr },
    };
}

//==============================================================================
// A host that gives its window sizes of its own and keeps them, taking or
// ignoring the editor's requests: the page is whole at each.
TEST_F (RawHostedEditor, PageNoLongerCutOffOrUnderlaidByTheDrawerAtSizesTheHostKeeps)
{
    struct Host { const char* what; ViewResizing resizing; };
    const Host hosts[] = { { "window with a minimum", ViewResizing::windowWithMinimum },
                           { "requests ignored", ViewResizing::ignored } };

    for (const auto& h : hosts)
    {
        SCOPED_TRACE (h.what);
        EditorHost host (instance, h.resizing);
        ASSERT_TRUE (host.usable());
        EXPECT_TRUE (settlesWhole (host));

        for (const auto& size : imposedSizes)
        {
            SCOPED_TRACE (str (juce::Point<int> (size.w, size.h)));
            host.give ({ size.w, size.h });

            const auto snapshot = size.snapshot != nullptr && h.resizing == ViewResizing::ignored ? juce::String (size.snapshot)
                                                                                                   : juce::String();
            EXPECT_TRUE (settlesWhole (host, snapshot));
        }
    }
}

// Ardour's window never gets smaller than the view's size when it was first
// laid out. In a host named as Ardour names itself, the view's first size is
// the editor's smallest, and the editor asks for the size it opens at once it
// is on screen: then a size of any
// shape the host's window is given ends at the proportional size nearest to
// it, where it ended at the opening size before.
TEST_F (RawHostedEditor, RequestsOfAnyShapeNoLongerEndAtTheOpeningSize)
{
    EditorHost host (instance, ViewResizing::windowWithMinimum);
    ASSERT_TRUE (host.usable());

    EXPECT_EQ (host.getFirstSize(), juce::Point<int> (452, 276));
    EXPECT_EQ (host.getSmallest(), juce::Point<int> (452, 276));

    const auto at = [&] (juce::Point<int> size)
    {
        return host.viewSize() == size && host.getWindow().getSize() == size;
    };

    EXPECT_TRUE (host.runUntil ([&] { return at ({ 1148, 700 }); }, 10000)) << str (host.viewSize());

    struct Case { int w, h, expectedW, expectedH; };
    const Case cases[] =
    {
        { 1200, 500, 820, 500 }, { 1300, 500, 820, 500 }, { 1377, 566, 928, 566 },
        { 800, 766, 800, 488 }, { 700, 866, 700, 427 }, { 1000, 966, 1000, 610 },
        { 800, 488, 800, 488 }, { 1300, 900, 1300, 793 }, { 1148, 700, 1148, 700 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (str (juce::Point<int> (c.w, c.h)));
        host.give ({ c.w, c.h });
        EXPECT_TRUE (host.runUntil ([&] { return at ({ c.expectedW, c.expectedH }); }, 10000))
            << "view " << str (host.viewSize()) << ", window " << str (host.getWindow().getSize());
        EXPECT_TRUE (settlesWhole (host));
    }
}

// Only a host that keeps the view's first size as its window's smallest for
// good (Ardour, and Mixbus, which is built on it) gets the editor first at its
// smallest size. Any other host reads the size the editor opens at as the
// view's first size and is asked for no other size: it never sees the editor
// jump from the smallest size to its own, and one that ignores the view's
// requests does not keep it small. (JUCE's wrapper asks for the view's size
// once when it is attached, in every host.) Each host opens the editor twice,
// the second time after giving the first one 975 x 595, the size the second
// opens at.
TEST_F (RawHostedEditor, OtherHostsNoLongerSeeTheEditorOpenAtItsSmallestSize)
{
    struct Case { const char* what; const char16_t* name; ViewResizing resizing; bool smallestFirst; };
    const Case cases[] =
    {
        { "Ardour",                    ardourName,             ViewResizing::windowWithMinimum, true },
        { "Mixbus",                    u"Mixbus32C",           ViewResizing::windowWithMinimum, true },
        { "another host, following",   u"Vantorel test host",  ViewResizing::window,            false },
        { "another host, ignoring",    u"Vantorel test host",  ViewResizing::ignored,           false },
        { "no name, ignoring",         u"",                    ViewResizing::ignored,           false },
    };

    const juce::Point<int> smallest (452, 276), given (975, 595);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostApplication named (c.name);
        Instance hosted (module, named);
        ASSERT_TRUE (hosted.usable());

        for (const auto opensAt : { juce::Point<int> (1148, 700), given })
        {
            SCOPED_TRACE ("opens at " + str (opensAt));
            EditorHost host (hosted, c.resizing);
            ASSERT_TRUE (host.usable());
            EXPECT_EQ (host.getFirstSize(), c.smallestFirst ? smallest : opensAt) << str (host.getFirstSize());

            const auto at = [&] (juce::Point<int> size)
            {
                return host.viewSize() == size && host.getWindow().getSize() == size;
            };

            EXPECT_TRUE (host.runUntil ([&] { return at (opensAt); }, 10000))
                << "view " << str (host.viewSize()) << ", window " << str (host.getWindow().getSize());

            host.give (given);
            EXPECT_TRUE (host.runUntil ([&] { return at (given); }, 10000))
                << "view " << str (host.viewSize()) << ", window " << str (host.getWindow().getSize());

            juce::String asked;

            for (const auto r : host.getRequests())
                asked << str (r) << "; ";

            const auto askedOnlyFor = [&] (juce::Point<int> size)
            {
                return std::all_of (host.getRequests().begin(), host.getRequests().end(),
                                    [size] (juce::Point<int> r) { return r == size; });
            };

            if (c.smallestFirst)
                EXPECT_NE (std::find (host.getRequests().begin(), host.getRequests().end(), opensAt), host.getRequests().end()) << asked;
            else
                EXPECT_TRUE (askedOnlyFor (opensAt)) << asked;
        }
    }
}
