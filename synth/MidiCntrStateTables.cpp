/*
 * Builds the per-parameter tables for program parameters: maximum value, display type, the NRPN
 * number each parameter is sent with, and the reverse map from a received NRPN number to a
 * parameter. buildParameterTables first fills identity defaults and then overwrites them from the
 * constant rows and runs. The order matters, because later steps overwrite earlier ones: display
 * types, then the 120-183 block, then the maxima and sent numbers, then the receive runs.
 * parameterForNrpn and globalIndexForNrpn answer lookups from received NRPN numbers and return -1
 * for unknown ones.
 */
#include "synth/MidiCntrState.h"

using namespace juce;

namespace
{
    // Rows 0-108: maximum, display type and sent NRPN number.
    struct ParameterRow { int16 max, display, nrpn; };

    // Indexed by parameter. The receive runs invert the sent numbers: row 5 sends 114 and run
    // {114,114,5} maps it back, and rows 6-10 send 5-9, which run {5,9,6} maps back.
    constexpr ParameterRow programRows[109] =
    {
        { 120, 777,   0 }, { 100, 888,   1 }, { 103,   2,   2 }, { 127, 222,   3 }, {   1, 333,   4 },   //   0-4
        { 127, 222, 114 }, { 120, 777,   5 }, { 100, 888,   6 }, { 103,   2,   7 }, { 127, 222,   8 },   //   5-9
        {   1, 333,   9 }, { 127, 222, 115 }, {   1, 333,  10 }, {   3,  11,  11 }, {   5, 222,  12 },   //  10-14
        {  12,  93,  93 }, {   5,  96,  96 }, { 127, 222,  13 }, { 127, 222,  14 }, { 127, 222, 116 },   //  15-19
        { 164, 222,  15 }, { 127, 222,  16 }, { 127, 222,  17 }, { 127, 222,  18 }, {   1, 333,  19 },   //  20-24
        { 254, 555,  20 }, { 127, 222,  21 }, { 127, 222,  22 }, { 127, 222,  23 }, { 127, 222,  24 },   //  25-29
        { 127, 222,  25 }, { 127, 222,  26 }, { 127, 222,  27 }, { 127, 222,  30 }, { 127, 222,  31 },   //  30-34
        { 127, 222,  32 }, { 127, 222,  33 }, { 127, 222,  34 }, { 127, 222,  35 }, { 127, 222,  36 },   //  35-39
        {  12, 222,  29 }, { 166,  37,  37 }, {   4,  38,  38 }, { 127, 222,  39 }, {  46,  40,  40 },   //  40-44
        {   1, 333,  41 }, { 166,  37,  42 }, {   4,  38,  43 }, { 127, 222,  44 }, {  46,  40,  45 },   //  45-49
        {   1, 333,  46 }, { 166,  37,  47 }, {   4,  38,  48 }, { 127, 222,  49 }, {  46,  40,  50 },   //  50-54
        {   1, 333,  51 }, { 166,  37,  52 }, {   4,  38,  53 }, { 127, 222,  54 }, {  46,  40,  55 },   //  55-59
        {   1, 333,  56 }, {  46,  40,  57 }, { 254, 555,  58 }, { 127, 222,  59 }, { 127, 222,  60 },   //  60-64
        { 127, 222,  61 }, { 127, 222,  62 }, { 127, 222,  63 }, { 127, 222,  64 }, {   1, 333,  98 },   //  65-69
        {  22,  65,  65 }, { 254, 555,  66 }, {  46,  40,  67 }, {  22,  65,  68 }, { 254, 555,  69 },   //  70-74
        {  46,  40,  70 }, {  22,  65,  71 }, { 254, 555,  72 }, {  46,  40,  73 }, {  22,  65,  74 },   //  75-79
        { 254, 555,  75 }, {  46,  40,  76 }, { 254, 555,  81 }, {  46,  40,  82 }, { 254, 555,  83 },   //  80-84
        {  46,  40,  84 }, { 254, 555,  85 }, {  46,  40,  86 }, { 254, 555,  87 }, {  46,  40,  88 },   //  85-89
        { 254, 555,  89 }, {  46,  40,  90 }, { 127, 111, 111 }, { 127, 222, 112 }, {   2, 113, 113 },   //  90-94
        { 250, 444,  91 }, {  12,  92,  92 }, {  14,  97,  97 }, {   1, 333, 100 }, {   5,  94,  94 },   //  95-99
        {   1, 333, 101 }, {  46,  40,  77 }, {  47,  40,  78 }, {  46,  40,  79 }, {  47,  40,  80 },   // 100-104
        { 199, 105, 105 }, { 199, 105, 106 }, { 199, 105, 107 }, { 199, 105, 108 }                        // 105-108
    };

