#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/PageAreas.h"
#include "editor/EditorCodes.h"
#include "editor/GlbCont.h"
#include "editor/MainComp.h"
#include "editor/PageDesign.h"
#include "editor/QelLabel.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"
#include <cmath>
#include <optional>

using namespace testing_support;

// The editor at every size, in a real window: it asks for the page's
// proportions whatever changes its size, draws the page whole at any size a
// host keeps, its resize corner stays at its corner and can be grabbed, and its
// children keep one stacking order around the keyboard drawer.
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

    // A host's view of the editor, as JUCE's VST3 wrapper holds it in a host
    // that is not built on JUCE: the host gives the view sizes of its own (the
    // editor takes each), and every size the editor takes by itself is a
    // request to the host, answered a moment later with the size that
    // `answer` returns (none: the request is ignored).
    struct HostView : juce::Component
    {
        using Answer = std::function<std::optional<juce::Point<int>> (juce::Point<int> request)>;

        HostView (RavlexAudioProcessorEditor& editorToHold, Answer answerToUse)
            : editor (editorToHold), answer (std::move (answerToUse))
        {
            setOpaque (true);
            addAndMakeVisible (editor);
            give ({ editor.getWidth(), editor.getHeight() });
            addToDesktop (0);
            setVisible (true);
        }

        ~HostView() override
        {
            removeChildComponent (&editor);
            removeFromDesktop();
        }

        void give (juce::Point<int> size)
        {
            const juce::ScopedValueSetter<bool> giving (givingSize, true);
            setBounds (0, 0, size.x, size.y);
            editor.setBounds (0, 0, size.x, size.y);
        }

        void childBoundsChanged (juce::Component* child) override
        {
            if (givingSize || child != &editor)
                return;

            ++requests;

            if (const auto size = answer ({ editor.getWidth(), editor.getHeight() }))
                juce::MessageManager::callAsync ([safe = SafePointer<HostView> (this), s = *size]
                {
                    if (safe != nullptr)
                        safe->give (s);
                });
        }

        void paint (juce::Graphics& g) override   { g.fillAll (juce::Colours::black); }

        RavlexAudioProcessorEditor& editor;
        Answer answer;
        int requests = 0;
        bool givingSize = false;
    };

    // The processor's editor, as the host creates it.
    std::unique_ptr<RavlexAudioProcessorEditor> hostedEditor (RavlexAudioProcessor& processor)
    {
        parkSystemPointer();
        return std::unique_ptr<RavlexAudioProcessorEditor> (dynamic_cast<RavlexAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    // The page's proportions, 1148:700: its height is its width's, rounded either way.
    bool proportional (juce::Rectangle<int> r)
    {
        return std::abs ((double) r.getHeight() - r.getWidth() * 700.0 / 1148.0) < 1.0;
    }

    // The editor's layout for the part of it that is shown: the page at the
    // largest area of its proportions (as worked out by hand, support/PageAreas.h),
    // the closed drawer's handle ending at the page's bottom with nothing of
    // the drawer below it, the resize corner at the shown part's corner. Empty
    // when all holds.
    std::string layoutFaults (RavlexAudioProcessorEditor& editor)
    {
        juce::String faults;
        auto& main = editor.getMainComp();
        auto& drawer = *main.getKeyboardDrawer();
        const auto shown = editor.getShownArea();
        const auto page = main.getBounds();

        faults << pageAreaFaults (page - shown.getPosition(), shown.getWidth(), shown.getHeight());

        if (! proportional (page) && page.getWidth() > 1 && page.getHeight() > 1)
            faults << "page " << page.toString() << " off the proportions; ";

        if (drawer.getY() + drawer.getHandlePixels() != main.getHeight())
            faults << "drawer at " << drawer.getY() << " with a " << drawer.getHandlePixels() << " pixel handle; ";

        if (drawer.getY() + drawer.piano->getY() < main.getHeight())
            faults << "keys from " << drawer.getY() + drawer.piano->getY() << " in a page " << main.getHeight() << " high; ";

        const juce::Rectangle<int> corner (shown.getRight() - 16, shown.getBottom() - 16, 16, 16);

        if (editor.getCorner().getBounds() != corner)
            faults << "corner at " << editor.getCorner().getBounds().toString() << "; ";

        return faults.toStdString();
    }

    // Every pixel of the host's view outside the page is black, but the corner's square.
    int pixelsBesideThePage (const juce::Image& image, juce::Rectangle<int> page, juce::Rectangle<int> corner)
    {
        int found = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! page.contains (x, y) && ! corner.contains (x, y) && image.getPixelAt (x, y).getBrightness() > 0.03f)
                    ++found;

        return found;
    }

    bool coversOrContains (juce::Component& overlay, juce::Component* hit)
    {
        return hit == &overlay || overlay.isParentOf (hit);
    }
}

