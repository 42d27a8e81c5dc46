/*
 * Builds an on-screen keyboard from per-index tables of key kind and black-key offset. The
 * constructor creates a PianoKey for each index and registers it with the overlay. setScale lays
 * out the white keys edge to edge, the black keys above them, and the overlay over all.
 */
#include "pages/PianoPad.h"

using namespace juce;

PianoPad::PianoPad (MidiCntrState& stateToUse)
    : state (&stateToUse)
{
    setOpaque (true);

    // One octave: C C# D D# E F F# G G# A A# B.
    static constexpr int octaveKinds[12]   = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };
    static constexpr int octaveOffsets[12] = { 0, 15, 0, 44, 0, 0, 90, 0, 116, 0, 142, 0 };

    for (size_t i = 0; i < (size_t) tableSize; ++i)
    {
        kinds[i] = octaveKinds[i % 12];
        offsets[i] = octaveOffsets[i % 12];
    }

    overlay = std::make_unique<KeyOverlay>();
    addChildComponent (*overlay);

    for (int i = 0; i < numKeys; ++i)
    {
        auto* key = keys.add (new PianoKey (*state, keyKind (i), i));
        addAndMakeVisible (key);
        overlay->addKey (key);
    }

    overlay->setVisible (true);
}

PianoPad::~PianoPad()
{
    // The overlay points at the keys: it goes first.
    overlay.reset();
    keys.clear();
}

void PianoPad::setScale (float s)
{
    scale = s;

    // At scale 1 a white key is 25 wide and the pad is 38 × 25 = 950, the design width.
    const int d = (int) (25.0f * s);   // white-key width
    setBounds ((int) ((float) designBounds.getX() * s), (int) ((float) designBounds.getY() * s),
               numWhiteKeys * d, (int) ((float) designBounds.getHeight() * s));

    const int whiteHeight = (int) (152.0f * s);
    const int blackWidth = (int) (16.0f * s), blackHeight = (int) (100.0f * s);
    int whitesBefore = 0;

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = getKey (i);

        if (keyKind (i) == PianoKey::whiteKey)
        {
            const int x = d * whitesBefore++;
            key.setBounds (x, 0, d, whiteHeight);
            key.hitStart = (float) x;
        }
    }

    // Black keys are placed after the white keys because each one overwrites the hitStart of the
    // white key after it.
    for (int i = 0; i < numKeys; ++i)
    {
        if (keyKind (i) != PianoKey::blackKey)
            continue;

        auto& key = getKey (i);
        // The octave start is seven white widths per octave, plus the scaled offset: index 13 at
        // scale 1 gives 175 + 15 = 190.
        const int x = (int) ((float) (7 * d * (i / 12)) + (float) blackKeyOffset (i) * s);
        key.setBounds (x, 0, blackWidth, blackHeight);
        key.hitStart = (float) x;
        key.setAlwaysOnTop (true);
        key.toFront (false);

        // A press in the upper zone just right of the black key still plays it.
        if (i + 1 < numKeys)
            getKey (i + 1).hitStart = (float) (x + blackWidth) + 2.0f * s;
    }

    for (auto* key : keys)
        key->setScale (s);

    overlay->setBounds (0, 0, getWidth(), whiteHeight);
    // Switching the flag off and on re-applies it, which brings the overlay in front of the black
    // keys just raised above the white ones.
    overlay->setAlwaysOnTop (false);
    overlay->setAlwaysOnTop (true);
}

void PianoPad::paint (Graphics& g)
{
    g.fillAll (Colour (0xff111111));
}
