/*
 * Tests how the MIDI link state turns edits, host parameters, program selections and requests into
 * bytes on the synthesizer's output port. Each test builds the fixture from the support header,
 * which opens both virtual synthesizer ports and drains the output log through takeSent. It then
 * drives the link through its public calls, or through messages delivered on the input port, and
 * compares the captured bytes, posted state messages and host parameter changes with expected
 * lists. Several tests pin down which events clear the NRPN send cache. One test runs three
 * sending threads and replays the wire as a receiver.
 */
#include "synth/MidiTestSupport.h"
#include <functional>
#include <set>
#include <thread>

using namespace juce;
using namespace midi_test;

using SendFixture = LinkOnDevices;

TEST (MidiSend, NrpnCacheSendsOnlyWhatChanged)
{
    SendFixture f;
    // Opening the ports may already have sent messages; draining them here leaves each expectation
    // below holding only what its own step sent.
    f.takeSent();
    struct Step { int number, value; Messages expected; };

    // Worked: NRPN 20 splits into 20 >> 7 = 0 (controller 99) and 20 & 0x7f = 0x14 (controller
    // 98); value 100 into 0 (controller 6) and 0x64 (controller 38). Later steps send only what
    // differs from the cache: 101 sends only the low half; 200 = 1 * 128 + 72 sends both value
    // halves; a repeated 200 sends nothing; 72 still sends 0x48 with the changed upper half; NRPN
    // 300 = 2 * 128 + 44 sends the whole sequence.
    const std::vector<Step> steps =
    {
        { 20, 100, { bytes ({ 0xb0, 0x63, 0x00 }), bytes ({ 0xb0, 0x62, 0x14 }), bytes ({ 0xb0, 0x06, 0x00 }), bytes ({ 0xb0, 0x26, 0x64 }) } },
        { 20, 101, { bytes ({ 0xb0, 0x26, 0x65 }) } },
        { 20, 200, { bytes ({ 0xb0, 0x06, 0x01 }), bytes ({ 0xb0, 0x26, 0x48 }) } },
        { 20, 200, {} },
        { 20, 72,  { bytes ({ 0xb0, 0x06, 0x00 }), bytes ({ 0xb0, 0x26, 0x48 }) } },
        { 300, 5,  { bytes ({ 0xb0, 0x63, 0x02 }), bytes ({ 0xb0, 0x62, 0x2c }), bytes ({ 0xb0, 0x06, 0x00 }), bytes ({ 0xb0, 0x26, 0x05 }) } },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (String (s.number) + " = " + String (s.value));
        f.link->sendNrpn (s.number, s.value);
        // Read before takeSent, which clears the output log this comes from.
        const auto events = f.backend.outputEvents (synthOutId);
        EXPECT_EQ (f.takeSent(), s.expected);

        // One block per edit, every controller at position 0.
        if (! s.expected.empty())
        {
            ASSERT_EQ (events.size(), 1u);
            EXPECT_EQ (events[0].positions, std::vector<int> (s.expected.size(), 0));
        }
    }

    // With the output closed nothing goes and the cache stays as it was.
    auto& ports = *f.link->getPortControl();
    // Closes whichever output is open, found by its stored index.
    ports.closeDevice (false, ports.outputIndex.load());
    f.link->sendNrpn (300, 9);
    EXPECT_TRUE (f.takeSent().empty());
    // Reopening has to succeed, or the rest of the test would measure nothing.
    ASSERT_TRUE (ports.openOutputAt (1));
    // Drops anything the reopening itself sent, so the next check sees only the edit.
    f.takeSent();
    f.link->sendNrpn (300, 6);
    // Only controller 38 goes, so the cache still holds 300 = 5. The send while closed neither
    // went out nor updated the cache, and reopening through openOutputAt did not clear it.
    EXPECT_EQ (f.takeSent(), Messages { bytes ({ 0xb0, 0x26, 0x06 }) });
}

