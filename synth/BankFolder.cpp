/*
 * Paints its whole area white, and its layout step does nothing.
 */
#include "synth/BankFolder.h"

BankFolder::BankFolder()
{
    setSize (600, 400);
}

BankFolder::~BankFolder() = default;

void BankFolder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}

void BankFolder::resized() {}
