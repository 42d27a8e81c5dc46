#include "pages/KeyboardTestSupport.h"

using namespace keyboard_test;
using namespace testing_support;

// The keyboard drawer in the editor, played with mouse events through the
// window's peer; what reaches the simulated synthesizer is checked byte by byte.
namespace
{
    struct DrawerFixture : ::testing::Test
    {
        DrawerFixture()
        {
            plugin.openDrawer();
            plugin.takeSent();
        }

        PianoPad& pad() const          { return *plugin.drawer().piano; }
        KeyOverlay& overlay() const    { return pad().getOverlay(); }
        PianoKey& key (int i) const    { return pad().getKey (i); }

        // The middle of key i at height y in the overlay.
        juce::Point<int> on (int i, int y) const { return { key (i).getX() + key (i).getWidth() / 2, y }; }

        // The middle of key i where only it counts: black keys in the upper
        // zone, white keys in the lower.
        juce::Point<int> at (int i) const
        {
            return on (i, key (i).kind == PianoKey::blackKey ? 50 : 130);
        }

        // A press on the overlay at p, then its release; what each sent.
        Messages press (juce::Point<int> p)
        {
            mouse::move (overlay(), p);
            mouse::press (overlay(), p);
            return plugin.takeSent();
        }

        Messages release (juce::Point<int> p)
        {
            mouse::release (overlay(), p);
            return plugin.takeSent();
        }

        Messages dragTo (juce::Point<int> p)
        {
            mouse::dragTo (overlay(), p);
            return plugin.takeSent();
        }

        // The velocity a press at p plays (0 when it plays nothing).
        int velocityOfPressAt (juce::Point<int> p)
        {
            const auto sent = press (p);
            release (p);
            return sent.empty() ? 0 : (int) sent.front()[2];
        }

        PluginWithSynth plugin;
    };

    constexpr int lowerZone = 130, upperZone = 50;
}

//==============================================================================
TEST_F (DrawerFixture, ClickOnTheLowestKeyPlaysAndReleasesItsNoteOnTheSynthesizer)
{
    const auto p = on (0, lowerZone);

    EXPECT_EQ (press (p), Messages ({ noteOn (0x18, 0x64) }));
    EXPECT_EQ (release (p), Messages ({ noteOff (0x18) }));

    ASSERT_TRUE (plugin.synth.waitUntilIdle());
    EXPECT_EQ (plugin.synth.lastNoteOn(), 24);
    EXPECT_EQ (plugin.synth.lastVelocity(), 100);
    EXPECT_EQ (plugin.synth.notesOn(), 1);
    EXPECT_EQ (plugin.synth.notesOff(), 1);

    // Nothing of the keys reaches the host.
    juce::MidiBuffer hostMidi;
    juce::AudioBuffer<float> audio (2, 64);
    plugin.processor->processBlock (audio, hostMidi);
    EXPECT_TRUE (hostMidi.isEmpty());
    EXPECT_TRUE (plugin.host.changes.empty());
}

TEST_F (DrawerFixture, KeyLightFollowsTwentyMillisecondsAfterNoteOnAndThirtyAfterNoteOff)
{
    auto& k = key (4);
    const auto p = on (4, lowerZone);

    // The light changes when the key's timer has run (a repaint of the whole
    // window in between may show it earlier), not at once.
    press (p);
    EXPECT_TRUE (k.isSounding());
    EXPECT_FALSE (k.isDrawnDown());
    EXPECT_EQ (k.getTimerInterval(), PianoKey::lightOnDelayMs);
    EXPECT_TRUE (pumpUntil ([&] { return k.isDrawnDown() && ! k.isTimerRunning(); }, 5000));

    release (p);
    EXPECT_FALSE (k.isSounding());
    EXPECT_TRUE (k.isDrawnDown());
    EXPECT_EQ (k.getTimerInterval(), PianoKey::lightOffDelayMs);
    EXPECT_TRUE (pumpUntil ([&] { return ! k.isDrawnDown() && ! k.isTimerRunning(); }, 5000));
}

