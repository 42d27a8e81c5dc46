/*
 * Tests ParDes: its parameter names, value texts, category names and popup menus with their look.
 * The name and text tests are tables pairing an input with the exact expected string, including
 * out-of-range and extreme int inputs. The menu tests route menus through a MenuRunner given to
 * setMenuRunner. A scripted runner records each menu shown and answers with a queued item id.
 * Results reach their callbacks asynchronously, so the tests pump the message loop until they
 * arrive. The last test shows real menu windows and is skipped without a display.
 */
#include <gtest/gtest.h>

#include "synth/ParDes.h"
#include "support/MessagePump.h"
#include "support/ScriptedMenuRunner.h"

#include <climits>
#include <memory>
#include <optional>

using juce::String;

//==============================================================================
// Parameter names

TEST (ParDesNames, LongAndHostNamesOfChosenRows)
{
    struct Case { int index; const char* longName; const char* hostName; };

    // An empty host name marks a row the host doesn't see. Indices from 200 up and below 0,
    // including the int extremes, give empty long and host names.
    const Case cases[] =
    {
        { 0,   "OSC1 FREQ",          "OSC1 Freq" },
        { 5,   "Sub OSC 1",          "Sub OSC 1" },
        { 16,  "Key Assign",         "Key Mode" },
        { 19,  "Audio In Volume",    "Ext In Volume" },
        { 40,  "Preset Volume",      "Program Volume" },
        { 44,  "LFO 1 Mod  Destin",  "LFO 1 Mod Dst" },
        { 59,  "LFO 4 Mod  Destin",  "LFO 4 Mod Dst" },
        { 83,  "Mod Wheel  Dest",    "Mod Wheel Dst" },
        { 85,  "Pressure  Dest",     "Pressure Dst" },
        { 87,  "Breath  Destin",     "Breath Dst" },
        { 92,  "Play Note",          "PushIt Sw Note" },
        { 95,  "BMP Tempo",          "BPM Tempo" },
        { 104, "Sequence 4 Dest",    "Seq 4 Dest" },
        { 105, "Knob 1",             "" },
        { 108, "Knob 4",             "" },
        { 109, "  Reserved",         "" },
        { 119, "  Reserved",         "" },
        { 120, "Seq 1 Step 1",       "Seq 1 Step 1" },
        { 135, "Seq 1 Step 16",      "Seq 1 Step 16" },
        { 136, "Seq 2 Step 1",       "Seq 2 Step 1" },
        { 167, "Seq 3 Step 16",      "Seq 3 Step 16" },
        { 183, "Seq 4 Step 16",      "Seq 4 Step 16" },
        { 184, "Name Character 1",   "" },
        { 199, "Name Character 16",  "" },
        { 200, "",                   "" },
        { -1,  "",                   "" },
        { INT_MIN, "",               "" },
        { INT_MAX, "",               "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (ParDes::parameterLongName (c.index), String (c.longName));
        EXPECT_EQ (ParDes::parameterShortName (c.index), String (c.hostName));
    }
}

TEST (ParDesNames, EveryRowHasALongNameAndHostNamesOnlyWhereTheHostSeesThem)
{
    for (int index = 0; index < 200; ++index)
    {
        SCOPED_TRACE (index);
        EXPECT_TRUE (ParDes::parameterLongName (index).isNotEmpty());

        // The host sees rows 0 to 104 and 120 to 183; rows 105 to 119 and 184 to 199 have long
        // names only.
        const bool hostSeesIt = index <= 104 || (index >= 120 && index <= 183);
        EXPECT_EQ (ParDes::parameterShortName (index).isNotEmpty(), hostSeesIt);

        // Sequencer step rows use the same text for both names.
        if (index >= 120 && index <= 183)
            EXPECT_EQ (ParDes::parameterShortName (index), ParDes::parameterLongName (index));
    }
}

//==============================================================================
// Value texts

TEST (ParDesValueText, TextsOfEveryDisplayType)
{
    struct Case { int displayType; int value; const char* text; };

    // Worked: shape values from 4 show value - 4 as "PW" with two digits, so INT_MAX gives
    // 2147483643. The LFO frequency named texts cover 151 to 166 only. A note name uses floor
    // division: -13 gives octave -2 and note 11, "B-2"; INT_MIN gives octave -178956971 and note
    // 4, "E". Signed amount shows value - 127, and INT_MIN - 127 comes out without 32-bit
    // wraparound.
    const Case cases[] =
    {
        // oscillator shape
        { 2, 0, "OFF" }, { 2, 3, "SAW/TRI" }, { 2, 4, "PW 00" }, { 2, 13, "PW 09" },
        { 2, 14, "PW 10" }, { 2, 103, "PW 99" }, { 2, 104, "PW 100" }, { 2, -1, "*/*" },
        { 2, INT_MAX, "PW 2147483643" },
        // glide mode
        { 11, 0, "Fixed Rate" }, { 11, 3, "Fixed Time Auto" }, { 11, 4, "*/*" }, { 11, -1, "*/*" },
        // LFO frequency
        { 37, 0, "0" }, { 37, 150, "150" }, { 37, 151, "32 st" }, { 37, 158, "1.5 st" },
        { 37, 166, "1/16 st" }, { 37, 167, "167" }, { 37, -1, "-1" },
        // LFO shape
        { 38, 0, "Triangle" }, { 38, 4, "Random" }, { 38, 5, "*/*" }, { 38, -1, "*/*" },
        // modulation destination: the empty text outside the list
        { 40, 0, "OFF" }, { 40, 46, "Sub Osc 2" }, { 40, 47, "" }, { 40, -1, "" },
        // modulation source
        { 65, 0, "OFF" }, { 65, 22, "Peak Hold" }, { 65, 23, "*/*" }, { 65, -1, "*/*" },
        // clock divide
        { 92, 0, "Half Note" }, { 92, 12, "64th N T" }, { 92, 13, "*/*" }, { 92, -1, "*/*" },
        // pitch-bend range
        { 93, 12, "Range   12" }, { 93, 0, "Range   0" },
        // sequencer trigger
        { 94, 0, "Normal" }, { 94, 5, "Audio In" }, { 94, 6, "*/*" }, { 94, -1, "*/*" },
        // key mode, trailing spaces kept
        { 96, 0, "Low Note " }, { 96, 2, "High Note " }, { 96, 5, "Last Note Hit RT" },
        { 96, 6, "*/*" }, { 96, -1, "*/*" },
        // arpeggiator mode
        { 97, 0, "Up" }, { 97, 14, "3 Oct Random" }, { 97, 15, "*/*" }, { 97, -1, "*/*" },
        // another parameter's long name
        { 105, 5, "Sub OSC 1" }, { 105, 110, "  Reserved" }, { 105, 184, "Name Character 1" },
        { 105, 199, "Name Character 16" }, { 105, 200, "" }, { 105, -1, "" },
        // note name, octaves by floor division below 0
        { 111, 0, "C0" }, { 111, 60, "C5" }, { 111, 61, "C#5" }, { 111, 127, "G10" },
        { 111, -1, "B-1" }, { 111, -12, "C-1" }, { 111, -13, "B-2" },
        { 111, INT_MIN, "E-178956971" },
        // normal or toggle
        { 113, 0, "NORMAL" }, { 113, 1, "TOGGLE" }, { 113, 2, "*/*" }, { 113, -1, "*/*" },
        // off or on
        { 333, 0, "OFF" }, { 333, 1, "ON" }, { 333, 7, "ON" }, { 333, -1, "ON" },
        // tempo
        { 444, 120, "120 bpm" },
        // signed amount
        { 555, 0, "-127" }, { 555, 127, "0" }, { 555, 254, "127" },
        { 555, INT_MIN, "-2147483775" },
        // oscillator frequency
        { 777, 0, "C2" }, { 777, 120, "C12" }, { 777, INT_MAX, "G178956972" },
        // fine tune
        { 888, 0, "-50" }, { 888, 100, "50" }, { 888, INT_MIN, "-2147483698" },
        // sequencer destinations of tracks 2 and 4
        { 4009, 47, "Sequencer 1 Slew" }, { 4009, 46, "Sub Osc 2" }, { 4009, 0, "OFF" }, { 4009, 48, "" },
        { 4011, 47, "Sequencer 2 Slew" }, { 4011, 46, "Sub Osc 2" }, { 4011, 48, "" }, { 4011, -1, "" },
        // plain numbers
        { 0, 42, "42" }, { 222, 127, "127" }, { 567, 126, "126" }, { 0, -5, "-5" },
        { 1, 77, "77" }, { -1, 3, "3" }, { 4010, 47, "47" },
    };

    for (const auto& c : cases)
    {
        // Labels a failure with both inputs of its row.
        SCOPED_TRACE (String (c.displayType) + " / " + String (c.value));
        EXPECT_EQ (ParDes::valueText (c.displayType, c.value), String (c.text));
    }
}

TEST (ParDesValueText, ListFunctionsAgreeWithTheirDisplayType)
{
    struct Case { int displayType; String (*text) (int); };

    const Case cases[] =
    {
        { 2,   ParDes::oscShapeText },     { 11, ParDes::glideModeText },
        { 37,  ParDes::lfoFrequencyText }, { 38, ParDes::lfoShapeText },
        { 40,  ParDes::modDestinationText }, { 65, ParDes::modSourceText },
        { 92,  ParDes::clockDivideText },  { 94, ParDes::seqTriggerText },
        { 96,  ParDes::keyModeText },      { 97, ParDes::arpModeText },
        { 111, ParDes::noteNameText },
    };

    // From -2 to 260, each list function must give the same text as valueText for its display
    // type, inside and outside its list.
    for (const auto& c : cases)
        for (int value = -2; value <= 260; ++value)
            EXPECT_EQ (c.text (value), ParDes::valueText (c.displayType, value))
                << "display type " << c.displayType << ", value " << value;
}

TEST (ParDesValueText, CategoryNames)
{
    struct Case { int category; const char* name; };

    const Case cases[] =
    {
        { 0, "- Not Assigned -" }, { 1, "Keys" }, { 13, "Instruments" }, { 23, "Sound FX" },
        { 25, "Arpeggiator" }, { 26, "" }, { -1, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParDes::categoryName (c.category), String (c.name)) << c.category;
}

//==============================================================================
// Menus and their look

TEST (ParDesMenu, PopupLookColours)
{
    // The look and feel comes back as an owned raw pointer; the unique_ptr deletes it.
    std::unique_ptr<juce::LookAndFeel_V2> look (ParDes::makePopupLookAndFeel());

    struct Case { int colourId; juce::uint32 argb; };

    const Case cases[] =
    {
        { juce::PopupMenu::backgroundColourId,            0xff000000 },
        { juce::PopupMenu::textColourId,                  0xffffffff },
        { juce::PopupMenu::headerTextColourId,            0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
        { juce::PopupMenu::highlightedTextColourId,       0xffffffff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (look->findColour (c.colourId).getARGB(), c.argb) << std::hex << c.colourId;
}

TEST (ParDesMenu, CategoryMenuItems)
{
    ScriptedMenuRunner runner;
    ParDes parDes;
    parDes.setMenuRunner (&runner);
    juce::Component target;

    // showCategoryMenuAt records its target component, and showCategoryMenu records a null target.
    parDes.showCategoryMenuAt (&target, [] (int) {});
    parDes.showCategoryMenu ([] (int) {});

    ASSERT_EQ (runner.shown.size(), 2u);
    EXPECT_EQ (runner.shown[0].target, &target);
    EXPECT_EQ (runner.shown[1].target, nullptr);

    for (const auto& menu : runner.shown)
    {
        // Each menu holds 26 plain items, one per category. Ids start at 1 so that a result of 0
        // stays free for dismissal.
        ASSERT_EQ (menu.items.size(), 26u);

        for (int n = 0; n < 26; ++n)
        {
            const auto& item = menu.items[(size_t) n];
            SCOPED_TRACE (n);
            EXPECT_EQ (item.id, n + 1);
            EXPECT_EQ (item.text, ParDes::categoryName (n));
            EXPECT_TRUE (item.enabled);
            EXPECT_FALSE (item.ticked);
            EXPECT_FALSE (item.isSeparator);
            EXPECT_FALSE (item.isSectionHeader);
            EXPECT_TRUE (item.subItems.empty());
        }
    }

    // Runs the message loop so callbacks queued by the two shown menus run before this test ends.
    testing_support::pumpMessages (20);
}

TEST (ParDesMenu, CategoryMenuResultsArriveAsynchronously)
{
    // answer: the item id chosen (0 dismisses); then what each menu reports.
    struct Case { int answer; int fromMenuAt; int fromMenuAtMouse; };

    // The menu at a target reports the chosen item id unchanged, while showCategoryMenu reports id
    // - 1. Worked: answer 5 gives 5 and 4, and a dismissal 0 gives 0 and -1.
    const Case cases[] =
    {
        { 1, 1, 0 },
        { 5, 5, 4 },
        { 26, 26, 25 },
        { 0, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        ScriptedMenuRunner runner;
        ParDes parDes;
        parDes.setMenuRunner (&runner);
        juce::Component target;

        std::optional<int> atResult, mouseResult;
        runner.answerNext (c.answer);
        parDes.showCategoryMenuAt (&target, [&] (int r) { atResult = r; });
        runner.answerNext (c.answer);
        parDes.showCategoryMenu ([&] (int r) { mouseResult = r; });

        // Neither callback may run inside the show calls; both results wait for the message loop.
        EXPECT_FALSE (atResult.has_value());
        EXPECT_FALSE (mouseResult.has_value());

        // Pumps until both callbacks have run, failing if they never do.
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return atResult && mouseResult; }));
        EXPECT_EQ (*atResult, c.fromMenuAt);
        EXPECT_EQ (*mouseResult, c.fromMenuAtMouse);
    }
}

TEST (ParDesMenu, AnswerStillArrivesAfterTheParDesIsGone)
{
    ScriptedMenuRunner runner;
    std::optional<int> result;

    {
        ParDes parDes;
        parDes.setMenuRunner (&runner);
        runner.answerNext (3);
        parDes.showCategoryMenu ([&] (int r) { result = r; });
    }

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return result.has_value(); }));
    // Answer 3 arrives as 2, the id - 1 that showCategoryMenu reports.
    EXPECT_EQ (*result, 2);
}

