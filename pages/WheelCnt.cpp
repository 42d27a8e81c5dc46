#include "pages/WheelCnt.h"

using namespace juce;

WheelCnt::WheelCnt (MidiCntrState& stateToUse, int initialValue, bool isPitch)
    : pitch (isPitch), state (&stateToUse), value (jlimit (0, 127, initialValue))
{
    ignoreUnused (state);
}

WheelCnt::~WheelCnt() = default;

void WheelCnt::setValue (int newValue, bool)
{
    value = jlimit (0, 127, newValue);
}
