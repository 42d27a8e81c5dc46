#include "library/WriteSnd.h"

using namespace juce;

WriteSnd::WriteSnd (MidiCntrState& stateToUse, int bankToWrite, int programToWrite, const String& programName, int programCategory)
    : bank (bankToWrite), program (programToWrite), category (programCategory), name (programName), state (&stateToUse)
{
    writeButton = std::make_unique<QelBut> ("WRITE", 999, QelButStyle::dialogButton);
    addChildComponent (*writeButton);
    writeButton->setup (0, 0, 70, 18, true);

    cancelButton = std::make_unique<QelBut> ("CANCEL", 999, QelButStyle::dialogButton);
    addChildComponent (*cancelButton);
    cancelButton->setup (0, 0, 70, 18, true);

    grid = std::make_unique<QelGrid> (*state);
    addChildComponent (*grid);
    grid->setContent (0, bank);
}

WriteSnd::~WriteSnd()
{
    grid.reset();
    cancelButton.reset();
    writeButton.reset();
}

void WriteSnd::layoutPage (int width, int height)
{
    setBounds (0, 23, width, height);
}
