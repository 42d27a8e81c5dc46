#include "editor/SetupTestSupport.h"
#include "editor/AppSetBarBut.h"
#include "editor/GlbCont.h"
#include "editor/LCD_Comp.h"
#include "editor/QelLabel.h"
#include "editor/SwitchLED.h"
#include "editor/RenameCnt.h"
#include "pages/QelCont.h"
#include <functional>

using namespace setup_test;

// The editor at the widths 452, 975, 1148 and 1377, in a real window: every
// button of every page, overlay and dialog lies inside the editor and takes a
// click there; and a press outside an overlay does what the overlay is for
// (closes it, or is blocked) without ever reaching a control of the page below.
namespace
{
    const int widths[] = { 452, 975, 1148, 1377 };

    int proportionalHeight (int width)
    {
        return (int) std::lround (width * 700.0 / 1148.0);
    }

    // The editor with the synthesizer nowhere (one input, one output), so a
    // connection check ends at once with its "NOT CONNECTED!" box.
    struct EditorAtWidths : ::testing::Test
    {
        SetupRig rig { 1, 1 };

        MainComp& main() const                       { return rig.main(); }
        RavlexAudioProcessorEditor& editor() const   { return rig.window->editor(); }

        void resize (int width)
        {
            editor().setSize (width, proportionalHeight (width));
            pumpPostedMessages();
        }

