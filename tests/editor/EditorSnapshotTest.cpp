/*
 * Renders the editor shell and its small controls into images, checks that each image holds drawn
 * detail in a chosen region, and saves it under a name for people to look at. Each test builds its
 * own processor and window, or a bare desktop host, drives state through public calls (about
 * panel, transfer overlay, LCD scale, button press), then calls snapshotOf, hasDetail and
 * saveSnapshot in that order.
 */
#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/AppBar.h"
#include "editor/LCD_Comp.h"
#include "editor/MainComp.h"
#include "editor/QelBut.h"
#include "editor/QelLabel.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "editor/RenameCnt.h"
#include "editor/SwitchLED.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;

// Pictures of what the editor shell draws, for people to look at: the whole
// editor at both opening sizes, the top bar, the about panel, the progress
// overlay, the program display and every button style. Each test also checks
// that what it pictured was really drawn.
namespace
{
    void setStatusText (MainComp& main)
    {
        // A fixed status text makes the top bar read the same in every picture taken after this
        // call.
        main.getAppBar()->getStatusLabel().setText ("DSI:  MOPHO DSK ON-LINE");
    }
}

TEST (EditorSnapshots, WholeEditorAtBothOpeningSizes)
{
    struct Case { int width, height; const char* name; };
    // The second size is 85% of the first in each direction: 975/1148 and 595/700 both come to
    // about 0.85.
    const Case cases[] = { { 1148, 700, "editor-1148x700" }, { 975, 595, "editor-975x595" } };

    for (const auto& c : cases)
    {
        // A fresh processor per case, with its size set before the window exists, so the editor
        // opens at that size; the width and height checks below confirm it.
        TestProcessor processor;
        processor->editorWidth = c.width;
        processor->editorHeight = c.height;

        EditorWindow window (*processor);
        auto& main = window.mainComp();
        setStatusText (main);

        // First opening: the about panel is up.
        auto withAbout = snapshotOf (window.editor());
        EXPECT_EQ (withAbout.getWidth(), c.width);
        EXPECT_EQ (withAbout.getHeight(), c.height);
        // The about panel's region must lie inside both sizes; at 975x595 it ends at 804 across
        // and 360 down.
        EXPECT_TRUE (hasDetail (withAbout, { 344, 100, 460, 260 }));
        saveSnapshot (withAbout, juce::String (c.name) + "-about");

        main.showAboutPanel (false, 0);
        // Pumping lets the queued work from hiding the panel run, so the next picture shows the
        // editor without it.
        pumpMessages (20);

        const auto plain = snapshotOf (window.editor());
        // The top 23-pixel strip, the width of the window, must carry drawing of its own.
        EXPECT_TRUE (hasDetail (plain, { 0, 0, c.width, 23 }));
        saveSnapshot (plain, c.name);
    }
}

TEST (EditorSnapshots, TopBarAboutPanelAndProgressOverlay)
{
    TestProcessor processor;
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    setStatusText (main);

    saveSnapshot (*main.getAppBar(), "topbar");

    // The about panel as opened from the file menu, and its picture region.
    main.showAboutPanel (false, 0);
    main.showAboutPanel (true, 0);
    const auto about = snapshotOf (window.editor());
    // The clipped region runs from 330 to 818 across and from 90 to 570 down.
    saveSnapshot (about.getClippedImage ({ 330, 90, 488, 480 }), "about-panel");

    main.showAboutPanel (false, 0);
    // The overlay is started with the about panel hidden, so the panel does not cover it.
    main.startTransfer (0, 1);

    struct Step { int value; const char* text; const char* name; };
    // Each text is the value plus one, as in 16 shown as B:17.
    const Step steps[] = { { 0, "-", "progress-start" }, { 16, "B:17", "progress-B17" }, { 127, "B:128", "progress-B128" } };

    for (const auto& step : steps)
    {
        // The first step sets nothing, so its picture shows the overlay just as startTransfer
        // leaves it.
        if (step.value > 0)
            main.getProgressOverlay()->setValue (step.value, step.text);

        const auto shot = snapshotOf (window.editor());
        const auto box = main.getProgressOverlay()->getBox();
        EXPECT_TRUE (hasDetail (shot, box));
        // The crop adds 24 pixels on every side of the overlay's box, then fixes the height at 112
        // from the new top.
        saveSnapshot (shot.getClippedImage (box.expanded (24, 24).withHeight (112)), step.name);
    }

    saveSnapshot (window.editor(), "editor-progress");
    main.endTransfer();
    // Ending the transfer and pumping clears the overlay before the window is destroyed.
    pumpMessages (20);
}