//==============================================================================
// Sizes of any shape set on the editor end at the page's proportions nearest
// to them, within the limits (a wide, short size keeps its height, a tall,
// narrow one its width), with the page filling the editor.
TEST_F (EditorSizes, SizesOffThePagesProportionsNoLongerCutOffTheDrawerOrLeaveABlackBand)
{
    struct Case { const char* what; int w, h; int expectedW, expectedH; };
    const Case cases[] =
    {
        { "wide and short",           1377,  500,  820, 500 },
        { "wider and shorter",        1200,  500,  820, 500 },
        { "tall and narrow",           600, 1000,  600, 366 },
        { "narrower and taller",       800,  766,  800, 488 },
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
        EXPECT_EQ (layoutFaults (editor), "");
        EXPECT_FLOAT_EQ (processor->guiScale.load(), (float) c.expectedW / 1148.0f);
    }
}

// The editor in a host's view whose size the host keeps (it ignores the
// editor's requests): at each size, from 1 x 1 up, the page is drawn at the
// largest area of its proportions that fits the shown part of the editor, the
// rest black; the closed drawer shows only its handle, at the page's bottom;
// the corner lies at the shown part's corner. A page as wide as a host's
// wide window was cut off at the bottom, and a tall window showed the
// drawer's keys and wheels below the page.
TEST_F (EditorSizes, PageNoLongerCutOffOrUnderlaidByTheDrawerAtSizesTheHostKeeps)
{
    auto editor = hostedEditor (*processor);
    ASSERT_NE (editor, nullptr);
    HostView host (*editor, [] (juce::Point<int>) { return std::optional<juce::Point<int>>(); });
    pumpMessages (20);

    // The sizes Ardour's window kept in hand tests, a window not laid out
    // yet and two extreme shapes: the pictures are checked pixel by pixel.
    struct Imposed { int w, h; const char* snapshot; };
    const Imposed imposed[] =
    {
        { 1298, 740, "size-host-kept-1298x740" }, { 1155, 743, nullptr }, { 1255, 803, nullptr },
        { 1195, 833, "size-host-kept-1195x833" }, { 1, 1, nullptr }, { 2000, 300, nullptr }, { 300, 2000, nullptr },
    };

    for (const auto& size : imposed)
    {
        SCOPED_TRACE (juce::String (size.w) + " x " + juce::String (size.h));
        host.give ({ size.w, size.h });
        pumpMessages (30);

        EXPECT_EQ (layoutFaults (*editor), "");

        const auto picture = snapshotOf (host);
        const auto page = editor->getMainComp().getBounds();
        EXPECT_EQ (pixelsBesideThePage (picture, page, editor->getCorner().getBounds()), 0);

        if (page.getWidth() > 100)
            EXPECT_TRUE (hasDetail (picture, page.withTrimmedTop (page.getHeight() - 3)));   // the drawer's handle

        if (size.snapshot != nullptr)
            saveSnapshot (picture, size.snapshot);
    }

    // Every size between: the same layout.
    for (int w = 1; w <= 1500; w += 61)
        for (int h = 1; h <= 1000; h += 43)
        {
            host.give ({ w, h });
            EXPECT_EQ (layoutFaults (*editor), "") << w << " x " << h;
        }
}

