#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Keeps a window of the plug-in still while something else must be answered
// or finished first (a dialog of the plug-in shows; in the librarian, a bank
// transfer runs too): a transparent component that its parent (the content
// of the window) keeps in front of its other children and at its own size.
//
// While held it is on the screen: every press, wheel turn and move of the
// pointer in the window reaches it and nothing behind it (a press runs
// onPress: the dialog comes to the front), and the keys that come to the
// window reach nothing either: the parent calls keysEntered whenever the
// keyboard focus enters it, and the component that took the focus gives it
// away again (without asking the window system for anything), so the keys
// go to no component of the window. Released, it leaves the screen, and the
// component that lost the focus to it gets it back when its window still has
// the window system's focus and nothing else took it meanwhile.
//
// Nothing is held modal in JUCE's sense: the window and its editor can be
// deleted at any moment.
class InputShield : public juce::Component
{
public:
    InputShield();
    ~InputShield() override;

    void setHeld (bool shouldHold);
    bool isHeld() const noexcept   { return held; }

    // The parent's keyboard focus changed (its focusOfChildComponentChanged
    // or focusGained): while held, a component of the window that took it gives it away.
    void keysEntered();

    // A press while held.
    std::function<void()> onPress;

    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseMagnify (const juce::MouseEvent&, float) override {}

private:
    bool held = false;
    juce::Component::SafePointer<juce::Component> keysTakenFrom;

    JUCE_DECLARE_NON_COPYABLE (InputShield)
};
