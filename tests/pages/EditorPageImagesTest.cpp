#include <gtest/gtest.h>
#include "pages/EditorPageImages.h"
#include "editor/SetupImages.h"

// Every picture of the editor page decodes at the size its drawing code relies on.
TEST (EditorPageImages, EveryPictureDecodesAtItsSize)
{
    struct Case { const char* name; juce::Image image; int w, h; };

    const Case cases[] = {
        { "knob strip",          EditorPageImages::knobStripImage(),          3188, 56 },
        { "switch strip",        EditorPageImages::switchStripImage(),          74, 20 },
        { "list field",          EditorPageImages::listFieldImage(),           200, 18 },
        { "list arrow",          EditorPageImages::listArrowImage(),            14, 18 },
        { "list label",          EditorPageImages::listLabelImage(),           113, 17 },
        { "envelope background", EditorPageImages::envelopeBackgroundImage(),  218, 73 },
        { "synth logo",          EditorPageImages::synthLogoImage(),           200, 65 },
        { "maker logo",          EditorPageImages::synthMakerLogoImage(),      179, 52 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.image.isValid()) << c.name;
        EXPECT_EQ (c.image.getWidth(), c.w) << c.name;
        EXPECT_EQ (c.image.getHeight(), c.h) << c.name;
    }

    static_assert (EditorPageImages::knobFramePitch * (EditorPageImages::knobFrameCount - 1)
                     + EditorPageImages::knobFrameSize == 3188, "55 frames at a pitch of 58 fill the strip");
}

// The global settings panel turns the same knob as the editor page: one decoded strip.
TEST (EditorPageImages, GlobalKnobsDrawTheEditorPagesKnobStrip)
{
    const auto global = SetupImages::globalKnobStrip();
    const auto editor = EditorPageImages::knobStripImage();

    ASSERT_TRUE (global.isValid());
    EXPECT_TRUE (global == editor);   // the same shared pixel data, not a copy
    EXPECT_EQ (SetupImages::knobFramePitch, EditorPageImages::knobFramePitch);
    EXPECT_EQ (SetupImages::knobFrameSize, EditorPageImages::knobFrameSize);
    EXPECT_EQ (SetupImages::knobFrames, EditorPageImages::knobFrameCount);
}
