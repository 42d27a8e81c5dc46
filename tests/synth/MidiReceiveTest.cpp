/*
 * Drives the link state with MIDI bytes as they would arrive from the synth, and checks what each
 * message changes: posted events, parameter changes, the edit buffer, banks, globals, transfer
 * flags and outgoing requests. Each test builds a ReceiveFixture, feeds messages through the
 * backend's synth input, then drains and compares the queues that takePosted, takeChanges and
 * takeSent return. Snapshot captures all state a message may alter, so a whole-state comparison
 * shows both what changed and that nothing else did. Tests cover channel messages, NRPN assembly,
 * SysEx dumps, malformed and random input, bank-receive steps, and input-thread traffic while
 * ports change.
 */
#include "synth/MidiTestSupport.h"
#include <functional>

using namespace juce;
using namespace midi_test;

namespace
{
    // Inherits the backend, the link and the synth input from LinkOnDevices, so every case in a
    // loop starts from fresh, separate state.
    struct ReceiveFixture : LinkOnDevices
    {
        // Drains the events posted while the link was set up, so each test's expectations hold
        // only what its own messages post.
        ReceiveFixture()  { link.takePosted(); }

        // Fails the test if the backend does not accept the message, so a silently dropped
        // delivery cannot pass as "nothing changed".
        void receive (const Bytes& b)      { EXPECT_TRUE (backend.deliver (synthInId, message (b))); }
        // Delivers each message separately and in order, which lets SysEx split into pieces and
        // NRPN sequences arrive as they would on the wire.
        void receive (const Messages& ms)  { for (const auto& m : ms) receive (m); }

        // Returns the bytes of one program slot in the link's synth bank; bank 0, 1, 2 are the
        // banks the snapshot calls A, B, C.
        Bytes slot (int bank, int program)
        {
            return programBytes (*link->getSynthBank (bank), program);
        }

        // Everything a received message may change.
        struct Snapshot
        {
            // The globals are left empty in snapshot's initializer and filled one by one
            // afterwards, because they are held as separate atomic values.
            Bytes edit, bankA, bankB, bankC, globals;
            int bank = 0, program = 0;
            bool online = false, transfer = false, receiving = false;

            bool operator== (const Snapshot& o) const
            {
                return edit == o.edit && bankA == o.bankA && bankB == o.bankB && bankC == o.bankC && globals == o.globals
                    && bank == o.bank && program == o.program && online == o.online && transfer == o.transfer && receiving == o.receiving;
            }
        };

        Snapshot snapshot()
        {
            // Each atomic is read with load() so the snapshot holds plain copies that can be
            // compared after later messages change the originals.
            Snapshot s { link.editBuffer(), link.synthBank (0), link.synthBank (1), link.synthBank (2), {},
                         link->currentBank.load(), link->currentProgram.load(), link->synthOnline.load(),
                         link->transferActive.load(), link->receivingBanks.load() };

            for (auto& g : link->globals)
                s.globals.push_back (g.load());

            return s;
        }
    };
}

TEST (MidiReceive, NothingIsTakenBeforeTheHostBankIsHandedOver)
{
    VirtualMidiBackend backend;
    plugInSynth (backend);
    LinkState link (backend);
    // With no host bank handed over, incoming traffic must be ignored; the posted queue is drained
    // after this call so only what the deliveries cause is checked.
    link->setPluginBank (nullptr);
    link.takePosted();

    const auto editBefore = link.editBuffer();
    // A note and an edit-buffer dump cover both the channel path and the SysEx path; neither may
    // post, change a parameter or touch the edit buffer.
    backend.deliver (synthInId, message ({ 0x90, 60, 100 }));
    backend.deliver (synthInId, message (SimulatedSynth::editBufferDump (testRecord (3).data())));
    EXPECT_TRUE (link.takePosted().empty());
    EXPECT_TRUE (link.takeChanges().empty());
    EXPECT_EQ (link.editBuffer(), editBefore);
}

