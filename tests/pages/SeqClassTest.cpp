#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "pages/SeqClass.h"
#include "synth/RavlexAudioProcessor.h"
#include <vector>

using namespace testing_support;

// One step track on its own in a desktop window: its note names, its quantize
// rule, which step the mouse is over, what it repaints and what it draws.
namespace
{
    struct TrackFixture : ::testing::Test
    {
        TrackFixture()
        {
            host.addAndMakeVisible (track);
            track.setLayout (0, 0, 522, 155);
            pumpMessages (20);
        }

        // The track as drawn now.
        juce::Image picture()   { return snapshotOf (track); }

        TestProcessor processor;
        DesktopHost host { 1100, 700 };
        SeqClass track { *processor, 0 };
    };

    // The pixels of area in two pictures are the same.
    bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    ++n;

        return n;
    }

    void setSteps (SeqClass& track, std::initializer_list<int> values)
    {
        juce::uint8 bytes[16] {};
        int i = 0;

        for (auto v : values)
            bytes[i++] = (juce::uint8) v;

        track.setSteps (bytes);
    }
}

//==============================================================================
TEST (StepTrack, NoteNamesAreQuarterTonesWithTheOctaveAfterThem)
{
    struct Case { int value; const char* name; };
    const Case cases[] =
    {
        { 0, "C0" }, { 1, "C+0" }, { 2, "C#0" }, { 23, "B+0" }, { 24, "C1" }, { 25, "C+1" },
        { 48, "C2" }, { 49, "C+2" }, { 60, "F#2" }, { 125, "D+5" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SeqClass::noteName (c.value), c.name) << c.value;
}

// Quantizing snaps the note values 0 to 125 to whole semitones and passes
// "RST" (126) and "OFF" (127) through, so a quantizing track still reaches "OFF".
TEST (StepTrack, QuantizeLeavesRstAndOffAsTheyAre)
{
    struct Case { int value; bool quantize; int expected; };
    const Case cases[] =
    {
        { 61, true, 60 }, { 60, true, 60 }, { 0, true, 0 }, { 1, true, 0 }, { 125, true, 124 },
        { 126, true, 126 }, { 127, true, 127 }, { 200, true, 127 }, { -3, true, 0 },
        { 61, false, 61 }, { 127, false, 127 }, { 128, false, 127 }, { -1, false, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SeqClass::quantized (c.value, c.quantize), c.expected) << c.value << " " << c.quantize;
}

TEST_F (TrackFixture, StepUnderTheMouseIgnoresBoundariesAndTheSidesOfTheTrack)
{
    ASSERT_EQ (track.getStepWidth(), 32);

    struct Case { int x, step; };
    const Case cases[] = { { 0, -1 }, { 1, 0 }, { 31, 0 }, { 32, -1 }, { 33, 1 }, { 200, 6 },
                           { 511, 15 }, { 512, -1 }, { 520, -1 }, { -5, -1 } };

    for (const auto& c : cases)
        EXPECT_EQ (track.stepAt (c.x), c.step) << c.x;

    // Stretched to the large box, the steps widen with it.
    track.setLayout (88, 100, 976, 522);
    EXPECT_EQ (track.getStepWidth(), 61);
    EXPECT_EQ (track.stepAt (61 * 7 + 30), 7);
    EXPECT_FLOAT_EQ (track.getHorizontalFactor(), 976.0f / 522.0f);
    EXPECT_FLOAT_EQ (track.getVerticalFactor(), 522.0f / 155.0f);
}

TEST_F (TrackFixture, ScaleMultipliesTheDesignRectangle)
{
    track.setLayout (123, 167, 522, 155);
    track.setScale (0.5f);
    EXPECT_EQ (track.getBounds(), juce::Rectangle<int> (61, 83, 261, 77));
    EXPECT_EQ (track.getStepWidth(), 16);

    track.setScale (975.0f / 1148.0f);
    EXPECT_EQ (track.getBounds(), juce::Rectangle<int> (104, 141, 443, 131));
}

TEST_F (TrackFixture, AnIncomingStepRepaintsOnlyItsColumn)
{
    // Every area the track asks to repaint, as the component hands it on.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (SeqClass& t) : owner (t) {}

        void paint (juce::Graphics& g) override     { owner.paint (g); }
        bool invalidateAll() override               { areas.push_back (owner.getLocalBounds()); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
        void releaseResources() override {}

        SeqClass& owner;
        std::vector<juce::Rectangle<int>> areas;
    };

    auto* recorder = new RepaintRecorder (track);
    track.setCachedComponentImage (recorder);
    recorder->areas.clear();

    track.setStep (5, 70);
    EXPECT_EQ (recorder->areas, (std::vector<juce::Rectangle<int>> { { 160, 0, 32, 155 } }));

    // The value already shown repaints nothing; values are clamped.
    recorder->areas.clear();
    track.setStep (5, 70);
    EXPECT_TRUE (recorder->areas.empty());

    track.setStep (5, 300);
    EXPECT_EQ (track.getStep (5), 127);
    track.setStep (5, -4);
    EXPECT_EQ (track.getStep (5), 0);

    // Out of range steps are ignored.
    recorder->areas.clear();
    track.setStep (16, 10);
    track.setStep (-1, 10);
    EXPECT_TRUE (recorder->areas.empty());

    // Stretched over the large box, the column widens with the steps.
    track.setLayout (88, 100, 976, 522);
    recorder->areas.clear();
    track.setStep (15, 99);
    EXPECT_EQ (recorder->areas, (std::vector<juce::Rectangle<int>> { { 15 * 61, 0, 61, 522 } }));

    track.setCachedComponentImage (nullptr);
}

TEST_F (TrackFixture, StepsAtRstAndOffShowNoBarAndNoLabelOnlyTheirLitButton)
{
    const juce::Rectangle<int> column (4 * 32, 16, 32, 155 - 16);
    const juce::Rectangle<int> strip (4 * 32, 0, 32, 16);
    const juce::Colour labelOutline (0xff4797ee);

    setSteps (track, { 60, 60, 60, 60, 60 });
    const auto normal = picture();
    track.setStep (4, 126);
    const auto reset = picture();
    track.setStep (4, 127);
    const auto off = picture();

    EXPECT_GT (countColour (normal, column, labelOutline), 0);
    EXPECT_EQ (countColour (reset, column, labelOutline), 0);
    EXPECT_TRUE (sameArea (reset, off, column));
    EXPECT_FALSE (sameArea (normal, reset, column));

    // The strip button lights up, and reads "OFF" rather than "RST".
    EXPECT_FALSE (sameArea (normal, reset, strip));
    EXPECT_FALSE (sameArea (reset, off, strip));

    // The neighbour columns are untouched.
    EXPECT_TRUE (sameArea (normal, off, { 3 * 32, 0, 32, 155 }));
    EXPECT_TRUE (sameArea (normal, off, { 5 * 32, 0, 32, 155 }));

    saveSnapshot (off, "seq-track-steps-rst-off");
}

TEST_F (TrackFixture, BarTopFollowsTheValueSoTheLabelCentreSitsAtTheDragHeight)
{
    // In the design box a value v puts its label at design y 142 - v to 155 - v.
    const juce::Colour labelFill (0xff133254);

    for (int v : { 125, 100, 64, 20 })
    {
        track.setStep (0, v);
        const auto image = picture();
        const int top = 142 - v;
        EXPECT_EQ (image.getPixelAt (4, top + 6), labelFill) << v;     // inside the label, left of its text
        EXPECT_NE (image.getPixelAt (4, top - 2), labelFill) << v;     // above it
    }
}

TEST_F (TrackFixture, NoteNamesFollowTheDestination)
{
    setSteps (track, { 48, 49, 125 });

    struct Case { int destination; const char* first; const char* second; };
    const Case cases[] =
    {
        { 0, "48", "49" }, { 1, "C2", "C+2" }, { 2, "C2", "C+2" }, { 3, "C2", "C+2" }, { 4, "48", "49" }, { 47, "48", "49" },
    };

    for (const auto& c : cases)
    {
        track.setDestination (c.destination);
        picture();
        EXPECT_EQ (track.getLabelTexts()[0], c.first) << c.destination;
        EXPECT_EQ (track.getLabelTexts()[1], c.second) << c.destination;
    }

    track.setDestination (1);
    picture();
    EXPECT_EQ (track.getLabelTexts()[2], "D+5");
    saveSnapshot (track, "seq-track-note-names");
}

TEST_F (TrackFixture, ThumbnailLabelsBecomePlainBoxesBelowAFifthOfTheDesignWidth)
{
    setSteps (track, { 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64 });
    track.sizeMode = 2;
    track.setLayout (220, 20, 136, 60);

    // The label's top left pixel: its dark frame, or the plain box.
    struct Case { float scale; juce::uint32 labelCorner; };
    const Case cases[] = { { 1.0f, 0xff0d0d0d }, { 0.5f, 0xff4797ee } };

    for (const auto& c : cases)
    {
        track.setScale (c.scale);
        const float xf = track.getHorizontalFactor(), yf = track.getVerticalFactor();
        const float H = 60.0f * c.scale;
        const int labelTop = (int) ((float) (int) ((125 - 64) * (H - 30.0f * yf) / 125.0f) + 17.0f * yf);
        const int barX = (int) (xf);

        const auto image = picture();
        EXPECT_EQ (image.getPixelAt (barX, labelTop), juce::Colour (c.labelCorner)) << c.scale;
    }
}