TEST (MidiSend, GlobalNrpnGoesWholeOnTheChannel)
{
    SendFixture f;
    // Channel 3 gives status 0xb2, since the status byte is 0xb0 + channel - 1.
    f.link->setMidiChannel (3);
    f.takeSent();
    // 384 = 3 * 128 + 0 gives number halves 3 and 0; value 12 gives 0 and 0x0c.
    f.link->sendGlobalNrpn (384, 12);
    const auto events = f.backend.outputEvents (synthOutId);
    ASSERT_EQ (events.size(), 1u);
    // All four controllers leave in one output block, each at position 0.
    EXPECT_EQ (events[0].positions, std::vector<int> (4, 0));
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0xb2, 0x63, 0x03 }), bytes ({ 0xb2, 0x62, 0x00 }),
                                         bytes ({ 0xb2, 0x06, 0x00 }), bytes ({ 0xb2, 0x26, 0x0c }) }));

    // Sent again: a global is never cached.
    f.link->sendGlobalNrpn (384, 12);
    EXPECT_EQ (f.takeSent().size(), 4u);
}

// After anything that moves the synthesizer's NRPN selection or may change its
// values behind the cache, the same edit goes out again in full; after
// anything else the cache holds and nothing is sent.
TEST (MidiSend, EventsThatInvalidateTheNrpnCache)
{
    // Dumps built by the simulated synthesizer from seeded records; delivering them on the input
    // port is the "received" event of two cases.
    const auto editDump = SimulatedSynth::editBufferDump (testRecord (1).data());
    const auto programDump = SimulatedSynth::programDump (1, 4, testRecord (2).data());

    // resends tells whether the repeated edit must go out again; channel is the channel that full
    // sequence is expected on.
    struct Case { const char* what; std::function<void (SendFixture&)> event; bool resends; int channel; };

    // Cases above the blank line must clear the cache, those below must leave it. "channel written
    // directly" assigns the field without the setter, and the resend still goes out on channel 5.
    const std::vector<Case> cases =
    {
        { "global NRPN sent",              [] (auto& f) { f.link->sendGlobalNrpn (385, 1); }, true, 1 },
        { "host controller 6",             [] (auto& f) { f.link->sendController (HostParam::firstController + 6, 1); }, true, 1 },
        { "host controller 38",            [] (auto& f) { f.link->sendController (HostParam::firstController + 38, 1); }, true, 1 },
        { "host controller 98",            [] (auto& f) { f.link->sendController (HostParam::firstController + 98, 1); }, true, 1 },
        { "host controller 99",            [] (auto& f) { f.link->sendController (HostParam::firstController + 99, 1); }, true, 1 },
        { "host controller 100",           [] (auto& f) { f.link->sendController (HostParam::firstController + 100, 1); }, true, 1 },
        { "host controller 101",           [] (auto& f) { f.link->sendController (HostParam::firstController + 101, 1); }, true, 1 },
        { "program selected",              [] (auto& f) { f.link->selectBankProgram (0, 3, true, false); }, true, 1 },
        { "host program parameter",        [] (auto& f) { f.link->sendController (HostParam::program, 3); }, true, 1 },
        { "program change received",       [] (auto& f) { f.backend.deliver (synthInId, message ({ 0xc0, 0x05 })); }, true, 1 },
        { "edit buffer dump received",     [&] (auto& f) { f.backend.deliver (synthInId, message (editDump)); }, true, 1 },
        { "program dump received",         [&] (auto& f) { f.backend.deliver (synthInId, message (programDump)); }, true, 1 },
        { "NRPN received (program)",       [] (auto& f) { for (auto& m : nrpn (1, 20, 100)) f.backend.deliver (synthInId, message (m)); }, true, 1 },
        { "NRPN received (global)",        [] (auto& f) { for (auto& m : nrpn (1, 384, 3)) f.backend.deliver (synthInId, message (m)); }, true, 1 },
        { "NRPN received (unknown)",       [] (auto& f) { for (auto& m : nrpn (1, 1000, 3)) f.backend.deliver (synthInId, message (m)); }, true, 1 },
        { "lone controller 38 received",   [] (auto& f) { f.backend.deliver (synthInId, message ({ 0xb0, 38, 1 })); }, true, 1 },
        { "output reopened",               [] (auto& f) { f.link->openOutputByChoice (2); }, true, 1 },
        { "input reopened",                [] (auto& f) { f.link->openInputByChoice (2); }, true, 1 },
        { "ports re-created",              [] (auto& f) { f.link->loadOrSavePortSettings (1); f.link->recreatePortControl(); }, true, 1 },
        { "channel changed",               [] (auto& f) { f.link->setMidiChannel (2); }, true, 2 },
        { "channel written directly",      [] (auto& f) { f.link->midiChannel = 5; }, true, 5 },

        { "note sent",                     [] (auto& f) { f.link->sendNoteOn (1, 60, 100); }, false, 1 },
        { "host controller 7",             [] (auto& f) { f.link->sendController (HostParam::firstController + 7, 1); }, false, 1 },
        { "host pitch bend",               [] (auto& f) { f.link->sendController (HostParam::pitchBend, 1); }, false, 1 },
        { "mod wheel",                     [] (auto& f) { f.link->sendModWheelController (1, 3); }, false, 1 },
        { "bank parameter alone",          [] (auto& f) { f.link->sendController (HostParam::bank, 1); }, false, 1 },
        { "request",                       [] (auto& f) { f.link->requestSysex (SysexRequest::editBufferDump, 0, 0); }, false, 1 },
        { "note received",                 [] (auto& f) { f.backend.deliver (synthInId, message ({ 0x90, 60, 100 })); }, false, 1 },
        { "controller 7 received",         [] (auto& f) { f.backend.deliver (synthInId, message ({ 0xb0, 7, 100 })); }, false, 1 },
        { "controller 99 received alone",  [] (auto& f) { f.backend.deliver (synthInId, message ({ 0xb0, 99, 3 })); }, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh fixture per case, so no cache state carries from one case into the next.
        SendFixture f;
        // Fills the cache with NRPN 20 = 100 before the event runs.
        f.link->sendNrpn (20, 100);
        c.event (f);
        // Drains the first edit and whatever the event sent, so only the repeat is compared.
        f.takeSent();

        f.link->sendNrpn (20, 100);
        // A resend must be the complete four-controller sequence, not just the changed halves.
        EXPECT_EQ (f.takeSent(), c.resends ? nrpn (c.channel, 20, 100) : Messages {});
    }
}

// Two host threads editing two parameters at once, and a third sending
// globals: every controller sequence arrives whole, so a receiver that tracks
// the last NRPN number (as the synthesizer does) only ever applies a value to
// the number it was meant for, and the simulated synthesizer ends with the last
// value of each.
TEST (MidiSend, EditsFromSeveralThreadsNeverInterleave)
{
    SendFixture f;
    // The simulated synthesizer listens on the output port, so it applies the same bytes the
    // replay below reads.
    SimulatedSynth synth (f.backend, synthOutId, synthInId);

    // The three value sets are disjoint, so a value applied under the wrong NRPN number fails the
    // membership check. Values above 127 make both value halves change between edits.
    const std::set<int> valuesA { 10, 11, 140, 141 }, valuesB { 20, 21, 150, 151 }, valuesG { 5, 6, 7 };
    const int paramA = 20, paramB = 40;
    // nrpnNumbers maps a parameter row to the NRPN number seen on the wire, which is what the
    // replay compares against.
    const int numberA = f.link->nrpnNumbers[paramA], numberB = f.link->nrpnNumbers[paramB];
    constexpr int rounds = 3000;

    auto editor = [&] (int parameter, const std::set<int>& values)
    {
        // A std::set iterates in ascending order, so v is {10, 11, 140, 141} for A and the index i
        // % 4 picks values in that order.
        const std::vector<int> v (values.begin(), values.end());

        for (int i = 0; i < rounds; ++i)
            f.link->setParameterAndSend (parameter, v[(size_t) (i % (int) v.size())]);
    };

    std::thread a (editor, paramA, std::cref (valuesA));
    std::thread b (editor, paramB, std::cref (valuesB));
    // Sends rounds / 4 = 750 globals to NRPN 384, cycling 5, 6, 7.
    std::thread g ([&] { for (int i = 0; i < rounds / 4; ++i) f.link->sendGlobalNrpn (384, 5 + i % 3); });
    a.join();
    b.join();
    g.join();

    // Replay the wire as a tracking receiver.
    int numMsb = 0, numLsb = 0, valMsb = 0;
    // Counts completed data entries, so an empty wire can't pass the test.
    int applied = 0;

    // The log was never drained, so every message since the ports opened must also be a channel 1
    // controller from the NRPN set.
    for (const auto& m : f.backend.sentMessages (synthOutId))
    {
        ASSERT_EQ (m.size(), 3u);
        ASSERT_EQ (m[0], 0xb0);

        // Like the synthesizer, controllers 99, 98 and 6 only store a half, and controller 38
        // applies the value to the number last selected.
        switch (m[1])
        {
            case 99: numMsb = m[2]; break;
            case 98: numLsb = m[2]; break;
            case 6:  valMsb = m[2]; break;
            case 38:
            {
                // Worked: NRPN 384 arrives as 3 and 0, so 3 * 128 + 0 = 384.
                const int number = numMsb * 128 + numLsb, value = valMsb * 128 + m[2];
                const auto& expected = number == numberA ? valuesA : number == numberB ? valuesB : valuesG;
                ASSERT_TRUE (number == numberA || number == numberB || number == 384) << number;
                ASSERT_EQ (expected.count (value), 1u) << "value " << value << " applied to NRPN " << number;
                ++applied;
                break;
            }
            default: FAIL() << "controller " << (int) m[1];
        }
    }

    EXPECT_GT (applied, 0);
    // Waits until the simulated synthesizer has processed everything, before its stored values are
    // read.
    ASSERT_TRUE (synth.waitUntilIdle());
    // The last round is i = 2999, and 2999 % 4 = 3 picks 141 for A and 151 for B.
    const int lastA = std::vector<int> (valuesA.begin(), valuesA.end())[(rounds - 1) % 4];
    const int lastB = std::vector<int> (valuesB.begin(), valuesB.end())[(rounds - 1) % 4];
    EXPECT_EQ (synth.editByte (paramA), lastA);
    EXPECT_EQ (synth.editByte (paramB), lastB);
    // The last global is i = 749, and 5 + 749 % 3 = 7.
    EXPECT_EQ (synth.globalValue (0), 5 + (rounds / 4 - 1) % 3);
    // setParameterAndSend also writes the plug-in's edit buffer, which must end on the same last
    // values.
    EXPECT_EQ (f.link.editBuffer()[(size_t) paramA], lastA);
    EXPECT_EQ (f.link.editBuffer()[(size_t) paramB], lastB);
}

TEST (MidiSend, HostParametersBecomeChannelMessages)
{
    // posted lists the state messages each step must queue, as code and three fields.
    struct Step { int index, value; Messages expected; std::vector<Posted> posted; };

    // Worked: firstAftertouch - 1 comes out as controller 0x7f. The bank parameter sends nothing
    // on its own, and the program parameter then sends bank select 2 and program 5.
    // firstAftertouch + 60 is polyphonic aftertouch on note 0x3c = 60. Pitch bend 8192 splits into
    // low 7 bits 0 and high 0x40. count and the last program parameter send nothing.
    const std::vector<Step> steps =
    {
        { HostParam::firstController + 7, 100, { bytes ({ 0xb0, 0x07, 0x64 }) }, {} },
        { HostParam::firstController, 3,       { bytes ({ 0xb0, 0x00, 0x03 }) }, {} },
        { HostParam::modWheel, 64,             { bytes ({ 0xb0, 0x01, 0x40 }) }, { { MidiStateCode::modWheel, 1, 1, 64 } } },
        { HostParam::firstAftertouch - 1, 9,   { bytes ({ 0xb0, 0x7f, 0x09 }) }, {} },
        { HostParam::bank, 2,                  {}, {} },
        { HostParam::program, 5,               { bytes ({ 0xb0, 0x20, 0x02 }), bytes ({ 0xc0, 0x05 }) }, { { MidiStateCode::editBufferReplaced, 0, 0, 0 } } },
        { HostParam::firstAftertouch + 60, 64, { bytes ({ 0xa0, 0x3c, 0x40 }) }, {} },
        { HostParam::pitchBend, 8192,          { bytes ({ 0xe0, 0x00, 0x40 }) }, { { MidiStateCode::pitchBend, 1, 0, 8192 } } },
        { HostParam::channelPressure, 99,      { bytes ({ 0xd0, 0x63 }) }, {} },
        { HostParam::count, 1,                 {}, {} },
        { HostParam::numProgramParams - 1, 1,  {}, {} },
    };

    SendFixture f;
    // Drops messages posted while the fixture opened its ports.
    f.link.takePosted();

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.index);
        f.link->sendController (s.index, s.value);
        EXPECT_EQ (f.takeSent(), s.expected);
        EXPECT_EQ (f.link.takePosted(), s.posted);
    }

    // The program parameter took bank C, program 5 from the plug-in's own copy.
    EXPECT_EQ (f.link->currentBank.load(), 2);
    EXPECT_EQ (f.link->currentProgram.load(), 5);
    // The program parameter replaced the edit buffer with slot 5 of synthesizer bank 2.
    EXPECT_EQ (f.link.editBuffer(), programBytes (*f.link->getSynthBank (2), 5));
    // These steps report no parameter changes back to the host.
    EXPECT_TRUE (f.link.takeChanges().empty());
}

