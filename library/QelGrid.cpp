#include "library/QelGrid.h"

using namespace juce;

QelGrid::QelGrid (MidiCntrState& stateToUse)
    : state (&stateToUse)
{
    ignoreUnused (state);
}

QelGrid::~QelGrid() = default;

void QelGrid::setContent (int newMode, int value)
{
    mode = newMode;
    modeValue = value;
    selectedRow = -1;
}

void QelGrid::showSelectedRow (int row)
{
    selectedRow = row;
}
