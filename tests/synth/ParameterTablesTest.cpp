/*
 * Checks the parameter tables that a freshly built MidiCntrState holds. It covers the maximum
 * value, display type and outgoing number at each index, the inverse map used for incoming
 * numbers, and the lookups for received numbers and global settings. Each test makes a fresh
 * settings folder and a state built on a NoMidiBackend.
 */
#include <gtest/gtest.h>
#include "synth/MidiCntrState.h"
#include "support/TestHome.h"

namespace
{
    struct TablesFixture : ::testing::Test
    {
        TablesFixture() { testing_support::freshSettingsFolder(); }
        // Each test gets its own state, which takes ownership of the backend passed in as a
        // unique_ptr.
        MidiCntrState state { std::make_unique<testing_support::NoMidiBackend>() };
    };
}

TEST_F (TablesFixture, RowsHoldTheirMaximumDisplayTypeAndNumber)
{
    // Each row names a parameter index and the maximum, display type and number expected there;
    // unlisted indices are not checked here.
    struct Row { int index, max, display, nrpn; };
    const Row rows[] =
    {
        {   0, 120, 777,   0 }, {   1, 100, 888,   1 }, {   5, 127, 222, 114 }, {  11, 127, 222, 115 },
        {  15,  12,  93,  93 }, {  16,   5,  96,  96 }, {  19, 127, 222, 116 }, {  20, 164, 222,  15 },
        {  25, 254, 555,  20 }, {  28, 127, 222,  23 }, {  40,  12, 222,  29 }, {  41, 166,  37,  37 },
        {  69,   1, 333,  98 }, {  92, 127, 111, 111 }, {  95, 250, 444,  91 }, {  98,   1, 333, 100 },
        { 102,  47,  40,  78 }, { 104,  47,  40,  80 }, { 105, 199, 105, 105 }, { 108, 199, 105, 108 },
        { 109, 199,   0, 109 }, { 110, 199,   0, 110 }, { 111, 127,   0, 111 }, { 119, 127,   0, 119 },
        { 120, 127, 567, 120 }, { 135, 127, 567, 135 }, { 136, 126, 567, 136 }, { 183, 126, 567, 183 },
        { 184, 127,   0, 184 }, { 199, 127,   0, 199 },
    };

    for (const auto& r : rows)
    {
        // The index is streamed into each failure so the failing row can be found.
        EXPECT_EQ (state.maxValues[(size_t) r.index], r.max) << r.index;
        EXPECT_EQ (state.displayTypes[(size_t) r.index], r.display) << r.index;
        EXPECT_EQ (state.nrpnNumbers[(size_t) r.index], r.nrpn) << r.index;
    }
}

// Every program parameter of rows 0-108 comes back under the number it is
// sent with; every other number maps to itself.
TEST_F (TablesFixture, ReceiveMapInvertsTheSentNumbers)
{
    // owner[n] holds the parameter index that sends number n, or -1 if no parameter in 0..108
    // sends it.
    std::vector<int> owner (256, -1);

    for (int p = 0; p <= 108; ++p)
    {
        const int sent = state.nrpnNumbers[(size_t) p];
        // A number sent by two parameters would make the inverse ambiguous, so the test stops at
        // the first clash.
        ASSERT_EQ (owner[(size_t) sent], -1) << "number " << sent << " sent twice";
        owner[(size_t) sent] = p;
    }

    // From the rows above, parameter 5 sends 114, so nrpnToParam[114] must be 5, while an unowned
    // number such as 200 must map to 200.
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ (state.nrpnToParam[(size_t) n], owner[(size_t) n] >= 0 ? owner[(size_t) n] : n) << n;
}

TEST_F (TablesFixture, ReceivedNumbersAndGlobals)
{
    struct Case { int number, parameter; };
    // Received numbers resolve through parameterForNrpn; numbers outside its accepted span, such
    // as 380 and -1, give -1.
    for (const auto c : { Case { 114, 5 }, Case { 5, 6 }, Case { 28, 28 }, Case { 111, 92 }, Case { 112, 93 },
                          Case { 113, 94 }, Case { 115, 11 }, Case { 116, 19 }, Case { 117, 117 }, Case { 199, 199 },
                          Case { 205, 206 }, Case { 200, 200 }, Case { 379, 379 }, Case { 380, -1 }, Case { -1, -1 } })
        EXPECT_EQ (state.parameterForNrpn (c.number), c.parameter) << c.number;

    struct Global { int number, index; };
    // Global settings are looked up by number from 384 upward; gaps such as 387 and numbers
    // outside the span, such as 380 and 407, give -1.
    for (const auto g : { Global { 384, 0 }, Global { 385, 1 }, Global { 386, 2 }, Global { 387, -1 }, Global { 388, 3 },
                          Global { 390, 4 }, Global { 391, 5 }, Global { 392, 21 }, Global { 394, 6 }, Global { 395, 7 },
                          Global { 396, 14 }, Global { 405, 8 }, Global { 406, 9 }, Global { 380, -1 }, Global { 407, -1 } })
        EXPECT_EQ (MidiCntrState::globalIndexForNrpn (g.number), g.index) << g.number;
}
