#include "pages/KeyBrd.h"

using namespace juce;

KeyBrd::KeyBrd (MidiCntrState& stateToUse)
    : state (&stateToUse)
{
    pitchWheel = std::make_unique<WheelCnt> (*state, 64, true);
    modWheel = std::make_unique<WheelCnt> (*state, 0, false);
    setSize (1148, 172);
}

KeyBrd::~KeyBrd()
{
    modWheel.reset();
    pitchWheel.reset();
}

void KeyBrd::setScale (float s)
{
    scale = s;
    setBounds (0, (int) (680.0f * s), (int) (1148.0f * s), (int) (172.0f * s));

    // Clearing and setting the flag again brings the drawer in front of its siblings.
    setAlwaysOnTop (false);
    setAlwaysOnTop (true);
}