// Hosts that answer every request with another size off the page's
// proportions: the editor asks a few times in a row and then keeps the
// host's size. One that alternated 1000 x 700 and 1000 x 701 was asked again
// at every answer; one that took 2 pixels off every answer walked the editor
// down to its smallest size.
TEST_F (EditorSizes, HostsAnsweringEveryRequestWithAnotherWrongSizeNoLongerGetRequestsForever)
{
    struct Case
    {
        const char* what;
        std::function<juce::Point<int> (int round)> answer;
    };

    const Case cases[] =
    {
        { "1000 x 700 and 1000 x 701 in turn", [] (int round) { return juce::Point<int> (1000, round % 2 == 0 ? 701 : 700); } },
        { "2 pixels less every time",          [] (int round) { return juce::Point<int> (1000 - 2 * round, 700 - 2 * round); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto editor = hostedEditor (*processor);
        ASSERT_NE (editor, nullptr);

        int answers = 0;
        HostView host (*editor, [&] (juce::Point<int>) -> std::optional<juce::Point<int>>
        {
            if (answers >= 20)
                return {};

            return c.answer (++answers);
        });

        pumpMessages (20);
        host.requests = 0;
        host.give (c.answer (0));

        // Twenty rounds at most: the exchange ends when the editor stops asking.
        int lastRequests = -1;

        while (lastRequests != host.requests && answers < 20)
        {
            lastRequests = host.requests;
            pumpMessages (100);
        }

        EXPECT_LE (host.requests, RavlexAudioProcessorEditor::maxCorrectionsInARow);
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), c.answer (answers));
        EXPECT_GE (editor->getWidth(), 1000 - 2 * RavlexAudioProcessorEditor::maxCorrectionsInARow);
        EXPECT_EQ (layoutFaults (*editor), "");

        // A size the host gives afresh is asked about again.
        host.requests = 0;
        host.answer = [] (juce::Point<int> request) { return std::optional<juce::Point<int>> (request); };
        host.give ({ 1300, 900 });
        pumpUntil ([&] { return editor->getWidth() == 1300 && editor->getHeight() == 793; }, 2000);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1300, 793));
        EXPECT_EQ (host.requests, 1);
    }
}

// The closed drawer's handle ends at the page's bottom at every size: the top
// edge of its keys, a dashed light and dark line along the bottom at every
// size but 1148 x 700, no longer shows.
TEST_F (EditorSizes, ClosedDrawerNoLongerShowsTheTopOfItsKeys)
{
    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& drawer = *window.mainComp().getKeyboardDrawer();

    // The layout follows each size at once; the window is painted at the sizes below.
    for (int width = 452; width <= 1377; width += 5)
    {
        editor.setSize (width, proportionalHeight (width));
        EXPECT_EQ (layoutFaults (editor), "") << width;
    }

    // In the picture: the handle's last row, not the keys' white.
    for (int width : { 452, 600, 975, 1148, 1377 })
    {
        SCOPED_TRACE (width);
        resize (window, width);
        const auto picture = snapshotOf (editor);
        const int bottom = editor.getHeight() - 1;
        int white = 0;

        for (int x = drawer.piano->getX(); x < drawer.piano->getRight(); ++x)
            white += picture.getPixelAt (x, bottom).getBrightness() > 0.85f ? 1 : 0;

        EXPECT_EQ (white, 0);
    }
}

