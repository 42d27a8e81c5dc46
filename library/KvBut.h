#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button of the category filter: a light face with a black caption (white
// while pressed), darkened a little under the mouse and more while pressed. A
// press released inside the button sends an asynchronous change message.
class KvBut : public juce::Component,
              public juce::ChangeBroadcaster
{
public:
    KvBut (const juce::String& caption, int index);
    ~KvBut() override;

    int getIndex() const noexcept                   { return index; }
    const juce::String& getCaption() const noexcept { return caption; }
    bool isPressed() const noexcept                 { return pressed; }
    bool isHovered() const noexcept                 { return hovered; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String caption;
    int index;
    bool pressed = false, hovered = false;
    juce::Colour textColour { 0xff000000 }, pressedTextColour { 0xffffffff };
    float fontHeight = 12.0f;
    juce::Image face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvBut)
};