TEST_F (DrawerFixture, GlideReleasesTheOldKeyOnOneDragEventAndStrikesTheNextOnTheFollowing)
{
    // C, C# and D in the upper zone, where the black key counts.
    EXPECT_EQ (press (on (0, upperZone)), Messages ({ noteOn (24, 100) }));
    EXPECT_TRUE (dragTo ({ 9, upperZone }).empty());                       // still on C
    EXPECT_EQ (dragTo (on (1, upperZone)), Messages ({ noteOff (24) }));
    EXPECT_EQ (dragTo (on (1, upperZone + 2)), Messages ({ noteOn (25, 100) }));
    EXPECT_TRUE (dragTo (on (1, upperZone + 4)).empty());
    EXPECT_EQ (dragTo (on (2, upperZone)), Messages ({ noteOff (25) }));
    EXPECT_EQ (dragTo (on (2, upperZone + 2)), Messages ({ noteOn (26, 100) }));
    EXPECT_EQ (release (on (2, upperZone + 2)), Messages ({ noteOff (26) }));

    for (int i = 0; i < PianoPad::numKeys; ++i)
        EXPECT_FALSE (key (i).isSounding()) << i;
}

TEST_F (DrawerFixture, GlideStartsAtThePressedKeyNotWhereTheLastGlideEnded)
{
    // A glide that ends on D.
    press (on (0, upperZone));
    dragTo (on (2, upperZone));
    dragTo (on (2, upperZone + 2));
    release (on (2, upperZone + 2));

    // Pressing C# and gliding straight onto D releases C# and plays D.
    EXPECT_EQ (press (on (1, upperZone)), Messages ({ noteOn (25, 100) }));
    EXPECT_EQ (dragTo (on (2, upperZone)), Messages ({ noteOff (25) }));
    EXPECT_EQ (dragTo (on (2, upperZone + 2)), Messages ({ noteOn (26, 100) }));
    EXPECT_EQ (release (on (2, upperZone + 2)), Messages ({ noteOff (26) }));
}

TEST_F (DrawerFixture, UpperZoneJustRightOfABlackKeyStillPlaysIt)
{
    auto& cSharp = key (1);
    const int edge = cSharp.getRight();   // first column right of the key

    EXPECT_EQ (overlay().keyAt (edge, upperZone), 1);
    EXPECT_EQ (overlay().keyAt (edge + 1, upperZone), 1);
    EXPECT_EQ (overlay().keyAt (edge + 2, upperZone), 2);
    EXPECT_EQ (overlay().keyAt (edge, lowerZone), 2);   // below the black keys only white keys count
    EXPECT_EQ (overlay().keyAt (0, upperZone), 0);

    EXPECT_EQ (press ({ edge, upperZone }), Messages ({ noteOn (25, 100) }));
    release ({ edge, upperZone });
    EXPECT_EQ (press ({ edge + 2, upperZone }), Messages ({ noteOn (26, 100) }));
    release ({ edge + 2, upperZone });
}

TEST_F (DrawerFixture, OctaveStripWindowDecidesTheNotesAndOctaveSixSilencesTheTopKeys)
{
    // Octave 2 (the start): key 0 plays 24, key 64 plays 88.
    EXPECT_EQ (press (on (64, lowerZone)), Messages ({ noteOn (88, 100) }));
    release (on (64, lowerZone));

    // The right end of the octave strip selects the highest window.
    auto& strip = *plugin.drawer().octaveStrip;
    mouse::click (strip, { strip.getWidth() - 1, 5 });
    EXPECT_EQ (plugin.state().keyOctave.load(), 6);
    EXPECT_EQ (strip.getLowestNote(), 72);

    EXPECT_EQ (press (on (0, lowerZone)), Messages ({ noteOn (72, 100) }));
    release (on (0, lowerZone));
    EXPECT_EQ (press (at (55)), Messages ({ noteOn (127, 100) }));
    release (at (55));

    for (int i = 56; i < PianoPad::numKeys; ++i)
    {
        EXPECT_TRUE (press (at (i)).empty()) << i;
        EXPECT_FALSE (key (i).isSounding()) << i;
        EXPECT_TRUE (release (at (i)).empty()) << i;
    }
}

TEST_F (DrawerFixture, FixedVelocityPlaysTheSameWhereverTheKeyIsPressed)
{
    plugin.drawer().velocityIndicator->setVelocity (100);

    for (int y : { 2, 40, 102, 150 })
        EXPECT_EQ (velocityOfPressAt (on (0, y)), 100) << y;
}