        // Opens the connection check and waits for its box.
        void openNotConnectedBox()
        {
            main().showMidiScan (true);
            auto* scan = main().getConnectionCheck();
            ASSERT_NE (scan, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return scan->isNotConnected(); }, 10000));
            pumpPostedMessages();
        }

        // An overlay, and what a press outside its frame does: close it, or
        // nothing. Presses inside the frame are its own; so is a drag of the
        // keyboard drawer's handle when the drawer lies in front of it.
        struct Overlay
        {
            juce::String what;
            std::function<void()> open;
            std::function<bool()> isOpen;
            bool closesOnPress;
            std::function<juce::Rectangle<float>()> frame;
            bool coversTheDrawer = true;
        };

        // At every width, each probe pressed outside each overlay: the overlay
        // closes or stays as it should, and no press reaches a switch of the
        // page below, the drawer or the top bar.
        void expectPressesOutsideStopAtThe (const std::vector<Overlay>& overlays);
    };

    //==============================================================================
    // What a user clicks: buttons, the clickable labels and displays, the
    // global settings controls. (The top bar's status text is not clickable;
    // a QelBut's inner TextButton is part of its QelBut; the
    // progress overlay's bar is drawn by two TextButtons that take no click.)
    bool isClickable (juce::Component& c, const MainComp& main)
    {
        if (&c == &main.getAppBar()->getStatusLabel())
            return false;

        // "PREF" lies above the top bar by design: never seen, never clicked.
        if (auto* button = dynamic_cast<QelBut*> (&c); button != nullptr && button->getId() == EditorButtonId::pref)
            return false;

        return dynamic_cast<QelBut*> (&c) != nullptr || dynamic_cast<AppSetBarBut*> (&c) != nullptr
            || dynamic_cast<SwitchLED*> (&c) != nullptr || dynamic_cast<juce::HyperlinkButton*> (&c) != nullptr
            || dynamic_cast<QelLabel*> (&c) != nullptr || dynamic_cast<LCD_Comp*> (&c) != nullptr
            || dynamic_cast<GlbCont*> (&c) != nullptr;
    }

    void collectClickable (juce::Component& parent, const MainComp& main, std::vector<juce::Component*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || child->getBounds().isEmpty())
                continue;

            if (isClickable (*child, main))
                found.push_back (child);
            else
                collectClickable (*child, main, found);
        }
    }

    juce::String describe (juce::Component& c)
    {
        juce::String text = typeid (c).name();

        if (auto* button = dynamic_cast<QelBut*> (&c))
            text << " \"" << button->getName() << "\" id " << button->getId();
        else if (auto* label = dynamic_cast<QelLabel*> (&c))
            text << " \"" << label->getText() << "\"";

        return text;
    }

    // Every clickable thing of roots that is showing lies inside the editor,
    // and a press at its centre reaches it (nothing lies over it).
    juce::StringArray outOfReach (RavlexAudioProcessorEditor& editor, MainComp& main,
                                  const std::vector<juce::Component*>& roots)
    {
        std::vector<juce::Component*> clickable;

        for (auto* root : roots)
            collectClickable (*root, main, clickable);

        juce::StringArray faults;
        const auto inside = editor.getLocalBounds().toFloat().expanded (0.01f);

        for (auto* c : clickable)
        {
            auto area = editor.getLocalArea (c, c->getLocalBounds().toFloat());

            // The menu button reaches beyond the top bar, which shows its 23 rows.
            if (dynamic_cast<AppSetBarBut*> (c) != nullptr)
                area = area.getIntersection (editor.getLocalArea (main.getAppBar(), main.getAppBar()->getLocalBounds().toFloat()));

            auto* hit = editor.getComponentAt (area.getCentre().toInt());

            if (! inside.contains (area))
                faults.add (describe (*c) + " lies at " + area.toString());
            else if (hit != c && ! c->isParentOf (hit))
                faults.add (describe (*c) + " is covered by " + (hit != nullptr ? describe (*hit) : juce::String ("nothing")));
        }

        if (clickable.empty())
            faults.add ("nothing clickable was found");

        return faults;
    }

    //==============================================================================
    // The page's switches used as probes: a press that reached one would
    // toggle its parameter. "Sequencer", "Sync Osc 2->1", "Keyboard" (osc 2),
    // "4 Pole", "Repeat Mode" and the LFO 4 "Sync" (beyond x 1148 at 1377 wide).
    const int probeSwitches[] = { 100, 12, 10, 24, 69, 60 };

    // Where a press toggles control, in the editor's pixels.
    juce::Point<int> togglePoint (RavlexAudioProcessorEditor& editor, QelCont& control)
    {
        const juce::Point<int> local = control.getStyle() == QelContStyle::smallSwitch
                                           ? juce::Point<int> ((int) (10.0f * control.getScale()), control.getHeight() / 2)
                                           : control.getLocalBounds().getCentre();
        return editor.getLocalPoint (&control, local);
    }

    struct Probe
    {
        juce::String what;
        juce::Point<int> at;
        bool drag = false;   // pressed there and dragged up, as the drawer's handle is
    };

    // The page's switches, the drawer's strip and the top bar's "MIDI" button.
    std::vector<Probe> probes (RavlexAudioProcessorEditor& editor, MainComp& main)
    {
        std::vector<Probe> list;

        for (int p : probeSwitches)
            list.push_back ({ "switch " + juce::String (p), togglePoint (editor, *main.getEditorPage()->controls[p]) });

        list.push_back ({ "drawer strip", { editor.getWidth() / 2, editor.getHeight() - 3 }, true });

        auto* midi = main.getAppBar()->findButton (EditorButtonId::midi);
        list.push_back ({ "top bar MIDI", editor.getLocalPoint (midi, midi->getLocalBounds().getCentre()) });
        return list;
    }

    std::vector<int> probedBytes (RavlexAudioProcessor& processor)
    {
        std::vector<int> bytes;

        for (int p : probeSwitches)
            bytes.push_back (processor.getHostPresetBank().getCurrentByte (p));

        return bytes;
    }
}

