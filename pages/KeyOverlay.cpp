/*
 * Turns mouse presses and drags over the piano into noteOn and noteOff calls on the registered
 * keys, which the pad owns. keyAt picks the key, and glideKey links a press, its drags and its
 * release.
 */
#include "pages/KeyOverlay.h"
#include "pages/PianoKey.h"

using namespace juce;

KeyOverlay::KeyOverlay()
{
    setOpaque (false);
    setMouseCursor (MouseCursor::PointingHandCursor);
}

KeyOverlay::~KeyOverlay() = default;

void KeyOverlay::addKey (PianoKey* key)
{
    keys.add (key);
    numKeys = keys.size();
}

int KeyOverlay::keyAt (int x, int y) const
{
    if (numKeys == 0)
        return -1;

    // The second key's height is used as the black keys' lower edge; with only one key, the
    // white-key rule applies at every height.
    const int blackKeyHeight = numKeys > 1 ? keys.getUnchecked (1)->getHeight() : 0;

    if (y < blackKeyHeight)
    {
        int found = 0;

        // Keeps the last key whose hit start is at or left of x, so keys must be added in note
        // order; it returns 0 when none qualifies.
        for (int i = 0; i < numKeys; ++i)
            if (keys.getUnchecked (i)->hitStart <= (float) x)
                found = i;

        return found;
    }

    int found = -1;

    for (int i = 0; i < numKeys; ++i)
    {
        auto* key = keys.getUnchecked (i);

        if (key->kind == PianoKey::whiteKey && key->getX() <= x)
            found = i;
    }

    return found;
}

void KeyOverlay::mouseDown (const MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);

    // The pressed key is where the glide starts: the next key the mouse
    // reaches releases it, whatever key an earlier glide ended on.
    glideKey = k;

    if (k >= 0)
        keys.getUnchecked (k)->noteOn (e.y);
}

void KeyOverlay::mouseDrag (const MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);

    if (k < 0 || k == glideKey)
        return;

    if (glideKey < 0)
    {
        glideKey = k;
        keys.getUnchecked (k)->noteOn (e.y);
    }
    else
    {
        keys.getUnchecked (glideKey)->noteOff();
        glideKey = -1;
    }
}

void KeyOverlay::mouseUp (const MouseEvent&)
{
    for (auto* key : keys)
        key->noteOff();
}