// Real drags of the corner: the editor follows the pointer's wider side,
// keeps the page's proportions and stops at the limits.
TEST_F (EditorSizes, CornerDragsToWideShortAndTallNarrowShapesEndAtThePagesProportions)
{
    struct Case { const char* what; int w, h; int expectedW, expectedH; };
    const Case cases[] =
    {
        { "wide and short",   1350,  420, 1350, 823 },
        { "tall and narrow",   620,  820, 1345, 820 },
        { "small and flat",    700,  200,  700, 427 },
        { "half the page",     574,  350,  574, 350 },
        { "below the limits",  300,  250,  453, 276 },   // the smallest height's width, 452.6, rounds up
        { "far below them",    100,   40,  453, 276 },
        { "beyond them",      1700, 1070, 1377, 840 },
        { "tall beyond them",  800, 1070, 1377, 840 },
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
        EXPECT_EQ (layoutFaults (editor), "");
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

        // From the square's top left pixel: smaller, or larger at the smallest size.
        const int target = width > 452 ? width - 120 : width + 120;
        dragCornerTo (window, square.getTopLeft(), target, proportionalHeight (target));

        EXPECT_NEAR (editor.getWidth(), target, 1);
        EXPECT_TRUE (atPageProportions (editor));
    }
}

// The about panel and the progress overlay cover the editor, but not the corner:
// the editor resizes under them and they follow.
TEST_F (EditorSizes, ResizeCornerStaysUsableUnderTheCoveringOverlays)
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

// One stacking rule for the main component's children, whatever happened
// last: the keyboard drawer in front of the pages, the bank page, the MIDI
// setup page and the write dialog (each in front of the one before); the
// magnified view, the connection check, the progress overlay and the about
// panel in front of the drawer, in that order. Checked after every opening,
// closing, drag of the drawer and resize; the overlays over the whole page
// take a press on the drawer's strip. (The drawer ended behind the write
// dialog once it was used, lay behind the MIDI setup page, and closing the
// write dialog or a layout changed the order.)
namespace
{
    std::string stackingFaults (MainComp& main)
    {
        std::vector<std::pair<juce::String, juce::Component*>> rule;
        auto* drawer = main.getKeyboardDrawer();

        if (main.bankPageShown)
            rule.push_back ({ "bank page", main.getBankPage() });

        rule.push_back ({ "MIDI setup page", main.getMidiSetup() });
        rule.push_back ({ "write dialog", main.getWriteDialog() });
        rule.push_back ({ "drawer", drawer });

        if (main.getMagnifiedView()->isVisible())
            rule.push_back ({ "magnified view", main.getMagnifiedView() });

        rule.push_back ({ "connection check", main.getConnectionCheck() });
        rule.push_back ({ "progress overlay", main.getProgressOverlay() });
        rule.push_back ({ "about panel", main.getAboutPanel() });

        juce::String faults;
        int lastIndex = -1;
        juce::String last = "the pages";

        for (auto* page : { (juce::Component*) main.getEditorPage(), (juce::Component*) main.getSequencerPage(),
                            (juce::Component*) main.getAppBar() })
            lastIndex = juce::jmax (lastIndex, main.getIndexOfChildComponent (page));

        for (const auto& [name, child] : rule)
        {
            if (child == nullptr)
                continue;

            const int index = main.getIndexOfChildComponent (child);

            if (index <= lastIndex)
                faults << name << " behind " << last << "; ";

            lastIndex = juce::jmax (lastIndex, index);
            last = name;
        }

        // What covers the whole page takes a press on the drawer's strip.
        juce::Component* cover = nullptr;

        for (auto* c : { (juce::Component*) (main.getMagnifiedView()->isVisible() ? main.getMagnifiedView() : nullptr),
                         (juce::Component*) main.getProgressOverlay(), (juce::Component*) main.getAboutPanel() })
            if (c != nullptr)
                cover = c;

        const juce::Point<int> onTheStrip (main.getWidth() / 3, drawer->getY() + drawer->getHandlePixels() / 2);

        if (cover != nullptr && ! coversOrContains (*cover, main.getComponentAt (onTheStrip)))
            faults << "a press on the strip misses what covers the page; ";

        return faults.toStdString();
    }

