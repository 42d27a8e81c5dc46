#include "editor/Global_Container.h"

using namespace juce;

Global_Container::Global_Container (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    ignoreUnused (state);
}

Global_Container::~Global_Container() = default;

Component* Global_Container::getControl (int) const
{
    return nullptr;
}