TEST (MidiReceive, ChannelMessages)
{
    // toHostQueue marks messages passed on unchanged to the host MIDI buffer; the others only post
    // events and/or report parameter changes.
    struct Case { Bytes in; std::vector<Posted> posted; std::vector<Change> changes; bool toHostQueue; };

    // Channels count from 1 in Posted: 0x93 is note on, channel 4. Velocity 0 turns a note on into
    // a note off. Pitch bend joins LSB and MSB: 0x00 + 0x40 * 128 = 8192, 0x7f + 0x7f * 128 =
    // 16383. Poly pressure reports parameter 313 plus the note number. Controller 0x20 reports
    // bank 1, while controller 0, 7, 6 alone and 0xf8 change nothing.
    const std::vector<Case> cases =
    {
        { bytes ({ 0x93, 0x3c, 0x64 }), { { MidiStateCode::noteOn, 4, 60, 100 } }, {}, true },
        { bytes ({ 0x90, 0x3c, 0x00 }), { { MidiStateCode::noteOff, 1, 60, 0 } }, {}, true },
        { bytes ({ 0x8f, 0x3c, 0x40 }), { { MidiStateCode::noteOff, 16, 60, 0 } }, {}, true },
        { bytes ({ 0xe2, 0x00, 0x40 }), { { MidiStateCode::pitchBend, 3, 0, 8192 } }, { { 441, 8192 } }, false },
        { bytes ({ 0xe0, 0x7f, 0x7f }), { { MidiStateCode::pitchBend, 1, 0, 16383 } }, { { 441, 16383 } }, false },
        { bytes ({ 0xa0, 0x3c, 0x40 }), {}, { { 313 + 60, 64 } }, false },
        { bytes ({ 0xd5, 0x22 }),       {}, { { 442, 34 } }, false },
        { bytes ({ 0xb0, 0x01, 0x40 }), { { MidiStateCode::modWheel, 1, 1, 64 } }, { { 186, 64 } }, false },
        { bytes ({ 0xb0, 0x00, 0x05 }), {}, {}, false },
        { bytes ({ 0xb0, 0x20, 0x01 }), {}, { { 217, 1 } }, false },
        { bytes ({ 0xb0, 0x07, 0x64 }), {}, {}, false },
        { bytes ({ 0xb0, 0x06, 0x64 }), {}, {}, false },
        { bytes ({ 0xf8 }),             {}, {}, false },
    };

    for (const auto& c : cases)
    {
        // Labels a failure with the hex bytes of the input, since the cases have no names.
        SCOPED_TRACE (String::toHexString (c.in.data(), (int) c.in.size()));
        ReceiveFixture f;
        f.receive (c.in);
        EXPECT_EQ (f.link.takePosted(), c.posted);
        EXPECT_EQ (f.link.takeChanges(), c.changes);

        MidiBuffer hostMidi;
        // Pulls queued host MIDI for one 64-sample block, which is where forwarded notes appear.
        f.link->processNextMidiBuffer (hostMidi, 0, 64);
        ASSERT_EQ (hostMidi.getNumEvents(), c.toHostQueue ? 1 : 0);

        if (c.toHostQueue)
        {
            // A forwarded message must reach the host byte for byte, channel and velocity
            // untouched.
            EXPECT_EQ (testing_support::bytesOf ((*hostMidi.begin()).getMessage()), c.in);
        }
    }
}

TEST (MidiReceive, ProgramChangeTakesTheProgramFromTheCurrentBank)
{
    ReceiveFixture f;
    // Bank select LSB comes first; the program change then loads program 10 of bank 1 into the
    // edit buffer and reports both the bank and the program.
    f.receive (bytes ({ 0xb1, 0x20, 0x01 }));
    f.receive (bytes ({ 0xc1, 0x0a }));
    EXPECT_EQ (f.link->currentBank.load(), 1);
    EXPECT_EQ (f.link->currentProgram.load(), 10);
    EXPECT_EQ (f.link.editBuffer(), f.slot (1, 10));
    EXPECT_EQ (f.link.takeChanges(), (std::vector<Change> { { 217, 1 }, { 184, 10 } }));
    EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::editBufferReplaced, 0, 0, 0 } }));
    EXPECT_TRUE (f.takeSent().empty());   // nothing is asked for

    // Bank select beyond C: the program number is taken, no bank is read.
    f.receive (bytes ({ 0xb0, 0x20, 0x05 }));
    // Bank 5 lies beyond the three stored banks: the program number is still recorded, but the
    // edit buffer keeps the earlier slot and no editBufferReplaced is posted.
    f.receive (bytes ({ 0xc0, 0x0b }));
    EXPECT_EQ (f.link->currentProgram.load(), 11);
    EXPECT_EQ (f.link.editBuffer(), f.slot (1, 10));
    EXPECT_EQ (f.link.takeChanges(), (std::vector<Change> { { 217, 5 }, { 184, 11 } }));
    EXPECT_TRUE (f.link.takePosted().empty());
}

