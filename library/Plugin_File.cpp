#include "library/Plugin_File.h"

using namespace juce;

Plugin_File::Plugin_File (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    ignoreUnused (processor);
}

Plugin_File::~Plugin_File() = default;

void Plugin_File::showRow (int row)
{
    if (isPositiveAndBelow (row, 128))
        selectedRow = row;
}