// The host's data entry (controller 38, host parameter 223) goes out as the
// host sent it where the synthesizer still holds the NRPN and upper half the
// host selected; where the plug-in's own messages moved them since (an edit,
// a program change, another channel), they go first. Such a data entry once
// landed on the plug-in's own NRPN.
TEST (MidiSend, HostDataEntryNoLongerLandsOnThePluginsOwnNrpn)
{
    // Builds one controller message on a channel numbered from 1.
    const auto cc = [] (int channel, int number, int value) { return bytes ({ 0xb0 + channel - 1, number, value }); };
    struct Step { const char* what; std::function<void (SendFixture&)> send; Messages expected; };

    // After the host selects NRPN 20 itself, its data entries go bare. After the plug-in's own
    // NRPN, global, program change, registered-parameter select or channel change, the selection
    // goes first. An upper half of -1 sends no controller 6, so after the global only 99, 98 and
    // 38 go.
    const std::vector<Step> steps =
    {
        { "the host selects NRPN 20",    [] (auto& f) { f.link->sendController (HostParam::firstController + 99, 0);
                                                       f.link->sendController (HostParam::firstController + 98, 20);
                                                       f.link->sendController (HostParam::firstController + 6, 1); },
                                         { cc (1, 99, 0), cc (1, 98, 20), cc (1, 6, 1) } },
        { "its data entry",              [] (auto& f) { f.link->sendDataEntry (20, 1, 5); },  { cc (1, 38, 5) } },
        { "another upper half",          [] (auto& f) { f.link->sendDataEntry (20, 0, 6); },  { cc (1, 6, 0), cc (1, 38, 6) } },
        { "no upper half set",           [] (auto& f) { f.link->sendDataEntry (20, -1, 7); }, { cc (1, 38, 7) } },
        { "an edit of another NRPN",     [] (auto& f) { f.link->sendNrpn (30, 3); },
                                         nrpn (1, 30, 3) },
        { "a data entry after it",       [] (auto& f) { f.link->sendDataEntry (20, 0, 8); },  nrpn (1, 20, 8) },
        { "a global edit",               [] (auto& f) { f.link->sendGlobalNrpn (384, 2); },
                                         nrpn (1, 384, 2) },
        { "a data entry after it",       [] (auto& f) { f.link->sendDataEntry (20, -1, 9); },
                                         { cc (1, 99, 0), cc (1, 98, 20), cc (1, 38, 9) } },
        { "a program change",            [] (auto& f) { f.link->selectBankProgram (0, 3, true, false); },
                                         { cc (1, 32, 0), bytes ({ 0xc0, 3 }) } },
        { "a data entry after it",       [] (auto& f) { f.link->sendDataEntry (20, 0, 10); }, nrpn (1, 20, 10) },
        { "a registered parameter selected", [] (auto& f) { f.link->sendController (HostParam::firstController + 101, 0); },
                                         { cc (1, 101, 0) } },
        { "a data entry after it",       [] (auto& f) { f.link->sendDataEntry (20, 0, 11); }, nrpn (1, 20, 11) },
        { "another channel",             [] (auto& f) { f.link->setMidiChannel (2); f.link->sendDataEntry (20, 0, 12); },
                                         nrpn (2, 20, 12) },
    };

    // One fixture for all steps, because each step depends on what the synthesizer was last told.
    SendFixture f;
    f.takeSent();

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.send (f);
        EXPECT_EQ (f.takeSent(), step.expected);
    }

    // A data entry changes a value behind the NRPN send cache: the same edit goes again.
    f.link->sendNrpn (20, 12);
    // Data entry on NRPN 20 with upper half 0 and value 5 changes the value while the cache still
    // holds 12.
    f.link->sendDataEntry (20, 0, 5);
    f.takeSent();
    f.link->sendNrpn (20, 12);
    // Channel 2, because the last step moved the channel.
    EXPECT_EQ (f.takeSent(), nrpn (2, 20, 12));
}

