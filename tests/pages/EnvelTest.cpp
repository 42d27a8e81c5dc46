/*
 * Tests the envelope graph alone in a 400 x 200 window, at a design size of 226 x 82 times its
 * scale. getPoint gives outline points in design units and pixelOf multiplies them by the scale;
 * handle 0 sits on point 1 (attack peak), handle 1 on the plateau between points 2 and 3, handle 2
 * on point 4 (release end). Mouse input through the window's peer shapes the stages, and each test
 * checks stage values, the readout text, the last event and the number of change broadcasts.
 */
#include "pages/PageTestSupport.h"
#include "support/RepaintRecorder.h"
#include "pages/Envel.h"

using namespace page_test;

// The envelope graph on its own, in a window, shaped through the window's peer.
namespace
{
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    struct EnvelopeGraphFixture : ::testing::Test
    {
        EnvelopeGraphFixture()
        {
            host.addAndMakeVisible (graph);
            graph.addChangeListener (&changes);
            setScale (1.0f);
        }

        // The outline is rebuilt after the scale and bounds change, so points and hit tests use
        // the new scale.
        void setScale (float s)
        {
            graph.scale = s;
            graph.setBounds (0, 0, (int) (226.0f * s), (int) (82.0f * s));
            graph.rebuildPath();
        }

        // Stage indices 0 to 3 are attack, decay, sustain and release.
        void setStages (int a, int d, int s, int r)
        {
            graph.setStage (0, a);
            graph.setStage (1, d);
            graph.setStage (2, s);
            graph.setStage (3, r);
        }

        // The pixel of a handle's point at the graph's scale.
        juce::Point<int> pixelOf (int n) const
        {
            // Truncates toward zero: at scale 1.5, 27.34 becomes 41.01 and then pixel 41.
            const auto p = graph.getPoint (n) * graph.scale;
            return { (int) p.x, (int) p.y };
        }

        int takeChanges()
        {
            pumpMessages (10);
            const int n = changes.count;
            changes.count = 0;
            return n;
        }

        DesktopHost host { 400, 200 };
        Envel graph;
        ChangeCounter changes;
    };
}

// Attack, decay and release each add 48 * v / 127 to x from 16, and the plateau adds a fixed 37.8;
// at 127 that is 16 + 48 + 48 + 37.8 + 48 = 197.8. Sustain sets y to 70 - 48 * v / 127, so 22 at
// 127 and 58.66 at 30.
TEST_F (EnvelopeGraphFixture, OutlineFollowsTheStages)
{
    setStages (127, 127, 127, 127);
    EXPECT_NEAR (graph.getPoint (4).x, 197.8f, 0.05f);
    EXPECT_NEAR (graph.getPoint (2).y, 22.0f, 0.05f);

    setStages (30, 30, 30, 30);
    EXPECT_NEAR (graph.getPoint (1).x, 27.34f, 0.01f);
    EXPECT_NEAR (graph.getPoint (4).x, 87.8f, 0.05f);
    EXPECT_NEAR (graph.getPoint (2).y, 58.66f, 0.01f);
}

// At scale 1 the attack peak at x 27.34 is hit from 27 to 34 and missed at 35; the plateau from
// 38.68 to 76.48 is hit from 32 to 83. At 1.5 the reach grows to about ten pixels, so 41 to 51
// hits the attack.
TEST_F (EnvelopeGraphFixture, HandlesAreHitWithinSevenUnitsAtBothScales)
{
    // Default stages: attack peak (27.34, 16), plateau (38.68 .. 76.48, 58.66), release end (87.8, 70).
    struct Case { float scale; float x, y; int handle; };
    const Case cases[] =
    {
        { 1.0f, 27, 16, 0 },  { 1.0f, 34, 16, 0 },  { 1.0f, 35, 16, -1 }, { 1.0f, 27, 22, 0 }, { 1.0f, 27, 23, -1 },
        { 1.0f, 60, 58, 1 },  { 1.0f, 32, 58, 1 },  { 1.0f, 31, 58, -1 }, { 1.0f, 83, 58, 1 }, { 1.0f, 84, 58, -1 },
        { 1.0f, 87, 70, 2 },  { 1.0f, 87, 76, 2 },  { 1.0f, 87, 77, -1 }, { 1.0f, 94, 70, 2 }, { 1.0f, 95, 70, -1 },
        { 1.0f, 150, 40, -1 },
        { 1.5f, 41, 24, 0 },  { 1.5f, 51, 24, 0 },  { 1.5f, 52, 24, -1 },
        { 1.5f, 131, 105, 2 }, { 1.5f, 131, 115, 2 }, { 1.5f, 131, 116, -1 },
        { 1.5f, 90, 88, 1 },  { 1.5f, 125, 88, 1 }, { 1.5f, 126, 88, -1 },
    };

    for (const auto& c : cases)
    {
        setScale (c.scale);
        EXPECT_EQ (graph.handleAt ((int) c.x, (int) c.y), c.handle) << "scale " << c.scale << " at " << c.x << ", " << c.y;
    }
}