TEST_F (DrawerFixture, VelocityByPositionAtDesignScale)
{
    plugin.drawer().velocityIndicator->setVelocity (3);
    ASSERT_EQ (plugin.state().keyVelocity.load(), 3);

    struct Case { int key, y, velocity; };
    const Case cases[] =
    {
        { 0, 40, 5 }, { 0, 52, 5 }, { 0, 102, 63 }, { 0, 150, 124 },   // white: the lowest 100 pixels
        { 1, 2, 5 }, { 1, 50, 63 }, { 1, 99, 125 },                      // black: the whole height
    };

    for (const auto& c : cases)
        EXPECT_EQ (velocityOfPressAt (on (c.key, c.y)), c.velocity) << c.key << " at " << c.y;
}

TEST_F (DrawerFixture, KeyReleaseStopsTheNoteItStartedAfterTheOctaveChanged)
{
    auto& k = key (7);
    k.noteOn (lowerZone);
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOn (31, 100) }));

    plugin.state().keyOctave = 4;
    k.noteOff();
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOff (31) }));

    // At the top: a note that started at octave 4 ends even when octave 6
    // would put the key above 127.
    auto& top = key (60);
    top.noteOn (lowerZone);
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOn (108, 100) }));
    plugin.state().keyOctave = 6;
    top.noteOff();
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOff (108) }));
    EXPECT_FALSE (top.isSounding());
}

// The channel half of the mend above: a key held while the channel changes
// stops its note on the channel it started on.
TEST_F (DrawerFixture, KeyReleaseStopsTheNoteOnItsOwnChannelAfterTheChannelChanged)
{
    auto& k = key (7);
    k.noteOn (lowerZone);
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOn (31, 100) }));

    plugin.state().setMidiChannel (5);
    k.noteOff();
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOff (31, 1) }));
    EXPECT_FALSE (k.isSounding());

    // Through the mouse: pressed on channel 5, released after a change to 9.
    const auto p = at (7);
    EXPECT_EQ (press (p), Messages ({ noteOn (31, 100, 5) }));
    plugin.state().setMidiChannel (9);
    EXPECT_EQ (release (p), Messages ({ noteOff (31, 5) }));
}

TEST_F (DrawerFixture, ClosingTheEditorStopsHeldNotes)
{
    key (12).noteOn (lowerZone);
    plugin.drawer().computerKeys->setKeyDownQuery ([] (int) { return true; });
    plugin.drawer().computerKeys->keyPressed (juce::KeyPress ('x'));
    EXPECT_EQ (plugin.takeSent().size(), 2u);

    plugin.window->close();
    const auto sent = plugin.takeSent();
    EXPECT_EQ (sent.size(), 2u);
    EXPECT_NE (std::find (sent.begin(), sent.end(), noteOff (36)), sent.end());
    EXPECT_NE (std::find (sent.begin(), sent.end(), noteOff (38)), sent.end());
}

//==============================================================================
// Releasing the drawer: top > closed - half closes, top > open - half opens, a
// higher top stays; it never goes above the top bar or below the closed place.
TEST (KeyboardDrawer, HandleAndTextStripSnapTheDrawerClosedOpenOrLeaveIt)
{
    struct Size { int width, height; };

    for (const auto size : { Size { 1148, 700 }, Size { 975, 595 } })
    {
        PluginWithSynth plugin (size.width, size.height);
        auto& drawer = plugin.drawer();
        const float s = drawer.getScale();
        const int closed = size.height - (int) (20 * s), open = (int) (528 * s);

        EXPECT_EQ (drawer.getY(), closed);

        struct Case { int top, after; };
        const Case cases[] =
        {
            { closed - 10, closed },
            { closed - (int) (86 * s) + 1, closed },
            { closed - (int) (86 * s), open },
            { open - (int) (86 * s) + 1, open },
            { open - (int) (86 * s), open - (int) (86 * s) },
            { 300, 300 },
            { 5, 23 },
        };

        for (const auto& c : cases)
        {
            plugin.main().layoutPages();   // every layout closes the drawer
            ASSERT_EQ (drawer.getY(), closed);

            plugin.dragDrawerTo (c.top);
            EXPECT_EQ (drawer.getY(), c.after) << size.width << ": handle let go at " << c.top;
        }

        // The computer-keyboard strip drags the drawer as the handle does.
        for (const auto& c : cases)
        {
            plugin.main().layoutPages();
            auto& strip = *drawer.computerKeys;
            const auto grab = plugin.main().getLocalPoint (&strip, juce::Point<int> (100, 6));
            mouse::drag (plugin.main(), grab, grab + juce::Point<int> (0, c.top - drawer.getY()));
            pumpMessages (10);
            EXPECT_EQ (drawer.getY(), c.after) << size.width << ": strip let go at " << c.top;
        }

        // Below the handle the drawer's own area does not drag it.
        plugin.main().layoutPages();
        plugin.openDrawer();
        ASSERT_EQ (drawer.getY(), open);
        const auto body = juce::Point<int> (30, open + (int) (165 * s));
        mouse::drag (plugin.main(), body, body - juce::Point<int> (0, 200));
        EXPECT_EQ (drawer.getY(), open);
        EXPECT_FALSE (drawer.isDragging());
    }
}

