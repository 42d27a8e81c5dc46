#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text label with an optional filled (and framed) background. A press inside
// its border sends a change message to whoever listens.
class QelLabel : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    QelLabel();
    ~QelLabel() override;

    void setup (const juce::String& text, const juce::String& typefaceName, float height, int justificationFlags);

    // frameMode 0: no background; 1: filled; 2: filled with a 0xff9f9f9f border.
    void setBackground (int frameMode, juce::uint32 fill);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept     { return text; }

    int getFrameMode() const noexcept                { return frameMode; }
    float getFontHeight() const noexcept             { return fontHeight; }
    int getJustificationFlags() const noexcept       { return justificationFlags; }
    juce::Colour getFillColour() const noexcept      { return fillColour; }
    juce::Colour getTextColour() const noexcept      { return textColour; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    int frameMode = 0;
    float fontHeight = 12.0f;
    juce::Colour textColour { 0xffffffff };
    juce::String typefaceName;
    juce::String text;
    int justificationFlags = juce::Justification::left;
    int fontStyleFlags = juce::Font::plain;
    juce::Colour fillColour { 0xff000000 };
    juce::Colour borderColour { 0xff9f9f9f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelLabel)
};
