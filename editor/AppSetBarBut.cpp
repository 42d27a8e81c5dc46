/*
 * Draws the menu button as three black 20-by-3 bars six pixels apart and, on release, records
 * command 128 and broadcasts a change.
 */
#include "editor/AppSetBarBut.h"

using namespace juce;

AppSetBarBut::AppSetBarBut (MidiCntrState& stateToUse)
    : state (&stateToUse)
{
    ignoreUnused (state);
    setSize (36, 36);
}

AppSetBarBut::~AppSetBarBut() = default;

void AppSetBarBut::resized() {}

void AppSetBarBut::mouseUp (const MouseEvent&)
{
    command = openLibrarianCommand;
    sendChangeMessage();
}

void AppSetBarBut::paint (Graphics& g)
{
    g.setColour (Colour (0xff000000));
    g.fillRect (8, 8, 20, 3);
    g.fillRect (8, 14, 20, 3);
    g.fillRect (8, 20, 20, 3);
}
