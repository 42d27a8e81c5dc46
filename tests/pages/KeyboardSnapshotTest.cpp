#include "pages/KeyboardTestSupport.h"

using namespace keyboard_test;
using namespace testing_support;

// Pictures of the keyboard drawer for people to look at: closed and open at
// both opening sizes, keys held, the wheels at rest and bent, the octave strip
// at two octaves. Each test also checks that what it pictured was drawn.
namespace
{
    const juce::Colour drawerColour (0xff965805);

    juce::Image drawerArea (KeyBrd& drawer)
    {
        return snapshotOf (drawer);
    }

    // The part of the drawer around a child, in the drawer's picture.
    juce::Image around (KeyBrd& drawer, juce::Rectangle<int> area)
    {
        return drawerArea (drawer).getClippedImage (area);
    }

    // Waits until every key's light shows its note.
    void waitForLights (KeyBrd& drawer)
    {
        pumpUntil ([&]
        {
            for (int i = 0; i < PianoPad::numKeys; ++i)
            {
                auto& key = drawer.piano->getKey (i);

                if (key.isDrawnDown() != key.isSounding() || key.isTimerRunning())
                    return false;
            }

            return true;
        }, 5000);
    }
}

TEST (KeyboardSnapshots, DrawerClosedAndOpenAtBothOpeningSizes)
{
    struct Case { int width, height; const char* name; };
    const Case cases[] = { { 1148, 700, "1148x700" }, { 975, 595, "975x595" } };

    for (const auto& c : cases)
    {
        PluginWithSynth plugin (c.width, c.height);
        auto& drawer = plugin.drawer();
        const float s = drawer.getScale();

        auto closed = snapshotOf (plugin.window->editor());
        saveSnapshot (closed, juce::String ("keyboard-closed-") + c.name);

        // The handle's strip shows at the bottom; the drawer's body is hidden.
        EXPECT_EQ (drawer.getY(), c.height - (int) (20 * s));
        EXPECT_NE (closed.getPixelAt (300, c.height - 10), closed.getPixelAt (300, (int) (600 * s)));

        plugin.openDrawer();
        drawer.computerKeys->showText ("Play Chn: 1 Key: C3 Vel: 100");
        auto open = snapshotOf (plugin.window->editor());
        saveSnapshot (open, juce::String ("keyboard-open-") + c.name);

        const int top = (int) (528 * s);
        EXPECT_EQ (drawer.getY(), top);
        EXPECT_EQ (open.getPixelAt (5, top + (int) (165 * s)), drawerColour);
        EXPECT_EQ (open.getPixelAt (drawer.piano->getX() + 3, top + drawer.piano->getY() + (int) (140 * s)).getBrightness() > 0.8f, true);
    }
}

TEST (KeyboardSnapshots, KeysHeldShowPressed)
{
    PluginWithSynth plugin;
    plugin.openDrawer();
    auto& drawer = plugin.drawer();
    auto& pad = *drawer.piano;

    const auto before = around (drawer, pad.getBounds().withWidth (360));

    for (int i : { 0, 4, 7, 10 })
        pad.getKey (i).noteOn (130);

    waitForLights (drawer);
    const auto held = around (drawer, pad.getBounds().withWidth (360));
    saveSnapshot (held, "keyboard-keys-held");

    // Held white keys (C, E, G) look different from released ones, and the
    // held black key (A#) too; the others stay as they were.
    const auto& c = pad.getKey (0);
    const auto& d = pad.getKey (2);
    const auto& aSharp = pad.getKey (10);
    EXPECT_NE (held.getPixelAt (c.getX() + 12, 30), before.getPixelAt (c.getX() + 12, 30));
    EXPECT_EQ (held.getPixelAt (d.getX() + 12, 130), before.getPixelAt (d.getX() + 12, 130));
    EXPECT_NE (held.getPixelAt (aSharp.getX() + 8, 92), before.getPixelAt (aSharp.getX() + 8, 92));

    for (int i : { 0, 4, 7, 10 })
        pad.getKey (i).noteOff();

    waitForLights (drawer);
    const auto after = around (drawer, pad.getBounds().withWidth (360));
    EXPECT_EQ (after.getPixelAt (c.getX() + 12, 30), before.getPixelAt (c.getX() + 12, 30));
}

TEST (KeyboardSnapshots, WheelsAtRestAndBent)
{
    PluginWithSynth plugin;
    plugin.openDrawer();
    auto& drawer = plugin.drawer();
    const juce::Rectangle<int> wheels (0, 20, 205, 152);

    const auto rest = around (drawer, wheels);
    saveSnapshot (rest, "keyboard-wheels-rest");

    drawer.pitchWheel->setValue (127, false);
    drawer.modWheel->setValue (90, false);
    drawer.velocityIndicator->setVelocity (40);
    const auto bent = around (drawer, wheels);
    saveSnapshot (bent, "keyboard-wheels-bent");

    const auto pitchArea = drawer.pitchWheel->getBounds() - wheels.getPosition();
    bool changed = false;

    for (int y = pitchArea.getY(); y < pitchArea.getBottom() && ! changed; ++y)
        changed = rest.getPixelAt (pitchArea.getCentreX(), y) != bent.getPixelAt (pitchArea.getCentreX(), y);

    EXPECT_TRUE (changed);
}

TEST (KeyboardSnapshots, OctaveStripAtTwoOctaves)
{
    PluginWithSynth plugin;
    plugin.openDrawer();
    auto& drawer = plugin.drawer();
    auto& strip = *drawer.octaveStrip;

    const auto low = snapshotOf (strip);
    saveSnapshot (low.rescaled (low.getWidth() * 3, low.getHeight() * 3, juce::Graphics::lowResamplingQuality),
                  "keyboard-octave-strip-2");

    mouse::click (strip, { 100, 5 });
    ASSERT_EQ (plugin.state().keyOctave.load(), 5);
    const auto high = snapshotOf (strip);
    saveSnapshot (high.rescaled (high.getWidth() * 3, high.getHeight() * 3, juce::Graphics::lowResamplingQuality),
                  "keyboard-octave-strip-5");

    // Below the black keys, the middle of white key k: lit inside the
    // piano's window, darkened outside. Octave 2 covers notes 24 (white key 14)
    // to 88, octave 5 notes 60 (white key 35) to 124.
    const auto brightness = [] (const juce::Image& image, int whiteKey)
    {
        return image.getPixelAt ((int) (((float) whiteKey + 0.5f) * OctaveKeyClass::whiteKeyWidth * 0.7f), 8).getBrightness();
    };

    EXPECT_GT (brightness (low, 14), brightness (low, 13) + 0.1f);
    EXPECT_GT (brightness (high, 35), brightness (high, 34) + 0.1f);
    EXPECT_GT (brightness (low, 34), brightness (high, 34) + 0.1f);
}
