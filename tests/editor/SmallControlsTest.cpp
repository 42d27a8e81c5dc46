/*
 * Checks the editor's small controls one at a time. LCD_Comp is checked for how it formats program
 * numbers, which click zone a point falls in at each scale, and how its size scales. SwitchLED
 * must flip and notify on each click, and RenameCnt must limit typing but not a given name.
 * EditorImages must decode each picture to a fixed size only once, and EditorLookAndFeel must
 * resolve "Arial" to a real face in every style. Click tests place the control in a DesktopHost
 * and pump messages before reading ChangeCounter, because JUCE delivers change broadcasts through
 * the message loop.
 */
#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/EditorImages.h"
#include "editor/EditorLookAndFeel.h"
#include "editor/LCD_Comp.h"
#include "editor/QelResor.h"
#include "editor/RenameCnt.h"
#include "editor/SwitchLED.h"
#include <functional>

using namespace testing_support;

namespace
{
    // Counts every change broadcast received; the tests reset or read count only after pumping
    // messages.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };
}

TEST (LCD_Comp, NumberTextIsBankLetterAndThreeDigits)
{
    struct Case { int bank, program; const char* text; };
    // The program is zero-based and shown plus one in three digits after the bank letter, so bank
    // 0 program 127 gives "A:128" and bank 3 program 4 gives "D:005".
    const Case cases[] = { { 0, 0, "A:001" }, { 0, 9, "A:010" }, { 0, 99, "A:100" }, { 0, 127, "A:128" },
                           { 1, 99, "B:100" }, { 2, 127, "C:128" }, { 3, 4, "D:005" } };

    LCD_Comp lcd (nullptr);

    for (const auto& c : cases)
    {
        lcd.setProgramNumber (c.bank, c.program);
        EXPECT_EQ (lcd.numberText, c.text);
        EXPECT_EQ (lcd.bank, c.bank);
        EXPECT_EQ (lcd.program, c.program);
    }

    // Arguments are bank, program, category, name and category name: bank 1 program 16 gives
    // "B:017", and the name keeps its trailing spaces.
    lcd.setProgram (1, 16, 3, "Name            ", "Brass");
    EXPECT_EQ (lcd.numberText, "B:017");
    EXPECT_EQ (lcd.category, 3);
    EXPECT_EQ (lcd.categoryName, "Brass");
    EXPECT_EQ (lcd.name, "Name            ");

    // Changing only the category or the name leaves the number text as it was.
    lcd.setCategory (5, "Keys");
    lcd.setName ("Other");
    EXPECT_EQ (lcd.numberText, "B:017");
    EXPECT_EQ (lcd.categoryName, "Keys");
    EXPECT_EQ (lcd.name, "Other");
}

TEST (LCD_Comp, ClickZonesFollowTheScale)
{
    struct Case { float scale; juce::Point<int> at; int zone; };
    // The cases sit on zone edges. At scale 1 the program number ends at x 62 and y 22, the
    // category starts at x 63 and the name line at y 23. At 1.5 these move to 93/94 and 33/34, and
    // at 0.5 to 31/32.
    const Case cases[] =
    {
        { 1.0f, { 62, 10 }, LcdClickZone::programNumber },
        { 1.0f, { 63, 10 }, LcdClickZone::category },
        { 1.0f, { 10, 22 }, LcdClickZone::programNumber },
        { 1.0f, { 10, 23 }, LcdClickZone::nameLine },
        { 1.0f, { 170, 42 }, LcdClickZone::nameLine },
        { 1.5f, { 93, 10 }, LcdClickZone::programNumber },
        { 1.5f, { 94, 10 }, LcdClickZone::category },
        { 1.5f, { 10, 33 }, LcdClickZone::programNumber },
        { 1.5f, { 10, 34 }, LcdClickZone::nameLine },
        { 0.5f, { 31, 5 }, LcdClickZone::programNumber },
        { 0.5f, { 32, 5 }, LcdClickZone::category },
        { 0.5f, { 5, 12 }, LcdClickZone::nameLine },
    };

    DesktopHost host (320, 120);
    LCD_Comp lcd (nullptr);
    host.addAndMakeVisible (lcd);
    ChangeCounter counter;
    lcd.addChangeListener (&counter);

    for (const auto& c : cases)
    {
        lcd.setPosition (20, 20, c.scale);
        counter.count = 0;
        // Cleared before each click so a zone left from the previous case cannot pass.
        lcd.clickZone = 0;

        mouse::click (lcd, c.at);
        pumpMessages (10);

        EXPECT_EQ (lcd.clickZone, c.zone) << c.scale << " " << c.at.toString();
        // One click sends exactly one change message, whichever zone it hits.
        EXPECT_EQ (counter.count, 1);
    }

    lcd.removeChangeListener (&counter);
}