    // Drags the keyboard drawer by its handle, as a user does, so that its top ends at top.
    void dragDrawer (MainComp& main, int top)
    {
        auto& drawer = *main.getKeyboardDrawer();
        const juce::Point<int> grab (main.getWidth() / 3, drawer.getY() + drawer.getHandlePixels() / 2);
        mouse::drag (main, grab, grab + juce::Point<int> (0, top - drawer.getY()), 6);
        pumpMessages (20);
    }
}

TEST_F (EditorSizes, StackingOrderNoLongerDependsOnWhatHappenedLast)
{
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    auto& drawer = *main.getKeyboardDrawer();
    const auto openTop = [&] { return (int) (528.0f * drawer.getScale()); };

    juce::Colour stripBefore;
    const auto stripPixel = [&]
    {
        const auto picture = snapshotOf (window.editor());
        return picture.getPixelAt (main.getWidth() / 2, main.getHeight() - 3);
    };

    struct Step { const char* what; std::function<void()> act; std::function<bool()> check; };
    const Step steps[] =
    {
        { "the bank page opens", [&] { main.showOverlay (MainComp::bankPageOverlay, true, 0); }, [&] { return main.bankPageShown; } },
        { "the drawer is dragged open", [&] { dragDrawer (main, openTop()); }, [&] { return drawer.getY() == openTop(); } },
        { "and closed", [&] { dragDrawer (main, drawer.getClosedTop()); }, [&] { return drawer.getY() == drawer.getClosedTop(); } },
        { "the MIDI setup page opens", [&] { main.qelbutClicked (EditorButtonId::midi); }, [&] { return main.midiSetupShown; } },
        { "the drawer is dragged open over it", [&] { dragDrawer (main, openTop()); }, [&] { return drawer.getY() == openTop(); } },
        { "the write dialog opens", [&] { main.qelbutClicked (EditorButtonId::write); }, [&] { return main.writeDialogOpen; } },
        { "the drawer is dragged open over it", [&] { dragDrawer (main, openTop()); }, [&] { return drawer.getY() == openTop(); } },
        { "the editor is resized", [&] { resize (window, 975); }, [&] { return drawer.getY() == drawer.getClosedTop(); } },
        { "the drawer is dragged open again", [&] { dragDrawer (main, openTop()); }, [&] { return drawer.getY() == openTop(); } },
        { "the write dialog closes", [&] { main.qelbutClicked (EditorButtonId::write); }, [&] { return ! main.writeDialogOpen; } },
        { "the drawer is dragged closed", [&] { dragDrawer (main, drawer.getClosedTop()); }, [&] { return drawer.getY() == drawer.getClosedTop(); } },
        { "a magnified section opens", [&] { main.openSection (103); }, [&] { return main.getMagnifiedView()->isVisible(); } },
        { "the editor is resized", [&] { resize (window, 1148); }, [] { return true; } },
        { "the magnified section closes", [&] { main.closeSection(); }, [&] { return ! main.getMagnifiedView()->isVisible(); } },
        { "the connection check opens", [&] { main.showMidiScan (true); }, [&] { return main.getConnectionCheck() != nullptr; } },
        { "the drawer is dragged open", [&] { dragDrawer (main, openTop()); }, [&] { return drawer.getY() == openTop(); } },
        { "a bank transfer starts", [&] { main.startTransfer (TransferMode::receiveBank, 0); }, [&] { return main.getProgressOverlay() != nullptr; } },
        { "the about panel opens", [&] { stripBefore = stripPixel(); main.showAboutPanel (true, 0); },
          [&] { return main.aboutShown && stripPixel() != stripBefore; } },   // it darkens the strip too
        { "the pages are laid out", [&] { main.layoutPages(); }, [] { return true; } },
        { "the drawer asks to be in front", [&] { main.bringKeyboardToFront(); }, [] { return true; } },
        { "the about panel closes", [&] { main.showAboutPanel (false, 0); }, [&] { return ! main.aboutShown; } },
        { "the transfer ends", [&] { main.endTransfer(); }, [&] { return main.getProgressOverlay() == nullptr; } },
        { "the connection check closes", [&] { main.showMidiScan (false); }, [&] { return main.getConnectionCheck() == nullptr; } },
        { "the drawer is dragged open", [&] { dragDrawer (main, openTop()); }, [&] { return drawer.getY() == openTop(); } },
        { "the MIDI setup page closes", [&] { main.qelbutClicked (EditorButtonId::midi); }, [&] { return ! main.midiSetupShown; } },
        { "the bank page closes", [&] { main.showOverlay (MainComp::bankPageOverlay, false, 0); }, [&] { return ! main.bankPageShown; } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.act();
        pumpMessages (20);

        EXPECT_TRUE (step.check());
        EXPECT_EQ (stackingFaults (main), "");
    }
}

// The keyboard drawer lies in front of the MIDI setup page (so it can be
// opened there, to play a note through the chosen output), and its closed
// strip covers none of the page's controls at any height from 276 to 840,
// with the global settings panel closed or open: its buttons, labels, port
// fields and the panel's controls all lie above the strip.
TEST_F (EditorSizes, DrawerStripNoLongerCoversAControlOfTheMidiSetupPage)
{
    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& main = window.mainComp();
    auto& drawer = *main.getKeyboardDrawer();
    main.showMidiSetup (true);

    const auto controlsOf = [] (juce::Component& root)
    {
        std::vector<juce::Component*> found;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (! child->isVisible())
                    continue;

                if (dynamic_cast<QelBut*> (child) != nullptr || dynamic_cast<QelLabel*> (child) != nullptr
                     || dynamic_cast<GlbCont*> (child) != nullptr)
                    found.push_back (child);
                else
                    collect (*child);
            }
        };

        collect (root);
        return found;
    };

    for (int height = 276; height <= 840; height += 4)
    {
        editor.setSize (juce::roundToInt (height * 1148.0 / 700.0), height);   // laid out at once

        for (bool panelOpen : { false, true })
        {
            SCOPED_TRACE (juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())
                          + (panelOpen ? " with the global panel" : ""));
            auto& setup = *main.getMidiSetup();

            if ((setup.getGlobalPanel() != nullptr) != panelOpen)
                setup.toggleGlobalSettings();

            ASSERT_EQ (setup.getGlobalPanel() != nullptr, panelOpen);
            EXPECT_GT (main.getIndexOfChildComponent (&drawer), main.getIndexOfChildComponent (&setup));

            auto areas = std::vector<juce::Rectangle<float>> { main.getLocalArea (&setup, juce::Rectangle<float> (60, 80, 290, 24)),
                                                              main.getLocalArea (&setup, juce::Rectangle<float> (60, 130, 290, 24)) };

            for (auto* control : controlsOf (setup))
                areas.push_back (main.getLocalArea (control, control->getLocalBounds().toFloat()));

            for (const auto& area : areas)
                EXPECT_LE (area.getBottom(), (float) drawer.getY() + 0.01f) << area.toString();
        }
    }

    main.showMidiSetup (false);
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
        EXPECT_EQ (main.getAppBar()->isTransformed(), c.width < AppBar::neededWidth());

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

