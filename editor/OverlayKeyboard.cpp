/*
 * Keeps an overlay's keyboard focus while held. The constructor makes the overlay focusable and
 * listens to its keys, and take grabs the focus once the held overlay is showing.
 */
#include "editor/OverlayKeyboard.h"

using namespace juce;

OverlayKeyboard::OverlayKeyboard (Component& overlayToHold)
    : ComponentMovementWatcher (&overlayToHold), overlay (overlayToHold)
{
    overlay.setWantsKeyboardFocus (true);
    overlay.addKeyListener (this);
}

OverlayKeyboard::~OverlayKeyboard()
{
    overlay.removeKeyListener (this);
}

void OverlayKeyboard::hold()
{
    held = true;
    take();
}

void OverlayKeyboard::release()
{
    held = false;
}

void OverlayKeyboard::take()
{
    if (! held || ! overlay.isShowing())
        return;

    beenOnScreen = true;

    if (! overlay.hasKeyboardFocus (true))
        overlay.grabKeyboardFocus();
}