//==============================================================================
// The drawer comes to front when it is used, over the write dialog and the
// MIDI setup page: opened with the top bar's WRITE or MIDI, the drawer is
// dragged open by its handle, its pitch wheel bends and a key plays on the
// synthesizer, it is dragged closed again, and the dialog's CANCEL or the
// page's OK closes it. (Let go over the write dialog, the drawer went behind
// it, out of reach; the MIDI setup page lay over its handle.)
TEST (KeyboardDrawer, DrawerNoLongerEndsBehindTheWriteDialogOrTheMidiSetupPage)
{
    struct Overlay
    {
        const char* what;
        int topBarButton;
        std::function<QelBut& (MainComp&)> closeButton;
        std::function<bool (MainComp&)> isOpen;
    };

    const Overlay overlays[] =
    {
        { "write dialog", EditorButtonId::write, [] (MainComp& m) -> QelBut& { return *m.getWriteDialog()->cancelButton; },
          [] (MainComp& m) { return m.writeDialogOpen && m.getWriteDialog() != nullptr; } },
        { "MIDI setup page", EditorButtonId::midi, [] (MainComp& m) -> QelBut& { return m.getMidiSetup()->getOkButton(); },
          [] (MainComp& m) { return m.midiSetupShown && m.getMidiSetup() != nullptr; } },
    };

    struct Size { int width, height; };

    for (const auto size : { Size { 1148, 700 }, Size { 975, 595 } })
    {
        PluginWithSynth plugin (size.width, size.height);
        auto& main = plugin.main();
        auto& drawer = plugin.drawer();
        const float s = drawer.getScale();

        for (const auto& overlay : overlays)
        {
            SCOPED_TRACE (juce::String (overlay.what) + " at " + juce::String (size.width));
            auto* button = main.getAppBar()->findButton (overlay.topBarButton);
            mouse::click (*button, button->getLocalBounds().getCentre());
            pumpMessages (20);
            ASSERT_TRUE (overlay.isOpen (main));

            plugin.openDrawer();
            EXPECT_EQ (drawer.getY(), (int) (KeyBrd::openTop * s));
            plugin.takeSent();

            auto& wheel = *drawer.pitchWheel;
            const juce::Point<int> grip (wheel.getWidth() / 2, (int) (80.0f * s));
            mouse::move (wheel, grip);
            mouse::press (wheel, grip);
            mouse::dragTo (wheel, grip - juce::Point<int> (0, 10));
            mouse::release (wheel, grip - juce::Point<int> (0, 10));
            const auto bent = plugin.takeSent();
            ASSERT_EQ (bent.size(), 2u);
            EXPECT_EQ (bent.front()[0], 0xe0);
            EXPECT_GT ((int) bent.front()[2], 64);
            EXPECT_EQ (bent.back(), bytes ({ 0xe0, 0, 64 }));

            auto& pad = *drawer.piano;
            auto& key = pad.getKey (0);
            const juce::Point<int> onKey (key.getX() + key.getWidth() / 2, (int) (130.0f * s));
            mouse::move (pad.getOverlay(), onKey);
            mouse::press (pad.getOverlay(), onKey);
            mouse::release (pad.getOverlay(), onKey);
            EXPECT_EQ (plugin.takeSent(), Messages ({ noteOn (24, 100), noteOff (24) }));

            ASSERT_TRUE (plugin.synth.waitUntilIdle());
            EXPECT_EQ (plugin.synth.lastNoteOn(), 24);
            EXPECT_EQ (plugin.synth.pitchBend(), 8192);

            plugin.dragDrawerTo (drawer.getClosedTop());
            EXPECT_EQ (drawer.getY(), drawer.getClosedTop());

            auto& close = overlay.closeButton (main);
            mouse::click (close, close.getLocalBounds().getCentre());
            pumpMessages (20);
            EXPECT_FALSE (overlay.isOpen (main));
        }
    }
}

