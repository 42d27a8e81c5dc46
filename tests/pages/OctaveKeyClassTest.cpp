#include "pages/KeyboardTestSupport.h"

using namespace keyboard_test;
using namespace testing_support;

// The octave strip: which 65 notes the on-screen piano covers.
TEST (OctaveKeyClass, NotesAndPositionsOnTheStrip)
{
    struct Position { int note; float position; };
    for (const auto p : { Position { 0, 0 }, Position { 60, 125 }, Position { 65, 136 }, Position { 137, 286 } })
        EXPECT_EQ (OctaveKeyClass::positionOfNote (p.note), p.position) << p.note;

    struct Note { float position; int note; };
    for (const auto n : { Note { 125.36f, 60 }, Note { 0.0f, 0 }, Note { 3.6f, 2 }, Note { 10.8f, 5 },
                          Note { 24.9f, 11 }, Note { -30.0f, -13 }, Note { 268.0f, 129 } })
        EXPECT_EQ (OctaveKeyClass::noteAtPosition (n.position), n.note) << n.position;
}

TEST (OctaveKeyClass, ClicksMoveThePianosWindowByWholeOctaves)
{
    PluginWithSynth plugin;
    plugin.openDrawer();
    auto& strip = *plugin.drawer().octaveStrip;
    auto& state = plugin.state();

    EXPECT_EQ (strip.getLowestNote(), 24);   // octave 2 at the start
    EXPECT_FLOAT_EQ (strip.getScale(), 0.7f);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (14, 25, 188, 11));

    struct Case { int x, lowest, octave; };
    const Case cases[] =
    {
        { 100, 60, 5 },   // 100 / 0.7 - 17.5 = 125.36: white key 35.08, note 60
        { 0, 0, 0 },      // left of the first key
        { 40, 12, 1 },
        { 187, 72, 6 },   // right of the last
    };

    for (const auto& c : cases)
    {
        mouse::click (strip, { c.x, 5 });
        EXPECT_EQ (strip.getLowestNote(), c.lowest) << c.x;
        EXPECT_EQ (state.keyOctave.load(), c.octave) << c.x;
    }

    // A drag goes along; outside the strip nothing changes.
    mouse::drag (strip, { 0, 5 }, { 100, 5 }, 5);
    EXPECT_EQ (state.keyOctave.load(), 5);
    mouse::drag (strip, { 100, 5 }, { 400, 5 }, 2);
    EXPECT_EQ (state.keyOctave.load(), 5);

    // The piano then plays notes 60 to 124.
    auto& key = plugin.drawer().piano->getKey (64);
    plugin.takeSent();
    key.noteOn (130);
    key.noteOff();
    EXPECT_EQ (plugin.takeSent(), Messages ({ noteOn (124, 100), noteOff (124) }));

    // setOctave snaps down and does not change the keys' octave.
    for (const auto [given, snapped] : { std::pair { 11, 0 }, std::pair { 67, 60 }, std::pair { 80, 72 }, std::pair { -5, 0 } })
    {
        strip.setOctave (given);
        EXPECT_EQ (strip.getLowestNote(), snapped) << given;
    }

    EXPECT_EQ (state.keyOctave.load(), 5);
}