TEST (MidiReceive, NrpnSequences)
{
    struct Case
    {
        const char* what;
        Messages in;
        std::vector<Change> changes;
        std::vector<Posted> posted;
        std::function<void (ReceiveFixture&)> check;
    };

    // Joins several message lists into one, so one case can hold a whole NRPN sequence followed by
    // more traffic.
    const auto cat = [] (std::initializer_list<Messages> parts)
    {
        Messages all;
        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());
        return all;
    };

    // Received numbers map to parameters through tables: 114 to 5, 5 to 6, 15 to 20, numbers 384
    // and 392 to globals 0 and 21. In "pieces out of order", controller 6 = 1 and 38 = 5 give 1 *
    // 128 + 5 = 133 for parameter 0 before any number arrived; then 98 = 20, 6 = 0, 99 = 0, 38 = 6
    // give value 6 for number 20, parameter 25. Global 392 with 0x1ff keeps only 0xff.
    const std::vector<Case> cases =
    {
        { "program parameter by its received number", nrpn (1, 114, 64), { { 5, 64 } }, {}, nullptr },
        { "on channel 16 as well",                    nrpn (16, 114, 64), { { 5, 64 } }, {}, nullptr },
        { "a lone controller 38 repeats the number",  cat ({ nrpn (1, 114, 64), { bytes ({ 0xb0, 38, 65 }) } }), { { 5, 64 }, { 5, 65 } }, {}, nullptr },
        { "number 5 is parameter 6",                  nrpn (1, 5, 3), { { 6, 3 } }, {}, nullptr },
        { "number 28 is parameter 28",                nrpn (1, 28, 3), { { 28, 3 } }, {}, nullptr },
        { "number 205 is 206",                        nrpn (1, 205, 3), { { 206, 3 } }, {}, nullptr },
        { "value above 127",                          nrpn (1, 15, 300), { { 20, 300 } }, {}, nullptr },
        { "global 384",                               nrpn (1, 384, 5), {}, { { MidiStateCode::globalChanged, 0, 0, 0 } },
                                                      [] (auto& f) { EXPECT_EQ (f.link->globals[0].load(), 5); } },
        { "global 392 is value 21, low eight bits",   nrpn (3, 392, 0x1ff), {}, { { MidiStateCode::globalChanged, 0, 0, 21 } },
                                                      [] (auto& f) { EXPECT_EQ (f.link->globals[21].load(), 0xff); } },
        { "numbers in neither table",                 cat ({ nrpn (1, 387, 1), nrpn (1, 380, 1), nrpn (1, 500, 1) }), {}, {}, nullptr },
        { "controller 38 first uses what came before", { bytes ({ 0xb0, 38, 64 }) }, { { 0, 64 } }, {}, nullptr },
        { "pieces out of order",                      { bytes ({ 0xb0, 6, 1 }), bytes ({ 0xb0, 38, 5 }), bytes ({ 0xb0, 98, 20 }),
                                                        bytes ({ 0xb0, 6, 0 }), bytes ({ 0xb0, 99, 0 }), bytes ({ 0xb0, 38, 6 }) },
                                                      { { 0, 133 }, { 25, 6 } }, {}, nullptr },
        { "name characters change the name only",     cat ({ nrpn (1, 184, 'Z'), nrpn (1, 199, 'q') }), {},
                                                      { { MidiStateCode::parameterChanged, 0, 184, 'Z' }, { MidiStateCode::parameterChanged, 0, 199, 'q' } },
                                                      [] (auto& f) { EXPECT_EQ (f.link.editBuffer()[184], 'Z'); EXPECT_EQ (f.link.editBuffer()[199], 'q'); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReceiveFixture f;
        // Taken before receiving, so cases without a check can show the edit buffer was left
        // alone.
        const auto editBefore = f.link.editBuffer();
        f.receive (c.in);
        EXPECT_EQ (f.link.takeChanges(), c.changes);
        EXPECT_EQ (f.link.takePosted(), c.posted);

        // Program parameters go through the processor; only name characters touch the edit buffer here.
        if (c.check != nullptr)
            c.check (f);
        else
            EXPECT_EQ (f.link.editBuffer(), editBefore);
    }
}

TEST (MidiReceive, DumpsReplaceWhatTheyName)
{
    // One 256-byte test record is used for every dump here, so every expectation compares against
    // the same bytes.
    const auto record = testRecord (7);

    {
        SCOPED_TRACE ("edit buffer dump");
        ReceiveFixture f;
        auto before = f.snapshot();
        f.receive (SimulatedSynth::editBufferDump (record.data()));
        EXPECT_EQ (f.link.editBuffer(), record);
        EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::editBufferReplaced, 0, 0, 0 } }));
        // Only the edit buffer may differ: patching that one field and comparing whole snapshots
        // shows banks, globals, selection and flags stayed put.
        before.edit = record;
        EXPECT_TRUE (f.snapshot() == before);
    }

    // A program dump outside a bank receive: the bank slot, the current
    // selection and the edit buffer. It counts whether it came whole, in
    // pieces, or with another manufacturer byte (only the device byte counts).
    auto dump = SimulatedSynth::programDump (2, 7, record.data());
    auto foreignMaker = dump;
    // Byte 1 is the manufacturer byte; replacing it must not stop the dump from being taken.
    foreignMaker[1] = 0x02;
    // The piece boundaries at 100 and 256 fall inside the dump, so reassembly across several
    // deliveries is exercised.
    const std::vector<std::pair<const char*, Messages>> deliveries =
    {
        { "whole", { dump } },
        { "in pieces", { Bytes (dump.begin(), dump.begin() + 100), Bytes (dump.begin() + 100, dump.begin() + 256), Bytes (dump.begin() + 256, dump.end()) } },
        { "another manufacturer byte", { foreignMaker } },
    };

    for (const auto& [what, pieces] : deliveries)
    {
        SCOPED_TRACE (what);
        ReceiveFixture f;
        auto before = f.snapshot();
        f.receive (pieces);
        EXPECT_EQ (f.slot (2, 7), record);
        EXPECT_EQ (f.link.editBuffer(), record);
        EXPECT_EQ (f.link->currentBank.load(), 2);
        EXPECT_EQ (f.link->currentProgram.load(), 7);
        // A single program dump posts bankChanged before editBufferReplaced, and sends no request
        // since no bank receive is running.
        EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::bankChanged, 0, 0, 0 }, { MidiStateCode::editBufferReplaced, 0, 0, 0 } }));
        EXPECT_TRUE (f.takeSent().empty());

        before.edit = record;
        // Slots are 256 bytes each, so program 7 of bank C starts at byte 7 * 256 = 1792 of that
        // bank's bytes.
        std::copy (record.begin(), record.end(), before.bankC.begin() + 7 * 256);
        before.bank = 2;
        before.program = 7;
        EXPECT_TRUE (f.snapshot() == before);
    }
}