    // Received NRPN numbers that lead to another parameter: runs first..last -> target..
    struct NrpnRun { int first, last, target; };

    // Each run maps n to target + n - first: {15,27,20} sends 15 to 20 and 27 to 32.
    constexpr NrpnRun receiveRuns[] =
    {
        {   5,   9,   6 }, {  10,  12,  12 }, {  13,  14,  17 }, {  15,  27,  20 }, {  29,  29,  40 },
        {  30,  36,  33 }, {  37,  64,  41 }, {  65,  76,  70 }, {  77,  80, 101 }, {  81,  90,  82 },
        {  91,  92,  95 }, {  93,  93,  15 }, {  94,  94,  99 }, {  96,  96,  16 }, {  98,  98,  69 },
        { 100, 100,  98 }, { 101, 101, 100 }, { 111, 113,  92 }, { 114, 114,   5 }, { 115, 115,  11 },
        { 116, 116,  19 }
    };

    struct GlobalPair { int nrpn, index; };

    // Linear lookup pairs, checked in order; for example 392 maps to global index 21.
    constexpr GlobalPair globalPairs[12] =
    {
        { 384, 0 }, { 385, 1 }, { 386, 2 }, { 388, 3 }, { 390, 4 }, { 391, 5 },
        { 392, 21 }, { 394, 6 }, { 395, 7 }, { 396, 14 }, { 405, 8 }, { 406, 9 }
    };
}

void MidiCntrState::buildParameterTables()
{
    // Defaults for every parameter: maximum 127, display type 0, and sent with its own index.
    for (int i = 0; i < ProgramLayout::numParameters; ++i)
    {
        maxValues[(size_t) i] = 127;
        displayTypes[(size_t) i] = 0;
        nrpnNumbers[(size_t) i] = (int16) i;
    }

    // The identity map leaves any number not covered by a run pointing at the parameter with that
    // index.
    for (int n = 0; n < (int) nrpnToParam.size(); ++n)
        nrpnToParam[(size_t) n] = (uint8) n;

    buildDisplayTypes();

    // Overwrites 120-183 after the display types are built: 120-135 get maximum 127, and 136-183
    // get 126.
    for (int i = 120; i <= 183; ++i)
    {
        maxValues[(size_t) i] = i <= 135 ? 127 : 126;
        displayTypes[(size_t) i] = 567;
    }

    // Runs after the 120-183 block, so only rows 0-110 are changed by it.
    buildMaxValues();
    buildNrpnMap();
}

void MidiCntrState::buildDisplayTypes()
{
    // Rows 109-114 keep type 0.
    for (int i = 0; i < 109; ++i)
        displayTypes[(size_t) i] = programRows[i].display;
}

void MidiCntrState::buildMaxValues()
{
    // The maxima come from the rows, and 109 and 110 are then set to 199.
    for (int i = 0; i < 109; ++i)
        maxValues[(size_t) i] = programRows[i].max;

    maxValues[109] = 199;
    maxValues[110] = 199;

    // The sent numbers are filled here as well, from the same rows.
    for (int i = 0; i < 109; ++i)
        nrpnNumbers[(size_t) i] = programRows[i].nrpn;
}

void MidiCntrState::buildNrpnMap()
{
    // The runs overwrite the identity entries from buildParameterTables.
    for (const auto& run : receiveRuns)
        for (int n = run.first; n <= run.last; ++n)
            nrpnToParam[(size_t) n] = (uint8) (run.target + n - run.first);
}

int MidiCntrState::parameterForNrpn (int number) const
{
    // 0..199 map directly through the table.
    if (isPositiveAndBelow (number, 200))
        return nrpnToParam[(size_t) number];

    // 200..379 reuse the same table shifted by 200: 250 looks up entry 50, which the run
    // {37,64,41} sets to 54, and returns 254.
    if (number >= 200 && number < 380)
        return 200 + nrpnToParam[(size_t) (number - 200)];

    // Negative numbers and numbers from 380 up are unknown.
    return -1;
}

int MidiCntrState::globalIndexForNrpn (int number)
{
    for (const auto& pair : globalPairs)
        if (pair.nrpn == number)
            return pair.index;

    // Any number not in the pairs is unknown.
    return -1;
}
