#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"
#include <cmath>

using namespace testing_support;

// The editor at every size, in a real window: it keeps the page's proportions
// whatever changes its size, its resize corner stays on top and can be grabbed,
// and the overlays stay in front of the keyboard drawer.
namespace
{
    // A processor whose first editor (with its about panel) was opened and closed already.
    struct EditorSizes : ::testing::Test
    {
        EditorSizes()
        {
            EditorWindow first (*processor);
        }

        TestProcessor processor;
    };

    int proportionalHeight (int width)
    {
        return (int) std::lround (width * 700.0 / 1148.0);
    }

    // The page's proportions, 1148:700, within the limits: the height is the
    // width's, rounded either way.
    bool atPageProportions (const juce::Component& c)
    {
        const double exact = c.getWidth() * 700.0 / 1148.0;
        return c.getWidth() >= 452 && c.getWidth() <= 1377 && c.getHeight() >= 276 && c.getHeight() <= 840
                && std::abs (c.getHeight() - exact) < 1.0;
    }

    void resize (EditorWindow& window, int width)
    {
        window.editor().setSize (width, proportionalHeight (width));
        pumpMessages (10);
    }

    // The resize corner's grip, in the editor: its centre.
    juce::Point<int> grip (EditorWindow& window)
    {
        return window.editor().getCorner().getBounds().getCentre();
    }

    // Drags the corner as a user does (real mouse events through the window's
    // peer) so that the editor would end at width x height.
    void dragCornerTo (EditorWindow& window, juce::Point<int> from, int width, int height)
    {
        const auto offset = from - juce::Point<int> (window.editor().getWidth(), window.editor().getHeight());
        mouse::drag (window.editor(), from, juce::Point<int> (width, height) + offset, 6);
        pumpMessages (10);
    }

    // Where child lies in parent, transforms included, within a pixel of area.
    bool liesAt (juce::Component& parent, juce::Component& child, juce::Rectangle<int> area)
    {
        const auto placed = parent.getLocalArea (&child, child.getLocalBounds().toFloat());
        return std::abs (placed.getX() - (float) area.getX()) <= 1.0f && std::abs (placed.getY() - (float) area.getY()) <= 1.0f
                && std::abs (placed.getRight() - (float) area.getRight()) <= 1.0f
                && std::abs (placed.getBottom() - (float) area.getBottom()) <= 1.0f;
    }

    bool coversOrContains (juce::Component& overlay, juce::Component* hit)
    {
        return hit == &overlay || overlay.isParentOf (hit);
    }
}

//==============================================================================
TEST_F (EditorSizes, SizesOffThePagesProportionsNoLongerCutOffTheDrawerOrLeaveABlackBand)
{
    struct Case { const char* what; int w, h; int expectedW, expectedH; };
    const Case cases[] =
    {
        { "wide and short",           1377,  500,  820, 500 },
        { "tall and narrow",           600, 1000,  600, 366 },
        { "as tall as the old limit", 1377, 1046, 1377, 840 },
        { "below the limits",          300,  100,  452, 276 },
        { "far beyond them",          3000, 3000, 1377, 840 },
    };

    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& main = window.mainComp();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.setSize (c.w, c.h);
        pumpUntil ([&] { return editor.getWidth() == c.expectedW && editor.getHeight() == c.expectedH; }, 2000);

        ASSERT_EQ (editor.getWidth(), c.expectedW);
        ASSERT_EQ (editor.getHeight(), c.expectedH);
        EXPECT_TRUE (atPageProportions (editor));
        EXPECT_EQ (main.getBounds(), editor.getLocalBounds());

        // The page fills the height, and the closed drawer's handle lies inside the editor.
        const float s = (float) c.expectedW / 1148.0f;
        EXPECT_LT (std::abs ((float) c.expectedH - 700.0f * s), 1.0f);

        auto& drawer = *main.getKeyboardDrawer();
        EXPECT_EQ (drawer.getY(), (int) (680.0f * s));
        EXPECT_LE (drawer.getY() + (int) (20.0f * s), c.expectedH);
        EXPECT_EQ (editor.getCorner().getBounds(), juce::Rectangle<int> (c.expectedW - 16, c.expectedH - 16, 16, 16));
    }
}

// Real drags of the corner: the editor follows the pointer's wider side and
// keeps the page's proportions.
TEST_F (EditorSizes, CornerDragsToWideShortAndTallNarrowShapesEndAtThePagesProportions)
{
    struct Case { const char* what; int w, h; int expectedW, expectedH; };
    const Case cases[] =
    {
        { "wide and short",  1350, 420, 1350, 823 },
        { "tall and narrow",  620, 820, 1345, 820 },
        { "small and flat",   700, 200,  700, 427 },
        { "below the limits", 300, 250,  453, 276 },   // the smallest height's width, 452.6, rounds up
    };

    EditorWindow window (*processor);
    auto& editor = window.editor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resize (window, 1148);
        dragCornerTo (window, grip (window), c.w, c.h);

        EXPECT_EQ (editor.getWidth(), c.expectedW);
        EXPECT_EQ (editor.getHeight(), c.expectedH);
        EXPECT_TRUE (atPageProportions (editor));
        EXPECT_FLOAT_EQ (processor->guiScale.load(), (float) c.expectedW / 1148.0f);
    }
}