TEST (LCD_Comp, SizeIsDesignSizeTimesScaleTruncated)
{
    struct Case { float scale; int w, h; };
    // Sizes are the 180 x 43 design size times the scale, truncated: 1.5 gives 270 x 64.5, so 64,
    // and 0.84930313 gives about 152.9 x 36.5, so 152 x 36.
    const Case cases[] = { { 1.0f, 180, 43 }, { 1.5f, 270, 64 }, { 0.5f, 90, 21 }, { 0.84930313f, 152, 36 } };

    LCD_Comp lcd (nullptr);
    EXPECT_EQ (lcd.getWidth(), 180);
    EXPECT_EQ (lcd.getHeight(), 43);

    for (const auto& c : cases)
    {
        lcd.setPosition (7, 9, c.scale);
        EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (7, 9, c.w, c.h)) << c.scale;
        EXPECT_FLOAT_EQ (lcd.scale, c.scale);
    }
}

TEST (SwitchLED, EachClickFlipsAndTellsTheOwner)
{
    DesktopHost host (200, 60);
    SwitchLED led ("Use Loaded Data", 10.0f);
    host.addAndMakeVisible (led);
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (10, 10, 100, 30));

    ChangeCounter counter;
    led.addChangeListener (&counter);

    const auto off = snapshotOf (led);
    // The clicks at x 5 and x 50 both flip the switch. The pixel at (6, 9) is compared with the
    // off picture to show the drawn light changed.
    mouse::click (led, { 5, 9 });
    pumpMessages (10);
    EXPECT_TRUE (led.onState);
    EXPECT_EQ (counter.count, 1);
    EXPECT_NE (snapshotOf (led).getPixelAt (6, 9), off.getPixelAt (6, 9));

    mouse::click (led, { 50, 9 });
    pumpMessages (10);
    EXPECT_FALSE (led.onState);
    EXPECT_EQ (counter.count, 2);

    led.removeChangeListener (&counter);
}

TEST (RenameCnt, TypingStopsAtSixteenCharactersButAGivenNameIsShownWhole)
{
    DesktopHost host (300, 100);

    RenameCnt shortName (10, 20, "Pad");
    host.addAndMakeVisible (shortName);
    EXPECT_EQ (shortName.getBounds(), juce::Rectangle<int> (10, 20, 180, 43));
    EXPECT_EQ (shortName.okButton.getBounds(), juce::Rectangle<int> (130, 26, 50, 18));
    EXPECT_EQ (shortName.cancelButton.getBounds(), juce::Rectangle<int> (0, 26, 50, 18));
    EXPECT_EQ (shortName.okButton.getId(), 1111);
    EXPECT_EQ (shortName.cancelButton.getId(), 1113);
    EXPECT_EQ (shortName.textEditor.getBounds(), juce::Rectangle<int> (0, 0, 180, 24));

    auto& editor = shortName.textEditor;
    editor.moveCaretToEnd();

    // The text starts as "Pad" with the caret at its end, so only 13 of the 21 typed letters fit
    // and the text stops at 16 characters.
    for (auto c : juce::String ("abcdefghijklmnopqrstu"))
        editor.keyPressed (juce::KeyPress (c, juce::ModifierKeys(), c));

    EXPECT_EQ (editor.getText(), "Padabcdefghijklm");

    // Return does not start a second line.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (editor.getText().containsChar ('\n'));

    // A 19-character name passed to the constructor is kept whole; the limit holds only for
    // typing.
    RenameCnt longName (10, 20, "A name of twenty ch");
    EXPECT_EQ (longName.textEditor.getText(), "A name of twenty ch");
}