TEST (MidiSend, ProgramSelection)
{
    SendFixture f;
    // Copies a program record from the link's synthesizer bank, for comparing with the plug-in's
    // edit buffer.
    const auto slot = [&] (int bank, int program)
    {
        return programBytes (*f.link->getSynthBank (bank), program);
    };

    f.link.takePosted();
    f.link->selectBankProgram (1, 10, true, true);
    EXPECT_EQ (f.link.editBuffer(), slot (1, 10));
    EXPECT_EQ (f.link.takeChanges(), (std::vector<Change> { { 217, 1 }, { 184, 10 } }));
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0xb0, 0x20, 0x01 }), bytes ({ 0xc0, 0x0a }) }));
    EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::editBufferReplaced, 0, 0, 0 } }));

    // Neither bank 5 nor program 128 exists: the edit buffer stays.
    f.link->selectBankProgram (5, 10, true, false);
    EXPECT_EQ (f.link.editBuffer(), slot (1, 10));
    // The missing bank still goes out as bank select 5 and program 10; only the edit buffer is
    // left alone.
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0xb0, 0x20, 0x05 }), bytes ({ 0xc0, 0x0a }) }));
    f.link->selectBankProgram (0, 128, true, false);
    EXPECT_EQ (f.link.editBuffer(), slot (1, 10));
    // Program 128 sends only bank select, with no program change.
    EXPECT_EQ (f.takeSent(), Messages { bytes ({ 0xb0, 0x20, 0x00 }) });
    // No edit buffer replacement is posted for either missing slot.
    EXPECT_TRUE (f.link.takePosted().empty());

    // Without MIDI: only the edit buffer and the host.
    f.link->selectBankProgram (2, 1, false, true);
    EXPECT_EQ (f.link.editBuffer(), slot (2, 1));
    EXPECT_TRUE (f.takeSent().empty());
    EXPECT_EQ (f.link.takeChanges(), (std::vector<Change> { { 217, 2 }, { 184, 1 } }));

    f.link->sendBankAndProgram (3, 2, 7, true, false);
    // Channel 3 gives 0xb2 and 0xc2.
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0xb2, 0x20, 0x02 }), bytes ({ 0xc2, 0x07 }) }));
    EXPECT_TRUE (f.link.takeChanges().empty());
}