// At 1377 x 840 the drawer's strip lies under the whole corner: every pixel of
// the corner's square takes the press, and a drag from its top left pixel (which
// fell through to the drawer's handle before) makes the editor smaller.
TEST_F (EditorSizes, ResizeCornerNoLongerHidesUnderTheDrawerStrip)
{
    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& corner = editor.getCorner();

    for (int width : { 452, 975, 1148, 1377 })
    {
        SCOPED_TRACE (width);
        resize (window, width);

        const auto square = corner.getBounds();
        int missed = 0;

        for (int y = square.getY(); y < square.getBottom(); ++y)
            for (int x = square.getX(); x < square.getRight(); ++x)
                missed += editor.getComponentAt (x, y) == &corner ? 0 : 1;

        EXPECT_EQ (missed, 0);
        EXPECT_EQ (editor.getIndexOfChildComponent (&corner), editor.getNumChildComponents() - 1);

        // From the square's top left pixel: smaller, or larger at the smallest size.
        const int target = width > 452 ? width - 120 : width + 120;
        dragCornerTo (window, square.getTopLeft(), target, proportionalHeight (target));

        EXPECT_NEAR (editor.getWidth(), target, 1);
        EXPECT_TRUE (atPageProportions (editor));
    }
}

// The about panel and the progress overlay are modal, but not for the corner:
// the editor resizes under them and they follow.
TEST_F (EditorSizes, ResizeCornerStaysUsableUnderTheModalOverlays)
{
    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& main = window.mainComp();

    main.showAboutPanel (true, 0);
    pumpMessages (10);
    dragCornerTo (window, grip (window), 900, proportionalHeight (900));

    EXPECT_EQ (editor.getWidth(), 900);
    ASSERT_NE (main.getAboutPanel(), nullptr);
    EXPECT_TRUE (main.aboutShown);
    EXPECT_TRUE (liesAt (main, *main.getAboutPanel(), main.getLocalBounds()));

    main.showAboutPanel (false, 0);
    main.startTransfer (TransferMode::receiveBank, 0);
    pumpMessages (10);
    dragCornerTo (window, grip (window), 1377, 840);

    EXPECT_EQ (editor.getWidth(), 1377);
    ASSERT_NE (main.getProgressOverlay(), nullptr);
    EXPECT_EQ (main.getProgressOverlay()->getBounds(), main.getLocalBounds());
    EXPECT_EQ (main.getProgressOverlay()->getBox().getCentre(), juce::Point<int> (688, 420));
    main.endTransfer();
    pumpMessages (10);
}

TEST_F (EditorSizes, BankPageStripNoLongerKeepsTheOldScaleAfterAResize)
{
    EditorWindow window (*processor);
    auto& main = window.mainComp();

    main.showOverlay (MainComp::bankPageOverlay, true, 0);
    ASSERT_TRUE (main.bankPageShown);

    for (int width : { 574, 1377, 452 })
    {
        SCOPED_TRACE (width);
        resize (window, width);

        const float s = (float) width / 1148.0f;
        EXPECT_FLOAT_EQ (main.getEditorPage()->getScale(), s);
        EXPECT_EQ (main.getEditorPage()->getBounds(), juce::Rectangle<int> (0, 23, width, (int) (164.0f * s)));
        EXPECT_EQ (main.getEditorPage()->lcd->getBounds(),
                   juce::Rectangle<int> ((int) (674.0f * s), (int) (90.0f * s), (int) (180.0f * s), (int) (43.0f * s)));
    }

    main.showOverlay (MainComp::bankPageOverlay, false, 0);
}

// Every overlay lies in front of the keyboard drawer after a layout and after
// the drawer came to front by itself; those that cover the editor take a press
// on the drawer's strip, and the about panel darkens the strip too.
TEST_F (EditorSizes, OverlaysNoLongerLieUnderTheDrawerStrip)
{
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    auto& drawer = *main.getKeyboardDrawer();

    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<juce::Component*()> overlay;
        bool coversTheStrip;
        std::function<void()> close;
    };

    const Case cases[] =
    {
        { "about panel", [&] { main.showAboutPanel (true, 0); }, [&] { return (juce::Component*) main.getAboutPanel(); },
          true, [&] { main.showAboutPanel (false, 0); } },
        { "progress overlay", [&] { main.startTransfer (TransferMode::receiveBank, 0); },
          [&] { return (juce::Component*) main.getProgressOverlay(); }, true, [&] { main.endTransfer(); } },
        { "magnified view", [&] { main.openSection (103); }, [&] { return (juce::Component*) main.getMagnifiedView(); },
          true, [&] { main.closeSection(); } },
        { "MIDI setup page", [&] { main.showMidiSetup (true); }, [&] { return (juce::Component*) main.getMidiSetup(); },
          true, [&] { main.showMidiSetup (false); } },
        { "write dialog", [&] { main.showWriteDialog (true); }, [&] { return (juce::Component*) main.getWriteDialog(); },
          false, [&] { main.showWriteDialog (false); } },
        { "connection check", [&] { main.showMidiScan (true); },
          [&] { return (juce::Component*) main.getConnectionCheck(); }, false, [&] { main.showMidiScan (false); } },
    };

    for (int width : { 452, 1377 })
    {
        resize (window, width);
        const juce::Point<int> onTheStrip (width / 2, proportionalHeight (width) - 3);
        const auto withoutOverlay = snapshotOf (window.editor());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (width));
            c.open();
            pumpMessages (20);
            auto* overlay = c.overlay();
            ASSERT_NE (overlay, nullptr);

            // After a layout, and after the drawer brought itself to front.
            for (int step = 0; step < 2; ++step)
            {
                if (step == 0)
                    main.layoutPages();
                else
                    main.bringKeyboardToFront();

                EXPECT_GT (main.getIndexOfChildComponent (overlay), main.getIndexOfChildComponent (&drawer)) << step;

                if (c.coversTheStrip)
                    EXPECT_TRUE (coversOrContains (*overlay, main.getComponentAt (onTheStrip))) << step;
            }

            if (juce::String (c.what) == "about panel")
                EXPECT_NE (snapshotOf (window.editor()).getPixelAt (onTheStrip.x, onTheStrip.y),
                           withoutOverlay.getPixelAt (onTheStrip.x, onTheStrip.y));

            c.close();
            pumpMessages (20);
        }
    }
}

