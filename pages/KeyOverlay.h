#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoKey;

// The transparent layer in front of the on-screen piano's keys that turns the
// mouse into key presses: a press plays the key under the mouse, a drag glides
// from key to key (the old key is released on one drag event and the new one
// struck on the next), and letting go releases every sounding key.
//
// Above the black keys' lower edge a key's hit zone starts at its hit start,
// so a press just right of a black key still plays it; below, only the white
// keys count.
class KeyOverlay : public juce::Component
{
public:
    KeyOverlay();
    ~KeyOverlay() override;

    void addKey (PianoKey* key);

    // Index of the key under (x, y) in the overlay, or -1 for none.
    int keyAt (int x, int y) const;

    int getGlideKey() const noexcept   { return glideKey; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Array<PianoKey*> keys;   // in note order, owned by the pad
    int numKeys = 0;
    int glideKey = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyOverlay)
};
