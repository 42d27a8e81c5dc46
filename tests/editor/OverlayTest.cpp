#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/AboutPanel.h"
#include "editor/MainComp.h"
#include "editor/ProgBar.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;

namespace
{
    // What a press at the centre of target reaches in the main component.
    juce::Component* pressedAt (MainComp& main, juce::Component& target)
    {
        return main.getComponentAt (main.getLocalPoint (&target, target.getLocalBounds().getCentre()));
    }
}

TEST (ProgBar, BoxLiesInTheMiddleOfTheEditor)
{
    struct Case { int w, h; juce::Point<int> box; };
    const Case cases[] = { { 1148, 700, { 374, 330 } }, { 975, 595, { 287, 277 } }, { 452, 150, { 26, 55 } } };

    for (const auto& c : cases)
    {
        ProgBar bar (c.w, c.h);
        const int x = c.box.x, y = c.box.y;

        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (bar.getBox(), juce::Rectangle<int> (x, y, 400, 40));
        EXPECT_EQ (bar.getBar().getBounds(), juce::Rectangle<int> (x, y, 384, 24));
        EXPECT_EQ (bar.getProgress().getBounds(), juce::Rectangle<int> (x, y, 0, 24));
        EXPECT_EQ (bar.getLabel().getBounds(), juce::Rectangle<int> (x, y + 40, 88, 24));
        EXPECT_EQ (bar.getCancelButton().getBounds(), juce::Rectangle<int> (x + 319, y + 40, 60, 24));
        EXPECT_EQ (bar.getCancelButton().getId(), 999);
        EXPECT_EQ (bar.getCancelButton().getStyle(), QelButStyle::dialogButton);
        EXPECT_EQ (bar.getLabel().getText(), "-");
        EXPECT_EQ (bar.getValue(), 0);
    }
}

TEST (ProgBar, SetValueClampsAndGrowsThreePixelsAStep)
{
    struct Case { int value; const char* text; int shown, width; };
    const Case cases[] = { { 16, "B:17", 16, 48 }, { 127, "A:128", 127, 381 }, { 200, "C:201", 127, 381 },
                           { -5, "A:-4", 0, 0 }, { 0, "A:1", 0, 0 } };

    ProgBar bar (1148, 700);

    for (const auto& c : cases)
    {
        bar.setValue (c.value, c.text);
        EXPECT_EQ (bar.getValue(), c.shown) << c.value;
        EXPECT_EQ (bar.getProgress().getBounds(), juce::Rectangle<int> (374, 330, c.width, 24)) << c.value;
        EXPECT_EQ (bar.getLabel().getText(), c.text);
        EXPECT_EQ (bar.getText(), c.text);
    }
}

TEST (AboutPanel, ClosesOnlyThroughItsChangeMessage)
{
    AboutPanel panel (0);
    EXPECT_FALSE (panel.isAutoClosing());
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_EQ (panel.panelArea, juce::Rectangle<int> (344, 100, 460, 260));
    EXPECT_EQ (AboutPanel::versionText(), "Version: 3.0.0 - Dec 18, 2023");

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    panel.addChangeListener (&counter);
    panel.startAutoClose (30);
    EXPECT_TRUE (panel.isAutoClosing());

    ASSERT_TRUE (pumpUntil ([&] { return counter.count == 1; }, 2000));
    EXPECT_FALSE (panel.isAutoClosing());
    EXPECT_FALSE (panel.isTimerRunning());

    pumpMessages (80);
    EXPECT_EQ (counter.count, 1);

    panel.startAutoClose (5000);
    panel.close();
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_FALSE (panel.isVisible());
    panel.removeChangeListener (&counter);
}

// The about panel of a processor's first editor closes itself after two
// seconds; meanwhile it covers the editor and holds every click. The editor
// is looked at before its window runs a message: a loaded machine can spend
// the two seconds in showing it.
TEST (AboutPanelInEditor, FirstEditorShowsItForTwoSeconds)
{
    TestProcessor processor;
    const auto opened = juce::Time::getMillisecondCounter();
    juce::Component* fileButton = nullptr;

    EditorWindow window (*processor, [&] (MainComp& main)
    {
        ASSERT_NE (main.getAboutPanel(), nullptr);
        EXPECT_TRUE (main.aboutShown);
        EXPECT_TRUE (main.getAboutPanel()->holdsKeyboard());
        EXPECT_TRUE (main.getAboutPanel()->isAlwaysOnTop());
        EXPECT_TRUE (main.getAboutPanel()->isAutoClosing());
        EXPECT_EQ (main.getAboutPanel()->getBounds(), juce::Rectangle<int> (0, 0, 1148, 700));
        EXPECT_TRUE (processor->getState().editorShownOnce.load());

        fileButton = main.getAppBar()->findButton (EditorButtonId::file)->getInnerButton();
        EXPECT_EQ (pressedAt (main, *fileButton), main.getAboutPanel());
    });
    auto& main = window.mainComp();
    ASSERT_NE (fileButton, nullptr);

    // On screen, for as long as it is there, it holds the clicks.
    bool clickableUnderThePanel = false;
    ASSERT_TRUE (pumpUntil ([&]
    {
        if (main.aboutShown && pressedAt (main, *fileButton) != main.getAboutPanel())
            clickableUnderThePanel = true;

        return ! main.aboutShown;
    }, 6000));
    const auto elapsed = juce::Time::getMillisecondCounter() - opened;
    EXPECT_GE (elapsed, 1950u);
    EXPECT_FALSE (clickableUnderThePanel);

    EXPECT_EQ (main.getAboutPanel(), nullptr);
    EXPECT_EQ (pressedAt (main, *fileButton), fileButton);
    pumpMessages (20);
    EXPECT_EQ (main.getNumOverlaysAwaitingDeletion(), 0);
}

