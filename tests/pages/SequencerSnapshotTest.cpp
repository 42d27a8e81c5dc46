#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedMenuRunner.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/SeqPanel.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;

// Pictures of the sequencer page for people to look at: all four tracks at
// both opening sizes, one track alone, tracks drawn in pen and quantize modes,
// steps at "RST" and "OFF", and note names on a pitch destination. Each test
// also checks what it pictured.
namespace
{
    // A sequence worth looking at: a melody, a rising ramp, a pulse pattern
    // and a line with rests and resets.
    int patternStep (int track, int step)
    {
        static const int melody[16] = { 48, 62, 72, 76, 80, 72, 62, 56, 48, 96, 86, 80, 72, 62, 52, 38 };   // C2 G2 C3 D3 E3 ...
        static const int gates[16] = { 125, 20, 90, 20, 125, 20, 90, 40, 125, 20, 90, 20, 110, 60, 90, 30 };
        static const int rests[16] = { 70, 126, 80, 127, 64, 70, 127, 100, 30, 126, 45, 60, 127, 90, 110, 126 };

        switch (track)
        {
            case 0:  return melody[step];
            case 1:  return step * 8;
            case 2:  return gates[step];
            default: return rests[step];
        }
    }

    struct SnapshotFixture : ::testing::Test
    {
        SnapshotFixture()
        {
            auto& bank = processor->getHostPresetBank();

            for (int t = 0; t < 4; ++t)
                for (int s = 0; s < 16; ++s)
                    bank.setCurrentByte (120 + 16 * t + s, patternStep (t, s));

            bank.setCurrentByte (95, 132);   // tempo
            bank.setCurrentByte (101, 1);    // track 1 plays oscillator 1's pitch
            bank.setCurrentByte (102, 9);
            bank.setCurrentByte (103, 12);
            bank.setCurrentByte (104, 47);
            bank.setCurrentByte (100, 1);

            processor->getState().setMenuRunner (&menus);
        }

        ~SnapshotFixture() override
        {
            window.reset();
            processor->getState().setMenuRunner (nullptr);
        }

        // The editor at this size, on the sequencer page.
        void open (int width, int height)
        {
            processor->editorWidth = width;
            processor->editorHeight = height;

            {
                EditorWindow first (*processor);   // later editors open without the about panel
            }

            window = std::make_unique<EditorWindow> (*processor);
            main().getAppBar()->getStatusLabel().setText ("DSI:  MOPHO DSK ON-LINE");
            main().setPage (MainComp::sequencerPageCode);
            pumpMessages (50);
        }

        MainComp& main() const     { return window->mainComp(); }
        SeqPanel& page() const     { return *main().getSequencerPage(); }

        TestProcessor processor;
        ScriptedMenuRunner menus;
        std::unique_ptr<EditorWindow> window;
    };

}

TEST_F (SnapshotFixture, AllFourTracksAtBothOpeningSizes)
{
    struct Case { int width, height; const char* name; };

    for (const auto& c : { Case { 1148, 700, "sequencer-1148x700" }, Case { 975, 595, "sequencer-975x595" } })
    {
        open (c.width, c.height);

        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < 16; ++s)
                EXPECT_EQ (page().getTrack (t)->getStep (s), patternStep (t, s));

        const auto shot = snapshotOf (window->editor());
        EXPECT_EQ (shot.getWidth(), c.width);

        for (int t = 0; t < 4; ++t)
            EXPECT_TRUE (hasDetail (shot, page().getTrack (t)->getBounds() + page().getPosition())) << t;

        saveSnapshot (shot, c.name);
        window.reset();
    }
}

TEST_F (SnapshotFixture, TrackThreeAlone)
{
    open (1148, 700);
    auto& p = page();
    mouse::click (*p.editButtons[2], { 10, 5 });
    ASSERT_TRUE (pumpUntil ([&] { return p.singleTrack; }, 3000));
    pumpMessages (50);

    EXPECT_EQ (p.shownTrack, 2);
    const auto shot = snapshotOf (window->editor());
    EXPECT_TRUE (hasDetail (shot, p.getTrack (2)->getBounds() + p.getPosition()));

    // The empty slot where track 3's thumbnail would stand.
    EXPECT_EQ (shot.getPixelAt (220 + 2 * 143 + 60, 23 + 70), juce::Colour (0xff2e3236));
    saveSnapshot (shot, "sequencer-single-track-3");

    window->editor().setSize (574, 350);
    pumpMessages (50);
    saveSnapshot (window->editor(), "sequencer-single-track-3-574x350");
}

TEST_F (SnapshotFixture, PenAndQuantizeModes)
{
    open (1148, 700);
    auto& t = *page().getTrack (1);
    const int sw = t.getStepWidth();

    // Pen: one stroke from the bottom left to the top right draws a ramp.
    menus.answerNext (SeqPanel::penItem);
    mouse::click (*page().drawModeButton, { 10, 5 });
    pumpMessages (50);
    ASSERT_EQ (t.penMode, 1);

    mouse::drag (t, { sw / 2, 140 }, { 15 * sw + sw / 2, 30 }, 90);
    pumpMessages (50);
    EXPECT_LT (t.getStep (0), t.getStep (15));
    saveSnapshot (t, "sequencer-pen-mode");

    // Quantize: the same stroke back down gives even values only.
    menus.answerNext (SeqPanel::quantizeItem);
    mouse::click (*page().drawModeButton, { 10, 5 });
    pumpMessages (50);
    ASSERT_TRUE (t.quantize);

    mouse::drag (t, { sw / 2, 30 }, { 15 * sw + sw / 2, 140 }, 90);
    pumpMessages (50);

    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (t.getStep (s) % 2, 0) << s;

    saveSnapshot (t, "sequencer-quantize-mode");
}

TEST_F (SnapshotFixture, StepsAtRstAndOffAndNoteNames)
{
    open (1148, 700);
    auto& rests = *page().getTrack (3);
    EXPECT_EQ (rests.getStep (1), 126);
    EXPECT_EQ (rests.getStep (3), 127);
    saveSnapshot (rests, "sequencer-steps-rst-off");

    // Track 1 plays oscillator 1: its steps read as quarter-tone notes.
    auto& melody = *page().getTrack (0);
    EXPECT_TRUE (melody.showsNoteNames());
    snapshotOf (melody);
    EXPECT_EQ (melody.getLabelTexts()[0], "C2");
    EXPECT_EQ (melody.getLabelTexts()[1], "G2");
    EXPECT_EQ (melody.getLabelTexts()[9], "C4");
    saveSnapshot (melody, "sequencer-note-names");
}