TEST (MidiReceive, GlobalDump)
{
    // stored is how many globals end up set: 120 pairs still fill only the first 100, and an empty
    // dump leaves all of them zero.
    struct Case { int pairs; bool scanning; int stored; };

    for (const auto& c : std::vector<Case> { { 40, false, 40 }, { 40, true, 40 }, { 120, false, 100 }, { 0, false, 0 } })
    {
        SCOPED_TRACE (String (c.pairs) + (c.scanning ? " scanning" : ""));
        ReceiveFixture f;
        std::vector<int> values;
        for (int i = 0; i < c.pairs; ++i)
            values.push_back ((i * 7 + 200) & 0xff);

        // The scan indices are stored as settings 1 and 2 only when the dump arrives during a
        // scan.
        f.link->scanning = c.scanning;
        f.link->scanInputIndex = 3;
        f.link->scanOutputIndex = 4;
        f.receive (SimulatedSynth::globalDump (values));

        // Every one of the 100 globals is checked, and the index is streamed so a failing entry
        // can be found.
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ ((int) f.link->globals[(size_t) i].load(), i < c.stored ? values[(size_t) i] : 0) << i;

        EXPECT_TRUE (f.link->synthOnline.load());
        EXPECT_EQ (f.link.takePosted(), (std::vector<Posted> { { MidiStateCode::synthOnline, 0, 0, 0 } }));

        if (c.scanning)
        {
            EXPECT_EQ (f.link->getSetting (1), "3");
            EXPECT_EQ (f.link->getSetting (2), "4");
            // The indices must also reach the settings file on disk, not only the settings held in
            // memory.
            EXPECT_TRUE (FileMan::settingsFile().loadFileAsString().contains ("^|3|^^|4|^"));
        }
        else
        {
            EXPECT_NE (f.link->getSetting (1), "3");
        }
    }

    // A value pair cut by the F7: the last value reads its low nibble and the F7.
    ReceiveFixture f;
    // Each value is sent as low nibble then high nibble: 0x01 + 16 * 0x02 = 0x21. The trailing
    // 0x03 has no partner, so the F7 byte is read as its high nibble and the sum is cut to eight
    // bits.
    f.receive (bytes ({ 0xf0, 0x01, 0x25, 0x0f, 0x01, 0x02, 0x03, 0xf7 }));
    EXPECT_EQ (f.link->globals[0].load(), 0x21);
    EXPECT_EQ (f.link->globals[1].load(), (uint8) (0x03 + 16 * 0xf7));
    EXPECT_EQ (f.link->globals[2].load(), 0);
}