//==============================================================================
TEST_F (EditorAtWidths, ButtonsNoLongerOutOfReachAtSmallWidths)
{
    // Each page or overlay with what it shows on top: itself, and the top bar
    // when it does not cover it.
    struct Page
    {
        const char* what;
        std::function<void()> open, close;
        std::function<std::vector<juce::Component*>()> shown;
    };

    auto& m = main();
    auto* bar = m.getAppBar();

    const Page pages[] =
    {
        { "editor page", [] {}, [] {}, [&] { return std::vector<juce::Component*> { m.getEditorPage(), bar }; } },
        { "sequencer page", [&] { m.setPage (MainComp::sequencerPageCode); },
                            [&] { m.setPage (MainComp::editorPageCode); },
                            [&] { return std::vector<juce::Component*> { m.getSequencerPage(), m.getEditorPage(), bar }; } },
        { "sequencer page, one track", [&] { m.setPage (MainComp::sequencerPageCode);
                                             m.sequencerCommand (SeqPanelCommand::singleTrack, 2); },
                                       [&] { m.getSequencerPage()->showAllTracks();
                                             m.sequencerCommand (SeqPanelCommand::allTracks, 0);
                                             m.setPage (MainComp::editorPageCode); },
                                       [&] { return std::vector<juce::Component*> { m.getSequencerPage(), bar }; } },
        { "bank page", [&] { m.showOverlay (MainComp::bankPageOverlay, true, 0); },
                       [&] { m.showOverlay (MainComp::bankPageOverlay, false, 0); },
                       [&] { return std::vector<juce::Component*> { m.getBankPage(), bar }; } },
        { "write dialog", [&] { m.showWriteDialog (true); }, [&] { m.showWriteDialog (false); },
                          [&] { return std::vector<juce::Component*> { m.getWriteDialog(), bar }; } },
        { "write dialog's rename editor", [&] { m.showWriteDialog (true);
                                                auto& dialog = *m.getWriteDialog();
                                                dialog.display->clickZone = LcdClickZone::nameLine;
                                                dialog.changeListenerCallback (dialog.display.get()); },
                                          [&] { m.showWriteDialog (false); },
                                          [&] { return std::vector<juce::Component*> { m.getWriteDialog()->getRenameEditor() }; } },
        { "MIDI setup page", [&] { rig.openSetupPage(); }, [&] { m.showMidiSetup (false); },
                             [&] { return std::vector<juce::Component*> { m.getMidiSetup(), bar }; } },
        { "MIDI setup page with the global settings", [&] { rig.openSetupPage().toggleGlobalSettings(); },
                                                      [&] { m.showMidiSetup (false); },
                                                      [&] { return std::vector<juce::Component*> { m.getMidiSetup(), bar }; } },
        { "progress overlay", [&] { m.startTransfer (TransferMode::receiveBank, 1); }, [&] { m.endTransfer(); },
                              [&] { return std::vector<juce::Component*> { m.getProgressOverlay() }; } },
        { "connection check box", [&] { openNotConnectedBox(); }, [&] { m.showMidiScan (false); },
                                  [&] { return std::vector<juce::Component*> { m.getConnectionCheck(), bar }; } },
    };

    for (int width : widths)
    {
        resize (width);

        for (const auto& page : pages)
        {
            SCOPED_TRACE (juce::String (page.what) + " at " + juce::String (width));
            page.open();
            pumpMessages (20);

            EXPECT_EQ (outOfReach (editor(), m, page.shown()).joinIntoString ("\n"), "");

            page.close();
            pumpMessages (20);
        }

        // The about panel has no button: its pictures lie inside the editor.
        SCOPED_TRACE ("about panel at " + juce::String (width));
        m.showAboutPanel (true, 0);
        auto& about = *m.getAboutPanel();
        const auto pictures = about.panelArea.getUnion ({ about.panelArea.getX() + 34, about.panelArea.getY() + 300, 389, 162 });
        EXPECT_TRUE (editor().getLocalBounds().toFloat().expanded (0.01f)
                         .contains (editor().getLocalArea (&about, pictures.toFloat())));
        m.showAboutPanel (false, 0);
        pumpMessages (20);
    }
}

