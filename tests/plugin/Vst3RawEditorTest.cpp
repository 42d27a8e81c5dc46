#include <gtest/gtest.h>
#include "RawVst3Editor.h"
#include "support/GuiHost.h"
#include "support/PageAreas.h"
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

        // The page worked out by hand for the shown size (support/PageAreas.h);
        // for a size the table lacks, the drawn area where it is a page the
        // rule allows. The page's own bottom row and right column may be
        // dark: a pixel's slack there.
        auto page = testing_support::handWorkedPage (shown.x, shown.y).value_or (juce::Rectangle<int>());

        if (page.isEmpty())
            for (const auto candidate : { drawn, drawn.withWidth (drawn.getWidth() + 1), drawn.withHeight (drawn.getHeight() + 1),
                                          drawn.withSize (drawn.getWidth() + 1, drawn.getHeight() + 1) })
                if (testing_support::pageAreaFaults (candidate, shown.x, shown.y).empty())
                {
                    page = candidate;
                    break;
                }

        const bool pageWhole = ! page.isEmpty() && drawn.getPosition() == page.getPosition()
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

        // The editor has opened: it asked for a size above its first (the
        // smallest), and the host has nothing left to do.
        static ::testing::AssertionResult opened (EditorHost& host)
        {
            const auto askedToGrow = [&]
            {
                return std::any_of (host.getRequests().begin(), host.getRequests().end(),
                                    [&] (juce::Point<int> r) { return r.x > host.getFirstSize().x; });
            };

            if (! host.runUntil (askedToGrow, 10000) || ! host.runUntilIdle (10000))
                return ::testing::AssertionFailure() << "not opened: view " << str (host.viewSize());

            return ::testing::AssertionSuccess();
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

//==============================================================================
// While the editor opens in a host that tells the view as Ardour 7.3 does (the
// asked size at once, from inside the request, then its window's layout: 1 x 1
// and the window's size), the host answers its requests for the size it opens
// at with sizes of its own: the 1 x 1 of its embedding; that, then its own
// first size given back late (exactly 452 x 276); or three sizes below the
// smallest, after which the editor stops asking and the host lays its window
// out again. (The client wrapper passes on only a size that differs from the
// view's last, so a 1 x 1 answer is seen again only after another size.) The
// opening ends at the editor's own size in each, and an editor opened again
// (with no answers of the host's own) opens at its smallest size and asks for
// it too. The late first size ended the opening at 452 x 276 and stored it, and
// the third answer below the smallest stored 1 x 1 in the processor: every
// later editor then stayed at 452 x 276. Without the answer to sizes below the
// smallest, the 1 x 1 ended the opening too; and an opening that ended where
// the host showed its size at once met the layout's 1 x 1 afterwards and went
// to the smallest size.
TEST_F (RawHostedEditor, OpeningNoLongerStuckAtTheSmallestSizeWhateverTheHostAnswers)
{
    const juce::Point<int> smallest (452, 276), opening (1148, 700), embedding (1, 1);

    struct Case { const char* what; std::vector<juce::Point<int>> answers; };
    const Case cases[] =
    {
        { "1 x 1 while it opens",                  { embedding } },
        { "1 x 1, then its first size late",       { embedding, smallest } },
        { "three sizes below the smallest",        { embedding, { 200, 100 }, embedding } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostApplication named (ardourName);
        Instance hosted (module, named);
        ASSERT_TRUE (hosted.usable());

        for (const bool reopened : { false, true })
        {
            SCOPED_TRACE (reopened ? "opened again" : "opened first");
            EditorHost host (hosted, ViewResizing::ardour);
            ASSERT_TRUE (host.usable());
            EXPECT_EQ (host.getFirstSize(), smallest) << str (host.getFirstSize());

            const int answers = reopened ? 0 : (int) c.answers.size();

            host.answerRequestsWith ([&] (int index, juce::Point<int>) -> std::optional<juce::Point<int>>
            {
                if (index < answers)
                    return c.answers[(size_t) index];

                return {};
            });

            // The answers are given; the host then lays its window out again.
            host.runUntil ([&] { return host.getAnswered() >= answers; }, 10000);
            host.runFor (300);
            host.give (host.getWindow().getSize());

            const auto at = [&] (juce::Point<int> size)
            {
                return host.viewSize() == size && host.getWindow().getSize() == size;
            };

            const auto asked = [&]
            {
                juce::String list;

                for (const auto r : host.getRequests())
                    list << str (r) << "; ";

                return list;
            };

            EXPECT_TRUE (host.runUntil ([&] { return at (opening); }, 10000))
                << "view " << str (host.viewSize()) << ", window " << str (host.getWindow().getSize()) << ", asked " << asked();
            EXPECT_TRUE (settlesWhole (host));
            EXPECT_NE (std::find (host.getRequests().begin(), host.getRequests().end(), opening), host.getRequests().end()) << asked();
        }
    }
}

// Once the opening has its size, a size the host gives is answered as at any
// other time: 200 x 100 with the smallest size. Two hosts as Ardour: one that
// tells the view the window's size on the next turn of its loop, and one
// that tells it at once from inside the request, then lays its window out
// (1 x 1, then the window's size). The opening went on for good and answered
// 200 x 100 with the size it opens at.
TEST_F (RawHostedEditor, OpeningNoLongerGoesOnOnceItHasItsSize)
{
    for (const auto resizing : { ViewResizing::windowWithMinimum, ViewResizing::ardour })
    {
        SCOPED_TRACE (resizing == ViewResizing::ardour ? "told at once" : "told on the next turn");
        EditorHost host (instance, resizing);
        ASSERT_TRUE (host.usable());

        const auto at = [&] (juce::Point<int> size)
        {
            return host.viewSize() == size && host.getWindow().getSize() == size;
        };

        ASSERT_TRUE (host.runUntil ([&] { return at ({ 1148, 700 }); }, 10000)) << str (host.viewSize());
        host.runFor (300);
        const auto askedBefore = host.getRequests().size();

        host.allocate ({ 200, 100 });
        EXPECT_TRUE (host.runUntil ([&] { return host.getRequests().size() > askedBefore && at ({ 452, 276 }); }, 10000))
            << "view " << str (host.viewSize()) << ", window " << str (host.getWindow().getSize());
        host.runFor (300);

        juce::String asked;

        for (auto i = askedBefore; i < host.getRequests().size(); ++i)
            asked << str (host.getRequests()[i]) << "; ";

        EXPECT_EQ (host.getRequests().size(), askedBefore + 1) << asked;
        EXPECT_TRUE (at ({ 452, 276 })) << "view " << str (host.viewSize());

        // The next editor opens at the size this one is left at.
        host.give ({ 1148, 700 });
        EXPECT_TRUE (host.runUntil ([&] { return at ({ 1148, 700 }); }, 10000)) << str (host.viewSize());
    }
}

// At a content scale other than 1 the view's sizes are the host's pixels:
// the editor's times the scale. A host that sizes its view as Ardour does,
// without checkSizeConstraint, gives sizes of any shape: each ends, after one
// request at most, with the view as large as the host's window and at the
// page's proportions, near the size worked out for a scale of 1 times the
// scale (within the rounding of the scale). At 1.25 a request that came back
// a fraction of a pixel larger was never seen as taken: the editor stayed a
// pixel larger than the host's window, off the page's proportions, and the
// host's next size counted as a refusal.
TEST_F (RawHostedEditor, SizesAtFractionalContentScalesNoLongerStayOffThePagesProportions)
{
    struct Case { int w, h, expectedW, expectedH; };
    const Case cases[] =
    {
        { 1200, 500, 820, 500 }, { 1300, 500, 820, 500 }, { 1377, 566, 928, 566 },
        { 800, 766, 800, 488 }, { 700, 866, 700, 427 }, { 1000, 966, 1000, 610 },
        { 800, 488, 800, 488 }, { 1300, 900, 1300, 793 }, { 1148, 700, 1148, 700 },
    };

    for (const float scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE ("content scale " + juce::String (scale));
        EditorHost host (instance, ViewResizing::windowWithMinimum, scale);
        ASSERT_TRUE (host.usable());

        // A pixel of the editor's in the host's, and one of the host's rounding.
        const float slack = scale + 1.0f;

        const auto settled = [&] (int expectedW, int expectedH)
        {
            const auto view = host.viewSize(), window = host.getWindow().getSize();

            return view == window
                    && std::abs ((float) window.y - (float) window.x * 700.0f / 1148.0f) <= slack
                    && std::abs ((float) window.x - (float) expectedW * scale) <= 2.0f * slack
                    && std::abs ((float) window.y - (float) expectedH * scale) <= 2.0f * slack;
        };

        const auto where = [&]
        {
            juce::String asked;

            for (const auto r : host.getRequests())
                asked << str (r) << "; ";

            return "view " + str (host.viewSize()) + ", window " + str (host.getWindow().getSize()) + ", asked " + asked;
        };

        EXPECT_TRUE (host.runUntil ([&] { return settled (1148, 700); }, 10000)) << where();
        host.runFor (200);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (str (juce::Point<int> (c.w, c.h)));
            const auto askedBefore = host.getRequests().size();
            host.give ({ juce::roundToInt ((float) c.w * scale), juce::roundToInt ((float) c.h * scale) });

            host.runUntil ([&] { return settled (c.expectedW, c.expectedH); }, 5000);
            host.runFor (100);
            EXPECT_TRUE (settled (c.expectedW, c.expectedH)) << where();
            EXPECT_LE (host.getRequests().size(), askedBefore + 1) << where();
        }
    }
}

// At a content scale other than 1 a window W host pixels wide reaches the
// editor as W / scale rounded up, whose size in the host's pixels may be a
// pixel more than the window. Swept over windows at about the page's
// proportions (each width with the height rounded, a pixel less and a pixel
// more) at the scales hosts use on screens of more than 96 dpi, with widths of
// every remainder by the scale: the editor ends at the largest size at the
// page's proportions whose size in the host's pixels fits the window, after
// one request at most. So the view is never larger than the window, and less
// than a pixel of the editor's smaller in each direction. The editor kept the
// rounded-up size: the view ended a host pixel larger than the window, with no
// request made.
// (One test for each scale: the sweep at every scale took past 100 s under TSan.)
namespace
{
    struct RawHostedEditorAtScale : RawHostedEditor,
                                    ::testing::WithParamInterface<float> {};
}

INSTANTIATE_TEST_SUITE_P (ContentScales, RawHostedEditorAtScale, ::testing::Values (1.25f, 1.5f, 1.75f, 2.0f),
                          [] (const ::testing::TestParamInfo<float>& info)
                          { return std::to_string (juce::roundToInt (info.param * 100.0f)); });

TEST_P (RawHostedEditorAtScale, ViewNoLongerEndsLargerThanTheWindowAtFractionalContentScales)
{
    const float scale = GetParam();

    EditorHost host (instance, ViewResizing::windowWithMinimum, scale);
    ASSERT_TRUE (host.usable());
    ASSERT_TRUE (opened (host));

    int sizes = 0, wrong = 0, larger = 0;
    juce::String examples;

    // Every 37th width between the editor's smallest and largest: the
    // step shares no factor with the scales' fractions, so the widths
    // leave every remainder by the scale.
    for (int w = (int) std::ceil (452.0f * scale); (float) w <= 1377.0f * scale; w += 37)
        for (const int moreHeight : { -1, 0, 1 })
        {
            const juce::Point<int> given (w, juce::roundToInt (w * 700.0 / 1148.0) + moreHeight);
            const auto askedBefore = host.getRequests().size();
            host.give (given);
            const bool idle = host.runUntilIdle (5000);

            // The window the host ends with: the one given, or the one asked for.
            const auto view = host.viewSize(), window = host.getWindow().getSize();
            const auto asked = host.getRequests().size() - askedBefore;

            const bool fits = view.x <= window.x && view.y <= window.y;
            const bool largest = (float) (window.x - view.x) < scale && (float) (window.y - view.y) < scale;
            const bool proportional = std::abs ((float) view.y - (float) view.x * 700.0f / 1148.0f) <= scale + 1.0f;

            ++sizes;
            larger += fits ? 0 : 1;

            if (! (idle && fits && largest && proportional && asked <= 1))
            {
                if (++wrong <= 8)
                    examples << "given " << str (given) << ": view " << str (view) << ", window " << str (window)
                             << ", " << (int) asked << " asked" << (idle ? "" : ", not idle") << "; ";
            }
        }

    EXPECT_EQ (wrong, 0) << wrong << " of " << sizes << " sizes (" << larger << " with the view larger than the window): "
                         << examples;
}

// Hosts that answer the editor's requests with windows of their own: one
// that keeps sizes off the page's proportions, answering every request with
// another (a pixel higher and lower in turn), so that the editor stops asking
// after a few requests and keeps the host's window; and one that makes its
// window a pixel narrower and lower than asked. At a content scale other than
// 1 the editor kept the first window's size rounded up, and took the size it
// asked for in the second, a pixel too large for it: the view ended a host
// pixel larger than the window. It takes the largest size the window holds
// whole.
TEST_F (RawHostedEditor, ViewNoLongerEndsLargerThanAWindowTheHostKeepsAtFractionalContentScales)
{
    struct Host
    {
        const char* what;
        std::function<juce::Point<int> (int index, juce::Point<int> given, juce::Point<int> asked)> answer;
    };

    const Host hosts[] =
    {
        { "off the proportions in turn", [] (int index, juce::Point<int> given, juce::Point<int>)
                                         { return juce::Point<int> (given.x, given.y + 1 - index % 2); } },
        { "a pixel less than asked",     [] (int, juce::Point<int>, juce::Point<int> asked)
                                         { return asked - juce::Point<int> (1, 1); } },
    };

    for (const auto& h : hosts)
        for (const float scale : { 1.25f, 1.75f })
        {
            SCOPED_TRACE (juce::String (h.what) + ", content scale " + juce::String (scale));
            EditorHost host (instance, ViewResizing::windowWithMinimum, scale);
            ASSERT_TRUE (host.usable());
            ASSERT_TRUE (opened (host));

            const juce::Point<int> given (juce::roundToInt (1300.0f * scale) + 1, juce::roundToInt (500.0f * scale) + 1);

            host.answerRequestsWith ([&] (int index, juce::Point<int> asked) -> std::optional<juce::Point<int>>
            {
                const auto own = h.answer (index, given, asked);
                host.getWindow().resize (own.x, own.y);
                return own;
            });

            host.give (given);
            EXPECT_TRUE (host.runUntilIdle (5000)) << "still asking after " << host.getAnswered() << " requests";

            const auto view = host.viewSize(), window = host.getWindow().getSize();
            EXPECT_TRUE (view.x <= window.x && view.y <= window.y)
                << "view " << str (view) << ", window " << str (window) << " after " << host.getAnswered() << " requests";
            EXPECT_GT (host.getAnswered(), 0);
        }
}

// The next editor of the processor opens at the size this one is left at. At
// a content scale other than 1 that was the window's size reaching the editor
// rounded up, one whose size in the host's pixels is larger than the window:
// the next editor asked for a larger window than the one before (at 1.75, a
// window 1360 pixels wide was left at 1362, and the next five editors asked
// for 1362, 1364, 1365, 1367 and 1369). In a host
// that tells the view as Ardour 7.3 does, a window whose width is not a
// multiple of the scale is given; each of five editors opened afterwards asks
// for the window the first ended with and ends there, never larger than its
// window.
TEST_F (RawHostedEditor, KeptSizeNoLongerGrowsWithEveryOpeningAtFractionalContentScales)
{
    struct Case { float scale; juce::Point<int> window; };
    const Case cases[] =
    {
        { 1.25f, { 972, 593 } }, { 1.5f, { 1166, 711 } }, { 1.75f, { 1360, 830 } }, { 2.0f, { 1555, 949 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("content scale " + juce::String (c.scale));
        HostApplication named (ardourName);
        Instance hosted (module, named);
        ASSERT_TRUE (hosted.usable());

        juce::Point<int> left;

        {
            EditorHost host (hosted, ViewResizing::ardour, c.scale);
            ASSERT_TRUE (host.usable());
            ASSERT_TRUE (opened (host));

            host.give (c.window);
            ASSERT_TRUE (host.runUntilIdle (5000));
            left = host.viewSize();
            EXPECT_TRUE (left.x <= c.window.x && left.y <= c.window.y) << str (left);
        }

        juce::String openings;
        bool same = true;

        for (int i = 0; i < 5; ++i)
        {
            EditorHost host (hosted, ViewResizing::ardour, c.scale);
            ASSERT_TRUE (host.usable());
            ASSERT_TRUE (opened (host));

            const auto view = host.viewSize(), window = host.getWindow().getSize();
            const auto& asked = host.getRequests();
            openings << "asked " << str (asked.back()) << ", view " << str (view) << " in " << str (window) << "; ";
            same = same && asked.back() == left && view == left && window == left;
        }

        EXPECT_TRUE (same) << "left at " << str (left) << ", then " << openings;
    }
}