// The about panel and the progress overlay held JUCE's modal state while
// they showed, and JUCE's VST2 wrapper puts off deleting an editor that its
// host closes while any component of the module is modal, to a moment when
// that crashes the host. Now nothing is modal while they show, and they still
// cover the editor: a press anywhere on it lands on them, a key is theirs,
// and once they close the computer-keyboard strip has the keys again, with
// no click.
TEST (CoveringOverlays, NoLongerHoldTheModuleModalButStillTakeTheClicksAndKeys)
{
    struct Row
    {
        const char* what;
        std::function<juce::Component* (MainComp&)> open;
        std::function<void (MainComp&)> close;
    };

    const Row rows[] =
    {
        { "about panel", [] (MainComp& m) -> juce::Component* { m.showAboutPanel (true, 0); return m.getAboutPanel(); },
                         [] (MainComp& m) { mouse::click (m, { 600, 600 }); } },   // a click anywhere closes it
        { "progress overlay", [] (MainComp& m) -> juce::Component* { m.startTransfer (TransferMode::receiveBank, 0);
                                                                     return m.getProgressOverlay(); },
                              [] (MainComp& m) { auto& cancel = m.getProgressOverlay()->getCancelButton();
                                                 mouse::click (cancel, cancel.getLocalBounds().getCentre()); } },
    };

    TestProcessor processor;
    processor->getState().selectOutputPort (1);
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    main.showAboutPanel (false, 0);

    auto& strip = *main.getKeyboardDrawer()->computerKeys;
    auto* fileButton = main.getAppBar()->findButton (EditorButtonId::file)->getInnerButton();
    const auto notesPlayed = [&]
    {
        const auto sent = processor.midiLog->copy();
        return std::count_if (sent.begin(), sent.end(), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::Component::SafePointer<juce::Component> overlay (row.open (main));
        ASSERT_NE (overlay, nullptr);

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return overlay->hasKeyboardFocus (true); }));
        EXPECT_EQ (pressedAt (main, *fileButton), overlay.getComponent());

        const auto played = notesPlayed();
        window.editor().getPeer()->handleKeyPress (juce::KeyPress ('z'));
        EXPECT_EQ (notesPlayed(), played);

        row.close (main);
        ASSERT_TRUE (pumpUntil ([&] { return overlay == nullptr; }));
        EXPECT_TRUE (pumpUntil ([&] { return strip.hasKeyboardFocus (false); }));
        EXPECT_EQ (pressedAt (main, *fileButton), fileButton);
    }
}

TEST (AboutPanelInEditor, OpenedWithoutTimeItStaysUntilAClickAnywhere)
{
    TestProcessor processor;
    EditorWindow window (*processor);
    auto& main = window.mainComp();

    main.showAboutPanel (false, 0);
    main.showAboutPanel (true, 0);
    EXPECT_FALSE (main.getAboutPanel()->isAutoClosing());

    pumpMessages (2300);
    ASSERT_TRUE (main.aboutShown);

    // Anywhere on the editor: here far from the picture, over the top bar's "FILE".
    mouse::click (window.editor(), { 190, 10 });
    ASSERT_TRUE (pumpUntil ([&] { return ! main.aboutShown; }));
    EXPECT_EQ (main.getAboutPanel(), nullptr);
}

// JUCE's VST2 wrapper makes an editor to learn its size and deletes it unseen
// as the host opens the editor: that editor took the first opening's about
// panel with it, and the editor the user saw had none. An editor deleted
// before its panel reached the screen now leaves the panel to the next one.
TEST (AboutPanelInEditor, AnEditorDeletedUnseenNoLongerTakesTheFirstOpeningsPanel)
{
    TestProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditorIfNeeded()).reset();

    bool firstShownHasIt = false;
    auto shown = std::make_unique<EditorWindow> (*processor, [&] (MainComp& main) { firstShownHasIt = main.aboutShown; });
    EXPECT_TRUE (firstShownHasIt);

    // Once the panel has been on the screen, the next editor has none.
    ASSERT_TRUE (pumpUntil ([&] { auto* panel = shown->mainComp().getAboutPanel();
                                  return panel != nullptr && panel->hasBeenOnScreen(); }));
    shown.reset();
    EditorWindow next (*processor);
    EXPECT_FALSE (next.mainComp().aboutShown);
}

TEST (AboutPanelInEditor, ASecondEditorOfTheProcessorHasNone)
{
    TestProcessor processor;

    {
        bool firstHasIt = false;
        EditorWindow first (*processor, [&] (MainComp& main) { firstHasIt = main.aboutShown; });
        EXPECT_TRUE (firstHasIt);
    }

    EditorWindow second (*processor);
    EXPECT_FALSE (second.mainComp().aboutShown);
    EXPECT_EQ (second.mainComp().getAboutPanel(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