void EditorAtWidths::expectPressesOutsideStopAtThe (const std::vector<Overlay>& overlays)
{
    auto& m = main();
    auto& processor = *rig.processor;

    for (int width : widths)
    {
        resize (width);
        const auto drawerTop = m.getKeyboardDrawer()->getY();

        for (const auto& overlay : overlays)
        {
            int pressedOutside = 0;

            for (const auto& probe : probes (editor(), m))
            {
                SCOPED_TRACE (overlay.what + ", " + probe.what + " at " + juce::String (width));
                overlay.open();
                ASSERT_TRUE (overlay.isOpen());

                if (overlay.frame().contains (probe.at.toFloat()) || (probe.drag && ! overlay.coversTheDrawer))
                    continue;

                ++pressedOutside;
                const auto before = probedBytes (processor);

                if (probe.drag)
                    mouse::drag (editor(), probe.at, probe.at - juce::Point<int> (0, 120), 6);
                else
                    mouse::click (editor(), probe.at);

                // An overlay that closes on the press does so in answer to
                // its change message; all else happens in the press itself.
                if (overlay.closesOnPress)
                    EXPECT_TRUE (pumpUntil ([&] { return ! overlay.isOpen(); }));
                else
                    pumpPostedMessages();

                EXPECT_EQ (overlay.isOpen(), ! overlay.closesOnPress);
                EXPECT_EQ (probedBytes (processor), before);
                EXPECT_FALSE (m.midiSetupShown);
                EXPECT_EQ (m.getKeyboardDrawer()->getY(), drawerTop);
            }

            EXPECT_GT (pressedOutside, 0) << overlay.what << " at " << width;

            if (overlay.isOpen())
            {
                if (m.getProgressOverlay() != nullptr)  m.endTransfer();
                if (m.writeDialogOpen)                  m.showWriteDialog (false);
                if (m.getMagnifiedView()->isVisible())  m.closeSection();
                if (m.aboutShown)                       m.showAboutPanel (false, 0);
                pumpPostedMessages();
            }
        }
    }
}

// The about panel closes on a press outside, the progress overlay blocks
// it, the write dialog stays open; no press reaches a switch of the page
// below, the drawer, or the top bar.
TEST_F (EditorAtWidths, PressesOutsideAnOverlayNoLongerReachThePageBelow)
{
    auto& m = main();

    expectPressesOutsideStopAtThe ({
        { "about panel", [&] { if (! m.aboutShown) m.showAboutPanel (true, 0); },
          [&] { return m.getAboutPanel() != nullptr && m.aboutShown; }, true, [] { return juce::Rectangle<float>(); } },

        { "progress overlay", [&] { if (m.getProgressOverlay() == nullptr) m.startTransfer (TransferMode::receiveBank, 1); },
          [&] { return m.getProgressOverlay() != nullptr; }, false,
          [&] { auto* bar = m.getProgressOverlay();
                return editor().getLocalArea (bar, bar->getBox().withHeight (64).toFloat()); } },

        { "write dialog", [&] { if (! m.writeDialogOpen) m.showWriteDialog (true); },
          [&] { return m.writeDialogOpen && m.getWriteDialog() != nullptr; }, false,
          [&] { auto* dialog = m.getWriteDialog();
                return editor().getLocalArea (dialog, dialog->getPanel().toFloat()); }, false },
    });
}

// The magnified view of each section closes on a press outside its frame,
// which reaches nothing below it.
TEST_F (EditorAtWidths, PressesOutsideTheMagnifiedViewNoLongerReachThePageBelow)
{
    auto& m = main();
    std::vector<Overlay> sections;

    for (int section = 0; section < 10; ++section)
        sections.push_back ({ "magnified section " + juce::String (section),
                              [&m, section] { if (! m.getMagnifiedView()->isVisible()) m.openSection (100 + section); },
                              [&] { return m.getMagnifiedView()->isVisible(); }, true,
                              [&] { return editor().getLocalArea (m.getMagnifiedView(), m.getMagnifiedView()->getMagnifiedFrame()); } });

    expectPressesOutsideStopAtThe (sections);
}