TEST (MidiSend, WheelsNotesAndParameters)
{
    SendFixture f;
    f.link.takePosted();

    f.link->sendPitchBendController (1, 16383);
    f.link->sendModWheelController (2, 5);
    EXPECT_EQ (f.link.takeChanges(), (std::vector<Change> { { 441, 16383 }, { 186, 5 } }));
    // Worked: 16383 splits into low and high 7 bits 0x7f and 0x7f. The mod wheel on channel 2
    // becomes controller 1 on status 0xb1.
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0xe0, 0x7f, 0x7f }), bytes ({ 0xb1, 0x01, 0x05 }) }));

    f.link->sendNoteOn (1, 128, 100);
    f.link->sendNoteOff (1, -1);
    // Note 128 and note -1 fall outside 0 to 127 and send nothing.
    EXPECT_TRUE (f.takeSent().empty());
    f.link->sendNoteOn (1, 60, 100);
    f.link->sendNoteOff (16, 60);
    // A note off on channel 16 gives status 0x8f, with velocity 0.
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0x90, 0x3c, 0x64 }), bytes ({ 0x8f, 0x3c, 0x00 }) }));

    // A parameter edit: edit buffer, its NRPN number (parameter 5 travels as 114), the message.
    f.link->setParameterAndSend (5, 77);
    EXPECT_EQ (f.link.editBuffer()[5], 77);
    EXPECT_EQ (f.takeSent(), nrpn (1, 114, 77));
    EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::parameterChanged, 0, 5, 77 } }));

    // Rows beyond 199 have no NRPN number: nothing happens.
    const auto before = f.link.editBuffer();
    f.link->setParameterAndSend (230, 5);
    // Row -1 is rejected the same way as rows above 199.
    f.link->setParameterAndSend (-1, 5);
    EXPECT_EQ (f.link.editBuffer(), before);
    EXPECT_TRUE (f.takeSent().empty());
    EXPECT_TRUE (f.link.takePosted().empty());
}

