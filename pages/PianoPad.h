#pragma once

#include "pages/KeyOverlay.h"
#include "pages/PianoKey.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class MidiCntrState;

// The on-screen piano of the keyboard drawer: 65 keys from C to the E five
// octaves higher (38 white, 27 black), in note order, with the overlay that
// plays them in front.
class PianoPad : public juce::Component
{
public:
    static constexpr int numKeys = 65;
    static constexpr int numWhiteKeys = 38;

    explicit PianoPad (MidiCntrState& state);
    ~PianoPad() override;

    // Lays out the pad and its keys for scale s.
    void setScale (float s);
    float getScale() const noexcept            { return scale; }

    PianoKey& getKey (int index) const         { return *keys.getUnchecked (index); }
    KeyOverlay& getOverlay() const noexcept    { return *overlay; }

    // Key kind (PianoKey::whiteKey or blackKey) and black-key offset in the
    // octave (design units, 0 for white keys) of a key index.
    int keyKind (int index) const              { return kinds[(size_t) index]; }
    int blackKeyOffset (int index) const       { return offsets[(size_t) index]; }

    void paint (juce::Graphics&) override;

private:
    static constexpr int tableSize = 12 * 12;

    MidiCntrState* state;
    juce::OwnedArray<PianoKey> keys;
    std::unique_ptr<KeyOverlay> overlay;
    float scale = 1.0f;
    juce::Rectangle<int> designBounds { 210, 20, 950, 151 };
    std::array<int, tableSize> kinds {};
    std::array<int, tableSize> offsets {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoPad)
};
