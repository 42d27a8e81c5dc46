#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The texts a component paints, as its paint code draws them: the component
// and its children are painted into a graphics context that draws nothing but
// records every glyph (its character, position and font), so a test reads the
// words on the screen instead of the strings the code meant to draw.
//
// One painted text is the glyphs of one text drawing call (drawText,
// drawSingleLineText, drawFittedText: a line each), with the spaces between
// them restored from the gaps. Glyphs that fall wholly outside the clip region
// of the moment are not painted and are left out.
namespace testing_support
{
    struct PaintedText
    {
        juce::String text;
        juce::Rectangle<float> area;   // in the painted component's coordinates
        juce::Point<float> baseline;   // where the first glyph sits on its baseline
        float fontHeight = 0.0f;
    };

    std::vector<PaintedText> paintedTexts (juce::Component& component);

    // Just the texts, in the order they were painted.
    juce::StringArray paintedStrings (juce::Component& component);
}