// The connection check's box takes a press on it, over the page's switches
// too, and closes.
TEST_F (EditorAtWidths, PressesOnTheConnectionCheckNoLongerReachThePageBelow)
{
    auto& m = main();
    auto& processor = *rig.processor;

    for (int width : widths)
    {
        resize (width);
        openNotConnectedBox();
        auto* box = m.getConnectionCheck();
        ASSERT_NE (box, nullptr);
        const auto boxArea = editor().getLocalArea (box, box->getLocalBounds().toFloat());
        std::vector<juce::Point<int>> onTheBox;
        const auto onTheBoxItself = [&] (juce::Point<int> at)   // not on its "Host settings" link
        {
            return boxArea.reduced (2.0f).contains (at.toFloat()) && editor().getComponentAt (at) == box;
        };

        for (auto* control : m.getEditorPage()->controls)
            if (control->isVisible() && (control->getStyle() == QelContStyle::smallSwitch
                                          || control->getStyle() == QelContStyle::centredSwitch))
                if (const auto at = togglePoint (editor(), *control); onTheBoxItself (at))
                    onTheBox.push_back (at);

        EXPECT_FALSE (onTheBox.empty()) << "no switch of the page lies under the box at " << width;

        for (size_t i = 0; i < onTheBox.size(); ++i)
        {
            SCOPED_TRACE ("connection check, point " + juce::String ((int) i) + " at " + juce::String (width));

            if (m.getConnectionCheck() == nullptr)
                openNotConnectedBox();

            const auto before = processor.getHostPresetBank().getCurrentData();
            mouse::click (editor(), onTheBox[i]);

            EXPECT_TRUE (pumpUntil ([&] { return m.getConnectionCheck() == nullptr; }));
            EXPECT_EQ (processor.getHostPresetBank().getCurrentData(), before);
        }
    }
}

// The magnified view kept its 1.5 times magnified pixels in any editor: below
// about 975 wide most sections reached beyond the editor, and their controls
// there could not be reached. Now the frame keeps those pixels wherever they
// fit and the view is drawn smaller where they do not: every control and graph
// of every section lies inside the editor and takes a press.
TEST_F (EditorAtWidths, MagnifiedControlsNoLongerReachBeyondASmallEditor)
{
    auto& m = main();
    auto& view = *m.getMagnifiedView();

    for (int width : widths)
    {
        resize (width);
        const auto inside = editor().getLocalBounds().toFloat().expanded (0.01f);

        for (int section = 0; section < 10; ++section)
        {
            SCOPED_TRACE ("section " + juce::String (section) + " at " + juce::String (width));
            m.openSection (100 + section);
            pumpMessages (20);
            ASSERT_TRUE (view.isVisible());

            if (width >= 975)
                EXPECT_TRUE (view.getTransform().isIdentity());

            EXPECT_TRUE (inside.contains (editor().getLocalArea (&view, view.getMagnifiedFrame())));

            std::vector<juce::Component*> parts;

            for (int p : view.shownControls)
                parts.push_back (view.controls[p]);

            if (auto* graph = view.envelopes[section])
                parts.push_back (graph);

            EXPECT_FALSE (parts.empty());

            for (auto* part : parts)
            {
                const auto area = editor().getLocalArea (part, part->getLocalBounds().toFloat());
                auto* hit = editor().getComponentAt (area.getCentre().toInt());

                EXPECT_TRUE (inside.contains (area)) << describe (*part) << " lies at " << area.toString();
                EXPECT_TRUE (hit == part || part->isParentOf (hit)) << describe (*part) << " is covered";
            }

            m.closeSection();
            pumpMessages (10);
        }
    }
}