//==============================================================================
// The top bar keeps its pixels; in an editor too narrow for them it used to be
// drawn smaller only as far as its buttons and the channel label needed: at
// 600 wide the status read "OFF-LI", cut off by the editor's edge, at 452 it
// was gone and the channel label's box touched the edge. At every width from
// 452 the channel label and the whole status text now lie inside the editor,
// read from its picture: the label's box with bar colour after it, the status
// text's white ink as wide as the text drawn alone at the bar's scale, ending
// before the editor's edge. At 975 and wider the bar is as designed, every
// child at its pixels.
namespace
{
    bool isBarColour (juce::Colour c)
    {
        return std::abs ((int) c.getRed() - 0xd6) <= 16 && std::abs ((int) c.getGreen() - 0x90) <= 16 && c.getBlue() <= 24;
    }

    // The core of white text: lighter than the label's grey border, and grey.
    bool isWhiteInk (juce::Colour c)
    {
        return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) >= 170;
    }

    juce::Rectangle<int> inkIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Rectangle<int> ink;
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isWhiteInk (image.getPixelAt (x, y)))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        return ink;
    }

    // The width of text's white ink drawn alone, as the status label draws
    // it, at `scale` times its size.
    int inkWidthAlone (const juce::String& text, float scale)
    {
        juce::Image image (juce::Image::RGB, 400, 40, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (AppBar::barColour));
            g.addTransform (juce::AffineTransform::scale (scale).translated (4.0f, 4.0f));
            g.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
            g.setColour (juce::Colours::white);
            g.drawText (text, 0, 0, 300, 15, juce::Justification::left, false);
        }

        return inkIn (image, image.getBounds()).getWidth();
    }
}