//==============================================================================
// Velocity by position is measured in design units, so every part of the key
// plays at every editor size (in pixels, a larger editor would silence the
// bottom of the keys and a smaller one never reach the top velocities).
TEST (KeyboardDrawer, VelocityByPositionMeasuresThePressInDesignUnitsAtEverySize)
{
    struct Case { int width, height, y, velocity; };
    const Case cases[] =
    {
        { 975, 595, 87, 64 },      // 102.4 design units; in pixels: 44
        { 975, 595, 127, 123 },    // 149.5; in pixels: 95
        { 975, 595, 30, 5 },
        { 1377, 840, 175, 119 },   // 145.9; in pixels: nothing (below 152)
        { 1377, 840, 122, 63 },    // 101.7
    };

    for (const auto& c : cases)
    {
        PluginWithSynth plugin (c.width, c.height);
        plugin.openDrawer();
        plugin.drawer().velocityIndicator->setVelocity (0);
        plugin.takeSent();

        auto& overlay = plugin.drawer().piano->getOverlay();
        const juce::Point<int> p (plugin.drawer().piano->getKey (0).getWidth() / 2, c.y);
        mouse::move (overlay, p);
        mouse::press (overlay, p);
        const auto sent = plugin.takeSent();
        mouse::release (overlay, p);

        ASSERT_EQ (sent.size(), 1u) << c.width << " at " << c.y;
        EXPECT_EQ ((int) sent.front()[2], c.velocity) << c.width << " at " << c.y;
    }
}

TEST (KeyboardDrawer, VelocityForPressTable)
{
    struct Case { int kind, y; float scale; int velocity; };
    const Case cases[] =
    {
        { PianoKey::whiteKey, 40, 1.0f, 5 },  { PianoKey::whiteKey, 102, 1.0f, 63 },
        { PianoKey::whiteKey, 152, 1.0f, 127 }, { PianoKey::whiteKey, 153, 1.0f, -1 },
        { PianoKey::blackKey, 50, 1.0f, 63 }, { PianoKey::blackKey, 101, 1.0f, 127 },
        { PianoKey::blackKey, 0, 1.0f, 5 },
        { PianoKey::whiteKey, 51, 0.5f, 63 }, { PianoKey::whiteKey, 76, 0.5f, 127 },
        { PianoKey::whiteKey, 77, 0.5f, -1 }, { PianoKey::blackKey, 25, 0.5f, 63 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PianoKey::velocityForPress (c.kind, c.y, c.scale), c.velocity)
            << c.kind << " " << c.y << " " << c.scale;
}

TEST (KeyboardDrawer, PianoLayoutAtTwoScales)
{
    LinkOnDevices link;
    PianoPad pad (*link.link);

    struct Case { float s; int d; };

    for (const auto c : { Case { 1.0f, 25 }, Case { 975.0f / 1148.0f, 21 } })
    {
        pad.setScale (c.s);
        EXPECT_EQ (pad.getBounds(), juce::Rectangle<int> ((int) (210 * c.s), (int) (20 * c.s), 38 * c.d, (int) (151 * c.s)));

        int whites = 0, blacks = 0;

        for (int i = 0; i < PianoPad::numKeys; ++i)
        {
            auto& k = pad.getKey (i);

            if (k.kind == PianoKey::whiteKey)
            {
                EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (whites * c.d, 0, c.d, (int) (152 * c.s))) << i;
                ++whites;
            }
            else
            {
                EXPECT_EQ (k.getWidth(), (int) (16 * c.s)) << i;
                EXPECT_EQ (k.getHeight(), (int) (100 * c.s)) << i;
                EXPECT_TRUE (k.isAlwaysOnTop());
                ++blacks;
            }
        }

        EXPECT_EQ (whites, 38);
        EXPECT_EQ (blacks, 27);
        EXPECT_EQ (pad.getKey (1).getX(), (int) (15 * c.s));
        EXPECT_EQ (pad.getKey (13).getX(), (int) ((float) (7 * c.d) + 15 * c.s));
        EXPECT_EQ (pad.getKey (64).kind, PianoKey::whiteKey);   // ends on E
        EXPECT_EQ (pad.getOverlay().getBounds(), juce::Rectangle<int> (0, 0, pad.getWidth(), (int) (152 * c.s)));
    }
}
