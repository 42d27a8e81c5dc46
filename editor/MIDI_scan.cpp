#include "editor/MIDI_scan.h"

using namespace juce;

MIDI_scan::MIDI_scan (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    ignoreUnused (state);
}

MIDI_scan::~MIDI_scan() = default;