TEST_F (EditorSizes, TopBarNoLongerCutsOffTheStatusOrTheChannelLabel)
{
    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& bar = *window.mainComp().getAppBar();
    auto& channel = bar.getChannelLabel();
    auto& status = bar.getStatusLabel();

    for (const char* text : { StatusText::online, StatusText::offline })
        for (int width : { 452, 600, 975, 1148, 1377 })
        {
            SCOPED_TRACE (juce::String (text) + " at " + juce::String (width));
            status.setText (text);
            resize (window, width);
            ASSERT_EQ (editor.getWidth(), width);

            const auto picture = snapshotOf (editor);
            const auto box = editor.getLocalArea (&channel, channel.getLocalBounds().toFloat());
            const int boxRight = (int) std::ceil (box.getRight());
            const int middle = (int) box.getCentreY();

            // The channel label's box, its text inside it, and bar colour after it.
            EXPECT_LT (boxRight, width);
            EXPECT_FALSE (inkIn (picture, box.toNearestInt()).isEmpty());
            int barAfterBox = 0;

            for (int x = boxRight; x < juce::jmin (width, boxRight + 6); ++x)
                barAfterBox += isBarColour (picture.getPixelAt (x, middle)) ? 1 : 0;

            EXPECT_GE (barAfterBox, 1);

            // The status text right of it: whole, and inside the editor.
            const auto ink = inkIn (picture, { boxRight, 0, width - boxRight, PageDesign::topBarHeight });
            const float scale = editor.getLocalArea (&status, status.getLocalBounds().toFloat()).getHeight()
                                / (float) status.getHeight();
            const int whole = inkWidthAlone (text, scale);

            EXPECT_FALSE (ink.isEmpty());
            EXPECT_NEAR (ink.getWidth(), whole, 3) << "ink " << ink.toString().toStdString();
            EXPECT_LT (ink.getRight(), width - 1);
            EXPECT_GE (ink.getHeight(), 5);

            // At 975 and wider: as designed.
            if (width >= 975)
            {
                EXPECT_FALSE (bar.isTransformed());
                EXPECT_EQ (channel.getBounds(), juce::Rectangle<int> (493, 3, 62, 15));
                EXPECT_EQ (status.getBounds(), juce::Rectangle<int> (564, 2, 300, 15));
                EXPECT_EQ (bar.findButton (EditorButtonId::midi)->getBounds(), juce::Rectangle<int> (58, 2, 50, 18));
                EXPECT_EQ (bar.findButton (EditorButtonId::write)->getBounds(), juce::Rectangle<int> (376, 2, 50, 18));
            }

            if (text == StatusText::online)
                saveSnapshot (picture.getClippedImage ({ 0, 0, width, PageDesign::topBarHeight }), "topbar-" + juce::String (width));
        }
}