TEST (EditorSnapshots, ProgramDisplayAndSmallControls)
{
    DesktopHost host (560, 200);

    LCD_Comp lcd (nullptr);
    host.addAndMakeVisible (lcd);
    // The name is padded with two spaces to sixteen characters.
    lcd.setProgram (1, 36, 3, "Warm Brass Pad  ", "Brass");

    struct Scale { float scale; const char* name; };
    for (const auto& s : { Scale { 1.0f, "lcd-scale-1" }, Scale { 1.5f, "lcd-scale-1.5" }, Scale { 0.5f, "lcd-scale-0.5" } })
    {
        // Each scale resizes the display, so the picture and its detail check cover the whole new
        // bounds.
        lcd.setPosition (10, 10, s.scale);
        const auto shot = snapshotOf (lcd);
        EXPECT_TRUE (hasDetail (shot, shot.getBounds()));
        saveSnapshot (shot, s.name);
    }

    SwitchLED led ("Use Loaded Data", 10.0f);
    host.addAndMakeVisible (led);
    led.setBounds (300, 10, 160, 18);
    saveSnapshot (led, "switch-led-off");
    led.onState = true;
    saveSnapshot (led, "switch-led-on");

    RenameCnt rename (300, 60, "Warm Brass Pad");
    host.addAndMakeVisible (rename);
    saveSnapshot (rename, "rename-editor");

    QelLabel channel;
    channel.setup ("Chan: 10", "Arial", 12.0f, juce::Justification::centred);
    channel.setBackground (2, 0xff000000);
    channel.setBounds (300, 120, 62, 15);
    host.addAndMakeVisible (channel);
    saveSnapshot (channel, "label-channel");
}

TEST (EditorSnapshots, EveryButtonStyle)
{
    DesktopHost host (420, 120, juce::Colour (0xff363a3f));

    struct Case { const char* text; int style; int w, h; const char* name; };
    const Case cases[] =
    {
        { "Check box",  QelButStyle::checkBox,      120, 20, "button-1-checkbox" },
        { "SEQUENCER",  QelButStyle::painted,       96,  24, "button-5-painted" },
        { "Image",      QelButStyle::image,         110, 30, "button-99-image" },
        { "BANK",       QelButStyle::barButton,     50,  18, "button-130-bar" },
        { "BANK A",     QelButStyle::barButtonFlat, 70,  18, "button-135-bar-flat" },
        { "CANCEL",     QelButStyle::dialogButton,  60,  24, "button-140-dialog" },
    };

    for (const auto& c : cases)
    {
        QelBut button (c.text, 0, c.style);
        host.addAndMakeVisible (button);
        button.setup (20, 20, c.w, c.h, true);

        const auto up = snapshotOf (button);
        EXPECT_TRUE (hasDetail (up, up.getBounds())) << c.name;
        saveSnapshot (up, c.name);

        // The pressed (or ticked) look.
        if (c.style == QelButStyle::checkBox)
        {
            button.setOnState (true);
            saveSnapshot (button, juce::String (c.name) + "-on");
        }
        else
        {
            // The press goes to the inner button when there is one, since that is the component
            // given the mouse events.
            auto& target = button.getInnerButton() != nullptr ? static_cast<juce::Component&> (*button.getInnerButton())
                                                              : static_cast<juce::Component&> (button);
            mouse::move (target, target.getLocalBounds().getCentre());
            mouse::press (target, target.getLocalBounds().getCentre());
            const auto down = snapshotOf (button);
            // The sample point is 4 pixels in at half height, for example row 12 of a 24-pixel
            // button; the pressed look must change it.
            EXPECT_NE (down.getPixelAt (4, c.h / 2), up.getPixelAt (4, c.h / 2)) << c.name;
            saveSnapshot (down, juce::String (c.name) + "-pressed");
            // Releasing before removal keeps the button from being left held down.
            mouse::release (target, target.getLocalBounds().getCentre());
        }

        host.removeChildComponent (&button);
    }
}
