#pragma once

#include "editor/EditorCodes.h"
#include "editor/qelbutListener.h"
#include "editor/qelbutChangeListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The push button of every page and dialog: a check box (style 1), a painted
// button (5), an image button (99), or a juce::TextButton inside with the
// caption drawn over it (130, 135, 140). Its text and id are fixed at
// construction; its look is built once by setup.
//
// A click tells first every change listener, then every id listener, each list
// from the last added to the first. Painted, image and check-box buttons
// report on the press; buttons with an inner TextButton on its click (release
// inside). A listener may remove its owner from inside the click, but must
// leave the deleting until the click has returned.
class QelBut : public juce::Component,
               public juce::Button::Listener
{
public:
    QelBut (const juce::String& text, int id, int style);
    ~QelBut() override;

    // Builds the look of the style, then, when applyBounds is set, setBounds (x, y, w, h).
    void setup (int x, int y, int w, int h, bool applyBounds);

    void addListener (qelbutListener* listener);
    void addChangeListener (qelbutChangeListener* listener);
    void notifyListeners();

    int getId() const noexcept                  { return id; }
    int getStyle() const noexcept               { return style; }
    const juce::String& getText() const noexcept { return text; }
    bool getOnState() const noexcept            { return onState; }
    void setOnState (bool on);
    bool isPressed() const noexcept             { return pressed; }
    float getFontHeight() const noexcept        { return fontHeight; }
    void setFontHeight (float height);

    // The inner juce::TextButton of styles 130, 135 and 140 (null before setup and for other styles).
    juce::TextButton* getInnerButton() const noexcept { return innerButton.get(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;

private:
    bool hasInnerButton() const noexcept        { return style > 100; }
    bool ignoresOwnMouse() const noexcept       { return style == QelButStyle::barButton || style == QelButStyle::barButtonFlat; }
    juce::Rectangle<int> innerButtonBounds() const;
    void paintPainted (juce::Graphics& g, int w, int h);
    void paintImageButton (juce::Graphics& g, int w, int h);
    void paintCheckBox (juce::Graphics& g, int w, int h);

    juce::Array<qelbutListener*> idListeners;
    juce::Array<qelbutChangeListener*> changeListeners;
    juce::CriticalSection listenerLock;

    bool onState = false;
    const juce::String text;
    int imageHeight = 22;
    int imageTextHeight = 12;
    const int id;
    juce::Colour highlightColour, shadowColour, fillColour, pressedFillColour, textColour, pressedTextColour;
    const int style;
    float fontHeight = 13.0f;
    std::unique_ptr<juce::TextButton> innerButton;
    bool pressed = false;
    juce::Image checkBoxOffImage, checkBoxOnImage, wideButtonOffImage, wideButtonOnImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelBut)
};