TEST (ParDesMenu, EmptyMenuWithoutRunnerIsAnsweredAsDismissed)
{
    std::optional<int> result;
    // An empty menu with no runner still answers through the message loop, not inside the call.
    ParDes::runMenu (nullptr, juce::PopupMenu(), juce::PopupMenu::Options(), [&] (int r) { result = r; });

    EXPECT_FALSE (result.has_value());
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return result.has_value(); }));
    EXPECT_EQ (*result, 0);
}

namespace
{
    // Shows menus as the product does, so a test can look at the real window.
    struct ForwardingMenuRunner : public MenuRunner
    {
        // Copies the const menu so it can show it with JUCE's asynchronous call, passing the
        // callback through unchanged.
        void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void (int)> callback) override
        {
            juce::PopupMenu (menu).showMenuAsync (options, std::move (callback));
        }
    };

    // Returns the first visible desktop component named "menu", or nullptr if none is shown.
    juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
                return c;

        return nullptr;
    }
}

TEST (ParDesMenu, ShownMenuWindowHasThePopupLookUntilDismissed)
{
    // A real menu window can't be shown without a primary display.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    ForwardingMenuRunner forwarding;
    // A null runner makes runMenu show JUCE's menu itself; the other shows it through
    // ForwardingMenuRunner.
    MenuRunner* runners[] = { nullptr, &forwarding };

    for (auto* runner : runners)
    {
        SCOPED_TRACE (runner == nullptr ? "JUCE's menu" : "through a runner");
        std::optional<int> result;

        ParDes::runMenu (runner, ParDes::makeCategoryMenu(), juce::PopupMenu::Options(),
                         [&] (int r) { result = r; });

        EXPECT_FALSE (result.has_value());
        auto* window = findMenuWindow();
        ASSERT_NE (window, nullptr);
        // The window's colours must match the popup look's background and highlight.
        EXPECT_EQ (window->findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff000000u);
        EXPECT_EQ (window->findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff808080u);

        // Let the window paint with the look. Without keyboard focus (no window
        // manager) JUCE may dismiss the menu by itself meanwhile; either way the
        // answer is a dismissal.
        testing_support::pumpMessages (50);
        // Dismisses the menu if JUCE hasn't already, so the callback runs either way.
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return result.has_value(); }));
        EXPECT_EQ (*result, 0);
        // Once answered, no menu window may remain on the desktop.
        EXPECT_EQ (findMenuWindow(), nullptr);
    }
}