TEST (MidiReceive, IdentityReplyAndForeignSysexChangeNothing)
{
    // An identity reply, a short universal message, empty and lone delimiters, headers with no
    // command, command 7, and a global-style dump with device byte 0x27: none may change state,
    // post or report a change.
    const Messages ignored =
    {
        bytes ({ 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x01, 0x25, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf7 }),
        bytes ({ 0xf0, 0x7e, 0x00, 0x06, 0xf7 }),
        bytes ({ 0xf0, 0xf7 }),
        bytes ({ 0xf0, 0x01, 0xf7 }),
        bytes ({ 0xf7 }),
        bytes ({ 0xf0, 0x01, 0x25, 0xf7 }),
        bytes ({ 0xf0, 0x01, 0x25, 0x07, 0xf7 }),
        bytes ({ 0xf0, 0x01, 0x27, 0x0f, 0x01, 0x02, 0xf7 }),
    };

    for (const auto& m : ignored)
    {
        SCOPED_TRACE (String::toHexString (m.data(), (int) m.size()));
        ReceiveFixture f;
        const auto before = f.snapshot();
        f.receive (m);
        EXPECT_TRUE (f.snapshot() == before);
        EXPECT_TRUE (f.link.takePosted().empty());
        EXPECT_TRUE (f.link.takeChanges().empty());
    }
}

