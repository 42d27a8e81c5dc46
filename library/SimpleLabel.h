#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain line of text on a filled background: the category counters and the
// library page's filter label. The text is drawn in the top 20 pixels, Arial
// at the label's height and style, shortened with an ellipsis when too long.
class SimpleLabel : public juce::Component
{
public:
    // fontStyle: 0 plain, 1 bold.
    SimpleLabel (float fontHeight, juce::Colour background, int fontStyle, juce::Justification justification);
    ~SimpleLabel() override;

    void setText (const juce::String& newText);

    // The decimal digits of n, or nothing when n is below 1.
    void setNumber (int n);

    const juce::String& getText() const noexcept   { return text; }
    void setTextColour (juce::Colour colour);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String text;
    juce::Colour background;
    juce::Colour textColour { 0xffffffff };
    float fontHeight;
    int fontStyle;
    juce::Justification justification;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleLabel)
};
