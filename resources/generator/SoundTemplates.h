// Sound design of the default program and of the factory banks.
#pragma once

#include "ProgramFormat.h"

#include <string>
#include <vector>

namespace sounds
{
struct FactoryProgram
{
    int category = 0;
    std::string name;
    progfmt::Record record {};
};

// The plain starting sound: one sawtooth, open filter, gate-like amp envelope,
// no modulation, arpeggiator and sequencer off, category 0.
progfmt::Record makeInitProgram();

// Every factory program, grouped by category 1-25 in category order.
// Throws std::runtime_error when the sound tables are inconsistent.
std::vector<FactoryProgram> makeFactoryPrograms();

const char* categoryName(int category);   // 0-25, else ""

} // namespace sounds