// Malformed SysEx of every kind leaves everything as it was and posts
// nothing; a good dump afterwards is still taken.
TEST (MidiReceive, BadSysexChangesNothing)
{
    const auto record = testRecord (9);
    const auto goodDump = SimulatedSynth::programDump (1, 3, record.data());
    std::vector<std::pair<String, Messages>> cases;

    // Every wrong length of a dump, as program dump and as edit-buffer dump.
    for (int length = 2; length <= 700; ++length)
    {
        // These two lengths are skipped because they are the only ones the comment above does not
        // count as wrong.
        if (length == 298 || length == 300)
            continue;

        for (int command : { 0x02, 0x03 })
        {
            // Filled with 0x11 so that the body bytes, like the header, stay below 0x80.
            Bytes m ((size_t) length, 0x11);
            m.front() = 0xf0;
            m.back() = 0xf7;
            // Header bytes are set only where the length leaves room, so short messages keep F0
            // first and F7 last.
            if (length > 2) m[1] = 0x01;
            if (length > 3) m[2] = 0x25;
            if (length > 4) m[3] = (uint8) command;
            if (length > 5) m[4] = 0x01;
            if (length > 6) m[5] = 0x03;
            cases.push_back ({ "length " + String (length) + " command " + String (command), { m } });
        }
    }

    // Right length, wrong bank or program, foreign device byte.
    for (auto [bank, program] : { std::pair<int, int> { 3, 0 }, { 0x7f, 5 }, { 0, 0x80 }, { 0xff, 0xff } })
    {
        // Bank 3 and above and program 0x80 and above fall outside the stored banks and programs,
        // so the dump must be refused even at the right length.
        auto m = goodDump;
        m[4] = (uint8) bank;
        m[5] = (uint8) program;
        cases.push_back ({ "bank " + String (bank) + " program " + String (program), { m } });
    }

    auto foreignDevice = goodDump;
    // With byte 2 changed the dump is refused, although DumpsReplaceWhatTheyName shows that
    // changing byte 1 alone is accepted.
    foreignDevice[2] = 0x27;
    cases.push_back ({ "device byte 27", { foreignDevice } });
    auto foreignBoth = goodDump;
    // Both maker and device bytes differ here, covering another maker's dump of the same length.
    foreignBoth[1] = 0x40;
    foreignBoth[2] = 0x00;
    cases.push_back ({ "another maker's dump", { foreignBoth } });

    // Truncated: cut short before its F7, then other traffic and a new start.
    cases.push_back ({ "truncated then a new F0", { Bytes (goodDump.begin(), goodDump.begin() + 150), bytes ({ 0xf0, 0x01, 0x25, 0x99, 0xf7 }) } });
    // The partial dump is followed by a lone F7; together they are too short to make a complete
    // dump.
    cases.push_back ({ "truncated then its F7", { Bytes (goodDump.begin(), goodDump.begin() + 150), bytes ({ 0xf7 }) } });
    // Without its final F7 the dump stays pending; the good dump sent next must still be taken.
    cases.push_back ({ "truncated, never ended", { Bytes (goodDump.begin(), goodDump.end() - 1) } });
    // The tail ends in the dump's F7 but lacks its F0, so it must not be read as a dump.
    cases.push_back ({ "tail without a start", { Bytes (goodDump.begin() + 150, goodDump.end()) } });
    // Runs after the good dump of the previous case, so a stray F7 must not store that dump a
    // second time.
    cases.push_back ({ "a lone F7 after a complete dump", { bytes ({ 0xf7 }) } });

    // One link state takes them all; a fresh good dump after each shows that
    // nothing left pending spoils what comes next.
    ReceiveFixture f;
    // Each good dump uses a new seed, so a slot that kept an older record would not compare equal.
    int seed = 100;

    for (const auto& [what, messages] : cases)
    {
        SCOPED_TRACE (what);
        const auto before = f.snapshot();
        f.receive (messages);
        EXPECT_TRUE (f.snapshot() == before);
        EXPECT_TRUE (f.link.takePosted().empty());
        EXPECT_TRUE (f.takeSent().empty());

        // Checks that state left by a rejected case does not stop the next complete dump from
        // being stored.
        const auto fresh = testRecord (++seed);
        f.receive (SimulatedSynth::programDump (1, 3, fresh.data()));
        EXPECT_EQ (f.slot (1, 3), fresh);
        EXPECT_EQ (f.link.editBuffer(), fresh);
        // Drained so the next case's check that nothing was posted is not spoiled by this dump's
        // events.
        f.link.takePosted();
    }
}

// Random bytes cut into messages of every shape: nothing crashes, and a
// well-formed sequence and dump afterwards still work.
TEST (MidiReceive, RunningGarbage)
{
    ReceiveFixture f;
    // A fixed seed makes every run feed the same bytes, so a failure can be reproduced.
    Random random (20240611);

    for (int i = 0; i < 20000; ++i)
    {
        // Every 50th message may be up to 400 bytes long, the rest up to 8, giving both long
        // SysEx-like runs and short channel messages.
        Bytes m ((size_t) (1 + random.nextInt (i % 50 == 0 ? 400 : 8)));

        for (auto& b : m)
            b = (uint8) random.nextInt (256);

        // Setting the top bit of the first byte makes every third message start with a status
        // byte.
        if (i % 3 == 0)
            m[0] = (uint8) (0x80 | m[0]);   // mostly status bytes in front

        f.receive (m);

        // Drained now and then so the queues do not keep growing over the 20000 messages.
        if (i % 1000 == 0)
        {
            f.link.takePosted();
            f.link.takeChanges();
        }
    }

    f.link.takePosted();
    f.link.takeChanges();

    // End whatever SysEx is pending, then normal traffic.
    f.receive (bytes ({ 0xf0, 0xf7 }));
    // An NRPN sequence after the garbage must still give exactly one change, so no controller
    // state left by the garbage may leak into it.
    f.receive (nrpn (1, 114, 64));
    EXPECT_EQ (f.link.takeChanges(), (std::vector<Change> { { 5, 64 } }));

    const auto record = testRecord (11);
    // The garbage may have set receivingBanks, and a dump taken during a bank receive leaves the
    // edit buffer alone, as BankReceiveSteps shows.
    f.link->receivingBanks = false;
    f.receive (SimulatedSynth::editBufferDump (record.data()));
    EXPECT_EQ (f.link.editBuffer(), record);
}