TEST (MidiSend, SysexRequestsAndTheConnectionCheck)
{
    struct Case { int type, bank, program; Bytes expected; };

    SendFixture f;

    // Program 200 comes out as 200 & 0x7f = 0x48, and bank 130 comes out as 2. Type nothing, type
    // 7 and type -1 send nothing.
    for (const auto& c : std::vector<Case> {
             { SysexRequest::programDump, 2, 127,      bytes ({ 0xf0, 0x01, 0x25, 0x05, 0x02, 0x7f, 0xf7 }) },
             { SysexRequest::programDump, 0, 0,        bytes ({ 0xf0, 0x01, 0x25, 0x05, 0x00, 0x00, 0xf7 }) },
             { SysexRequest::programDump, 130, 200,    bytes ({ 0xf0, 0x01, 0x25, 0x05, 0x02, 0x48, 0xf7 }) },
             { SysexRequest::editBufferDump, 1, 1,     bytes ({ 0xf0, 0x01, 0x25, 0x06, 0xf7 }) },
             { SysexRequest::globalDump, 0, 0,         bytes ({ 0xf0, 0x01, 0x25, 0x0e, 0xf7 }) },
             { SysexRequest::nothing, 0, 0,            {} },
             { 7, 0, 0,                                {} },
             { -1, 0, 0,                               {} } })
    {
        SCOPED_TRACE (c.type);
        f.link->requestSysex (c.type, c.bank, c.program);
        EXPECT_EQ (f.takeSent(), c.expected.empty() ? Messages {} : Messages { c.expected });
    }

    // A 256-byte record grows to a 300-byte program dump.
    EXPECT_EQ (SimulatedSynth::programDump (0, 0, testRecord (0).data()).size(), 300u);
    const auto header = MidiCntrState::sysexHeader();
    // Copies the header out of its memory block to compare it byte by byte.
    EXPECT_EQ (Bytes ((const uint8*) header.getData(), (const uint8*) header.getData() + header.getSize()), bytes ({ 0xf0, 0x01, 0x25 }));

    // The connection check: off-line at once, then the global request.
    f.link.takePosted();
    // Set on beforehand, so the check must be what turns it off.
    f.link->synthOnline = true;
    f.link->checkConnection();
    EXPECT_FALSE (f.link->synthOnline.load());
    EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::synthOffline, 0, 0, 0 } }));
    // The check sends the same bytes as the global dump request above.
    EXPECT_EQ (f.takeSent(), Messages { bytes ({ 0xf0, 0x01, 0x25, 0x0e, 0xf7 }) });

    // After output choice 0 the request is not sent, yet the link still goes off-line and posts
    // it.
    f.link->selectOutputPort (0);
    f.link->synthOnline = true;
    f.link->checkConnection();
    EXPECT_FALSE (f.link->synthOnline.load());
    EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::synthOffline, 0, 0, 0 } }));
    EXPECT_TRUE (f.takeSent().empty());
}