// Every picture decodes at the size its users rely on, once: a second request
// gives the same pixels, not a second copy.
TEST (EditorImages, EveryPictureHasItsSizeAndIsDecodedOnce)
{
    struct Case { const char* name; std::function<juce::Image()> load; int w, h; };
    const Case cases[] =
    {
        { "checkBoxOff",     EditorImages::checkBoxOffImage,     15,   11 },
        { "checkBoxOn",      EditorImages::checkBoxOnImage,      15,   11 },
        { "wideButtonOff",   EditorImages::wideButtonOffImage,   200,  22 },
        { "wideButtonOn",    EditorImages::wideButtonOnImage,    200,  22 },
        { "lcdBackground",   EditorImages::lcdBackgroundImage,   164,  43 },
        { "lcdGlass",        EditorImages::lcdGlassImage,        210,  66 },
        { "ledSwitch",       EditorImages::ledSwitchImage,       28,   9 },
        { "aboutBackground", EditorImages::aboutBackgroundImage, 460,  260 },
        { "aboutLogo",       EditorImages::aboutLogoImage,       389,  162 },
        { "aboutSynth",      EditorImages::aboutSynthImage,      160,  93 },
        { "appBarStrip",     EditorImages::appBarStripImage,     1440, 78 },
        { "whiteKey",        EditorImages::whiteKeyImage,        25,   152 },
        { "whiteKeyDown",    EditorImages::whiteKeyDownImage,    25,   152 },
        { "blackKey",        EditorImages::blackKeyImage,        16,   100 },
        { "blackKeyDown",    EditorImages::blackKeyDownImage,    16,   100 },
    };

    for (const auto& c : cases)
    {
        // Equal pixel-data pointers on two calls show the second call returns the already decoded
        // image rather than decoding again.
        const auto first = c.load();
        const auto second = c.load();
        ASSERT_TRUE (first.isValid()) << c.name;
        EXPECT_EQ (first.getWidth(), c.w) << c.name;
        EXPECT_EQ (first.getHeight(), c.h) << c.name;
        EXPECT_EQ (first.getPixelData(), second.getPixelData()) << c.name;
    }

    // QelResor's image members share pixel data with EditorImages, so they are not separate
    // copies.
    QelResor holder;
    EXPECT_EQ (holder.whiteKeyImage.getPixelData(), EditorImages::whiteKeyImage().getPixelData());
    EXPECT_EQ (holder.blackKeyDownImage.getBounds(), juce::Rectangle<int> (0, 0, 16, 100));
    EXPECT_EQ (holder.appBarStripImage.getBounds(), juce::Rectangle<int> (0, 0, 1440, 78));

    // The LED frames: the off light at x 0, the on light at x 15 (the column between is empty).
    const auto led = EditorImages::ledSwitchImage();
    // Columns 13 and 14 of row 4 are fully transparent, while columns 6 and 21 are not, so the two
    // lights never touch.
    EXPECT_EQ (led.getPixelAt (13, 4).getAlpha(), 0);
    EXPECT_EQ (led.getPixelAt (14, 4).getAlpha(), 0);
    EXPECT_GT (led.getPixelAt (6, 4).getAlpha(), 0);
    EXPECT_GT (led.getPixelAt (21, 4).getAlpha(), 0);
}

// The editor names "Arial"; where none is installed its metric-compatible
// stand-in draws every style of it, bold and italic included.
TEST (EditorLookAndFeel, ArialIsDrawnWithARealFaceInEveryStyle)
{
    // One shared look-and-feel instance is held for the whole test, before any Arial font is made.
    juce::SharedResourcePointer<EditorLookAndFeel> look;
    const auto family = EditorLookAndFeel::resolveFamily ("Arial");
    ASSERT_TRUE (family.isNotEmpty());

    struct Case { int style; const char* faceStyle; };
    const Case cases[] = { { juce::Font::plain, "Regular" }, { juce::Font::bold, "Bold" },
                           { juce::Font::bold | juce::Font::italic, "Bold Italic" } };

    for (const auto& c : cases)
    {
        const juce::Font arial ("Arial", 18.0f, c.style);
        const auto typeface = arial.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        // The face behind "Arial" must be the resolved family with the matching style name.
        EXPECT_EQ (typeface->getName(), family) << c.faceStyle;
        EXPECT_EQ (typeface->getStyle(), c.faceStyle);

        const juce::Font direct (family, 18.0f, c.style);
        // Equal string widths show text laid out with "Arial" measures the same as text in the
        // resolved family.
        EXPECT_FLOAT_EQ (arial.getStringWidthFloat ("Version: 3.0.0"), direct.getStringWidthFloat ("Version: 3.0.0"));
    }

    // An unknown family resolves to an empty string instead of a substitute.
    EXPECT_EQ (EditorLookAndFeel::resolveFamily ("No Such Family"), juce::String());
}