// A bank receive is driven by the answers: each ProgramDump stores its
// program and asks for the next; the last one ends the transfer.
TEST (MidiReceive, BankReceiveSteps)
{
    const auto record = testRecord (4);
    // Builds the request the link sends for one program of a bank.
    const auto request = [] (int bank, int program) { return Messages { bytes ({ 0xf0, 0x01, 0x25, 0x05, bank, program, 0xf7 }) }; };

    struct Case
    {
        const char* what;
        int mode, bank, program;
        bool active;
        Messages sent;
        std::vector<Posted> posted;
        bool stillReceiving;
    };

    // In the middle of a bank the next program is asked for. The last program ends a one-bank
    // receive, while with all banks the last program of bank B asks for C program 0. With the
    // transfer inactive, the dump is still stored, but nothing is sent or posted and receiving
    // stays set.
    const std::vector<Case> cases =
    {
        { "middle of a bank",         TransferMode::receiveBank, 1, 5, true, request (1, 6),
                                      { { MidiStateCode::transferProgress, 0, 1, 5 } }, true },
        { "last of one bank",         TransferMode::receiveBank, 1, 127, true, {},
                                      { { MidiStateCode::transferProgress, 0, 1, 127 }, { MidiStateCode::bankChanged, 0, 0, 0 }, { MidiStateCode::transferFinished, 0, 0, 0 } }, false },
        { "last of bank B, all banks", TransferMode::receiveAllBanks, 1, 127, true, request (2, 0),
                                      { { MidiStateCode::transferProgress, 0, 1, 127 } }, true },
        { "last of bank C, all banks", TransferMode::receiveAllBanks, 2, 127, true, {},
                                      { { MidiStateCode::transferProgress, 0, 2, 127 }, { MidiStateCode::bankChanged, 0, 0, 0 }, { MidiStateCode::transferFinished, 0, 0, 0 } }, false },
        { "receiving, transfer not active", TransferMode::receiveBank, 0, 9, false, {}, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReceiveFixture f;
        const auto before = f.snapshot();
        // Set directly instead of starting a transfer, so one step is checked without the requests
        // that came before it.
        f.link->transferMode = c.mode;
        f.link->receivingBanks = true;
        f.link->transferActive = c.active;

        f.receive (SimulatedSynth::programDump (c.bank, c.program, record.data()));

        EXPECT_EQ (f.slot (c.bank, c.program), record);
        // During a bank receive a dump fills only its slot: the edit buffer and current selection
        // stay as they were.
        EXPECT_EQ (f.link.editBuffer(), before.edit);
        EXPECT_EQ (f.link->currentBank.load(), before.bank);
        EXPECT_EQ (f.link->currentProgram.load(), before.program);
        EXPECT_EQ (f.takeSent(), c.sent);
        EXPECT_EQ (f.link.takePosted(), c.posted);
        EXPECT_EQ (f.link->receivingBanks.load(), c.stillReceiving);
        // Once receiving ends the transfer is inactive and the mode is reset to none; before that
        // they keep their set values.
        EXPECT_EQ (f.link->transferActive.load(), c.active && c.stillReceiving);
        EXPECT_EQ (f.link->transferMode.load(), c.stillReceiving ? c.mode : TransferMode::none);
    }
}

// With no editor left to hear transferFinished, the receive still ends: the
// transfer fields are cleared after the last program.
TEST (MidiReceive, BankReceiveEndsWithoutAnEditor)
{
    ReceiveFixture f;
    // Without the listener nothing reacts to transferFinished, so the transfer must be ended by
    // the link itself.
    f.link->removeListener (&f.link.listener);
    f.link->startBankReceive (TransferMode::receiveBank, 0);
    // Starting the receive asks for bank 0, program 0 straight away.
    EXPECT_EQ (f.takeSent(), (Messages { bytes ({ 0xf0, 0x01, 0x25, 0x05, 0x00, 0x00, 0xf7 }) }));

    for (int program = 0; program < 128; ++program)
        f.receive (SimulatedSynth::programDump (0, program, testRecord (program).data()));

    EXPECT_FALSE (f.link->transferActive.load());
    EXPECT_FALSE (f.link->receivingBanks.load());
    EXPECT_EQ (f.link->transferMode.load(), TransferMode::none);
    // 128 dumps, each but the last asking for the next program: 127 requests after the one already
    // taken.
    EXPECT_EQ (f.takeSent().size(), 127u);
    EXPECT_EQ (f.slot (0, 127), testRecord (127));

    // A dump after the end is a single program again.
    f.receive (SimulatedSynth::programDump (0, 1, testRecord (500).data()));
    // Once the transfer is over the dump goes to the edit buffer again, as a single program dump
    // does.
    EXPECT_EQ (f.link.editBuffer(), testRecord (500));
    EXPECT_TRUE (f.takeSent().empty());
    // Restores the listener removed at the start of the test.
    f.link->addListener (&f.link.listener);
}

// Traffic on the MIDI input thread while the message thread closes, reopens
// and re-creates the ports, and finally destroys the link state with messages
// still queued: a closed input delivers nothing, and nothing is touched after
// it is gone (the sanitizer build checks the latter).
TEST (MidiReceive, InputThreadTrafficWhilePortsChange)
{
    SynthDevices backend;
    // The same program dump is sent in every round and in the final flood, while the link state
    // exists and after it is gone.
    const auto dump = message (SimulatedSynth::programDump (0, 9, testRecord (21).data()));

    {
        LinkState link (backend);
        // Loads the port settings so an input is open before the input-thread traffic starts.
        link->loadOrSavePortSettings (1);

        for (int round = 0; round < 60; ++round)
        {
            for (int i = 0; i < 20; ++i)
            {
                backend.deliverFromInputThread (synthInId, message ({ 0x90, 60, 1 + i }));

                for (const auto& m : nrpn (1, 20, i))
                    backend.deliverFromInputThread (synthInId, message (m));
            }

            backend.deliverFromInputThread (synthInId, dump);

            // Rotates through three kinds of port change on the message thread while messages are
            // still queued on the input thread.
            switch (round % 3)
            {
                case 0:  link->openInputByChoice (0); link->openInputByChoice (2); break;
                case 1:  link->closeInputPort(); link->selectInputPort (2); break;
                default: link->recreatePortControl(); break;
            }

            link.takePosted();
            link.takeChanges();
        }

        // Waits for the input thread to drain, then requires the synth input to be open again
        // after the last change.
        ASSERT_TRUE (backend.waitForInputThread());
        ASSERT_TRUE (backend.isInputStarted (synthInId));

        // Whatever was lost while the input was closed, what comes now is taken whole.
        const auto fresh = testRecord (22);
        // Sent after the input thread went idle, so this dump cannot be mixed with a piece left
        // over from a closed input.
        backend.deliverFromInputThread (synthInId, message (SimulatedSynth::editBufferDump (fresh.data())));
        ASSERT_TRUE (backend.waitForInputThread());
        EXPECT_EQ (link.editBuffer(), fresh);

        // Leaves a flood queued on the input thread as the link state is destroyed at the end of
        // this block.
        for (int i = 0; i < 2000; ++i)
            backend.deliverFromInputThread (synthInId, dump);
    }

    // No input stays open once the link state is destroyed.
    EXPECT_EQ (backend.inputCounts (synthInId).live(), 0);
    EXPECT_TRUE (backend.waitForInputThread());
    // With the link gone, the backend refuses delivery rather than passing it to a destroyed
    // receiver.
    EXPECT_FALSE (backend.deliver (synthInId, dump));
}
