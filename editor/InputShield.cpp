#include "editor/InputShield.h"

using namespace juce;

InputShield::InputShield()
{
    // A press on it must not move the keyboard focus: JUCE would look for a
    // component of the window that wants it and ask the window system for it.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAlwaysOnTop (true);
    setOpaque (false);
    setVisible (false);
}

InputShield::~InputShield() = default;

void InputShield::setHeld (bool shouldHold)
{
    if (held == shouldHold)
        return;

    held = shouldHold;

    if (held)
    {
        parentSizeChanged();
        toFront (false);
        setVisible (true);
        keysEntered();
        return;
    }

    setVisible (false);

    auto* takenFrom = keysTakenFrom.getComponent();
    keysTakenFrom = nullptr;

    if (takenFrom != nullptr && takenFrom->isShowing() && Component::getCurrentlyFocusedComponent() == nullptr)
        if (auto* peer = takenFrom->getPeer(); peer != nullptr && peer->isFocused())
            takenFrom->grabKeyboardFocus();
}

void InputShield::keysEntered()
{
    auto* parent = getParentComponent();

    if (! held || parent == nullptr)
        return;

    auto* focused = Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || (focused != parent && ! parent->isParentOf (focused)))
        return;

    keysTakenFrom = focused;
    focused->giveAwayKeyboardFocus();
}

void InputShield::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void InputShield::mouseDown (const MouseEvent&)
{
    if (held && onPress)
        onPress();
}