// The write dialog opened while the bank page was shown came up behind it, out
// of sight (the bank page stays in front of the pages). It opens in front of
// the bank page and of the MIDI setup page, also after a resize.
TEST_F (EditorSizes, WriteDialogNoLongerOpensBehindAnotherOverlay)
{
    EditorWindow window (*processor);
    auto& main = window.mainComp();

    struct Case
    {
        const char* what;
        std::function<void (bool)> show;
        std::function<juce::Component*()> overlay;
    };

    const Case cases[] =
    {
        { "bank page", [&] (bool show) { main.showOverlay (MainComp::bankPageOverlay, show, 0); },
                       [&] { return (juce::Component*) main.getBankPage(); } },
        { "MIDI setup page", [&] (bool show) { main.showMidiSetup (show); },
                             [&] { return (juce::Component*) main.getMidiSetup(); } },
    };

    for (const auto& c : cases)
    {
        c.show (true);
        main.qelbutClicked (EditorButtonId::write);
        pumpMessages (10);
        ASSERT_TRUE (main.writeDialogOpen);

        for (int width : { 1148, 600 })
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (width));
            resize (window, width);

            auto& dialog = *main.getWriteDialog();
            EXPECT_GT (main.getIndexOfChildComponent (&dialog), main.getIndexOfChildComponent (c.overlay()));

            auto* write = dialog.writeButton.get();
            auto* hit = main.getComponentAt (main.getLocalPoint (write, write->getLocalBounds().getCentre()));
            EXPECT_TRUE (hit == write || write->isParentOf (hit));
        }

        main.qelbutClicked (EditorButtonId::write);
        c.show (false);
        pumpMessages (10);
        resize (window, 1148);
    }
}

// At the two opening sizes every pixel layout keeps its own pixels (no
// transform); below them it is drawn smaller, and at the largest size it keeps
// its pixels again. The MIDI setup page's "OK" and "GLOBALS" stand at their
// pixels at the opening sizes.
TEST_F (EditorSizes, PixelLayoutsKeepTheirPixelsAtTheOpeningSizes)
{
    EditorWindow window (*processor);
    auto& main = window.mainComp();

    main.showOverlay (MainComp::bankPageOverlay, true, 0);
    main.showMidiSetup (true);
    main.showAboutPanel (true, 0);
    main.startTransfer (TransferMode::receiveBank, 0);
    pumpMessages (10);

    struct Case { int width; bool drawnSmaller; };
    const Case cases[] = { { 1148, false }, { 975, false }, { 1377, false }, { 700, true }, { 452, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        resize (window, c.width);

        for (auto* layout : { (juce::Component*) main.getBankPage(), (juce::Component*) main.getMidiSetup(),
                              (juce::Component*) main.getAboutPanel() })
            EXPECT_EQ (layout->isTransformed(), c.drawnSmaller) << typeid (*layout).name();

        EXPECT_FALSE (main.getProgressOverlay()->isTransformed());
        EXPECT_EQ (main.getAppBar()->isTransformed(), c.width < 560);

        if (! c.drawnSmaller)
        {
            auto& setup = *main.getMidiSetup();
            EXPECT_EQ (main.getLocalArea (&setup.getOkButton(), setup.getOkButton().getLocalBounds()),
                       juce::Rectangle<int> (690, 263, 74, 18));
            EXPECT_EQ (main.getLocalArea (&setup.getGlobalsButton(), setup.getGlobalsButton().getLocalBounds()),
                       juce::Rectangle<int> (690, 223, 74, 18));
        }
    }

    main.endTransfer();
    main.showAboutPanel (false, 0);
    main.showMidiSetup (false);
    main.showOverlay (MainComp::bankPageOverlay, false, 0);
    pumpMessages (10);
}