// A value changes by the drag distance in screen pixels divided by 1.5 and rounded, at either
// scale: 1 pixel gives 1, 2 gives 1, 3 gives 2, 15 gives 10. The plateau's readout shows decay and
// sustain, leaving decay blank when it did not change; release stops at 0 and 127.
TEST_F (EnvelopeGraphFixture, DragStepsOneValuePerPixelAndAHalf)
{
    struct Case { const char* what; float scale; int handle; int dx, dy; float a, d, s, r; const char* readout; };
    const Case cases[] =
    {
        { "attack, 1 px",              1.0f, 0, 1,   0,   31, 30, 30, 30, "31" },
        { "attack, 2 px",              1.0f, 0, 2,   0,   31, 30, 30, 30, "31" },
        { "attack, 3 px",              1.0f, 0, 3,   0,   32, 30, 30, 30, "32" },
        { "attack, 15 px",             1.0f, 0, 15,  0,   40, 30, 30, 30, "40" },
        { "attack at 1.5, 15 px",      1.5f, 0, 15,  0,   40, 30, 30, 30, "40" },
        { "plateau, 30 up",            1.0f, 1, 0,   -30, 30, 30, 50, 30, "  , 50" },
        { "plateau, diagonal",         1.0f, 1, 15,  -30, 30, 40, 50, 30, "40 , 50" },
        { "plateau at 1.5, 30 up",     1.5f, 1, 0,   -30, 30, 30, 50, 30, "  , 50" },
        { "release, past the right",   1.0f, 2, 300, 0,   30, 30, 30, 127, "127" },
        { "release, past the left",    1.0f, 2, -90, 0,   30, 30, 30, 0,  "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setScale (c.scale);
        setStages (30, 30, 30, 30);
        takeChanges();

        // The press starts on point 1, three pixels right of point 2 or on point 4, depending on
        // the handle.
        const auto from = pixelOf (c.handle == 0 ? 1 : c.handle == 1 ? 2 : 4) + juce::Point<int> (c.handle == 1 ? 3 : 0, 0);
        ASSERT_EQ (graph.handleAt (from.x, from.y), c.handle);

        mouse::move (graph, from);
        mouse::press (graph, from);
        mouse::dragTo (graph, from + juce::Point<int> (c.dx, c.dy));

        EXPECT_EQ (graph.stageValues[0], c.a);
        EXPECT_EQ (graph.stageValues[1], c.d);
        EXPECT_EQ (graph.stageValues[2], c.s);
        EXPECT_EQ (graph.stageValues[3], c.r);
        EXPECT_EQ (graph.getReadoutText(), c.readout);
        EXPECT_EQ (graph.lastEvent, Envel::dragEvent);

        // The same pixel again changes nothing and sends nothing more.
        EXPECT_EQ (takeChanges(), 1);
        mouse::dragTo (graph, from + juce::Point<int> (c.dx, c.dy));
        EXPECT_EQ (takeChanges(), 0);

        // After the release the readout stays until the next press anywhere.
        mouse::release (graph, from + juce::Point<int> (c.dx, c.dy));
        EXPECT_TRUE (graph.isReadoutShown());
        mouse::click (graph, { 200, 8 });
        EXPECT_FALSE (graph.isReadoutShown());
    }
}

TEST_F (EnvelopeGraphFixture, PressClearsTheLastDragPositionAndTheReadout)
{
    // A first drag to x 42 leaves the last drag position there.
    setStages (30, 30, 30, 30);
    // 15 pixels from x 27 raise the attack from 30 to 40, and point 1 moves to 16 + 40 * 48 / 127,
    // about 31.1.
    mouse::drag (graph, pixelOf (1), { 42, 16 }, 3);
    ASSERT_EQ (graph.stageValues[0], 40.0f);

    // A press beside the handles takes the readout away; a new press on a
    // handle shows none (the old text at the old place must not come back).
    mouse::click (graph, { 200, 8 });
    const auto before = snapshotOf (graph);
    mouse::move (graph, pixelOf (1));
    mouse::press (graph, pixelOf (1));
    EXPECT_TRUE (graph.getReadoutText().isEmpty());
    const auto pressed = snapshotOf (graph);

    // The press on the handle must leave every pixel as it was after the readout went away.
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            ASSERT_EQ (pressed.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;

    // Its first drag event lands on the pixel the last drag ended on, and still counts.
    takeChanges();
    mouse::dragTo (graph, { 42, 16 });
    EXPECT_EQ (graph.stageValues[0], 47.0f);   // from 40, (42 - 31) / 1.5 rounds to 7
    EXPECT_EQ (graph.getReadoutText(), "47");
    EXPECT_EQ (takeChanges(), 1);
    mouse::release (graph, { 42, 16 });
}

// A right-button drag from the attack handle reports a right press, one broadcast, and moves no
// stage.
TEST_F (EnvelopeGraphFixture, RightPressReportsAndStartsNoDrag)
{
    setStages (30, 30, 30, 30);
    takeChanges();

    mouse::drag (graph, pixelOf (1), pixelOf (1) + juce::Point<int> (20, 0), 4, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (graph.lastEvent, Envel::rightPressEvent);
    EXPECT_EQ (graph.stageValues[0], 30.0f);
    EXPECT_EQ (takeChanges(), 1);

    // A left press beside every handle starts no drag either.
    mouse::drag (graph, { 200, 20 }, { 100, 20 }, 4);
    EXPECT_EQ (graph.stageValues[0], 30.0f);
    EXPECT_EQ (takeChanges(), 0);
}

// While hidden, new stages ask for no repaint but mark the graph dirty, and the outline is still
// rebuilt: point 1 is at 16 + 90 * 48 / 127, about 50.0. Showing it again asks for one repaint and
// clears the dirty mark.
TEST_F (EnvelopeGraphFixture, HiddenGraphRepaintsOnceWhenShownAgain)
{
    const auto log = RepaintRecorder::attachTo (host);
    graph.setShowing (false);
    log->clear();

    graph.setStage (0, 90);
    graph.setStage (2, 10);
    EXPECT_EQ (log->requests, 0);
    EXPECT_TRUE (graph.isDirty());
    EXPECT_NEAR (graph.getPoint (1).x, 16.0f + 90.0f * 48.0f / 127.0f, 0.01f);

    graph.setShowing (true);
    EXPECT_EQ (log->requests, 1);
    EXPECT_FALSE (graph.isDirty());

    host.setCachedComponentImage (nullptr);
}
