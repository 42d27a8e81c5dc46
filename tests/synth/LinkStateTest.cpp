/*
 * Tests the link state that stands between the MIDI input, the editor and the host: how it packs
 * its message words, calls its listeners, queues messages and parameter changes, edits the buffer
 * and banks, and reads and writes its settings. A fixture gives each test a fresh settings folder
 * and a state with a host preset bank handed over. A second fixture swaps in a clock the test sets
 * by hand, so notes recorded from the keyboard can be aged and spread over host blocks with exact
 * stamps. The last tests cover reading a bad MIDI channel from the settings file, the order of
 * steps at shut-down, and resetting NRPN reception.
 */
#include <gtest/gtest.h>
#include "synth/MidiCntrState.h"
#include "synth/FileMan.h"
#include "support/MessagePump.h"
#include "support/TestHome.h"

using testing_support::NoMidiBackend;

namespace
{
    // Appends its tag to a shared log on each call, so a test can read both how many calls came
    // and in what order.
    struct RecordingListener : MidiCntrStateListener
    {
        RecordingListener (std::vector<int>& log, int id) : calls (log), tag (id) {}
        void midiStateChanged (MidiCntrState*) override { calls.push_back (tag); }
        std::vector<int>& calls;
        int tag;
    };

    // Records each command notice by tag, in the same way, for the state listeners that receive
    // commands.
    struct RecordingCommandListener : stateListener
    {
        RecordingCommandListener (std::vector<int>& log, int id) : calls (log), tag (id) {}
        void commandPosted() override { calls.push_back (tag); }
        void auxiliaryChanged() override {}
        std::vector<int>& calls;
        int tag;
    };

    // A link state with a host preset bank handed over, as the processor does.
    struct LinkFixture : ::testing::Test
    {
        LinkFixture() { testing_support::freshSettingsFolder(); }

        // The bank is initialised before the state is given a pointer to it.
        void SetUp() override
        {
            state = std::make_unique<MidiCntrState> (std::make_unique<NoMidiBackend>());
            hostBank.initialise();
            state->setPluginBank (&hostBank);
        }

        // Resetting the state here means it is always gone before the host bank whose pointer it
        // holds.
        void TearDown() override { state.reset(); }

        Bank_Program hostBank { "Program Bank" };
        std::unique_ptr<MidiCntrState> state;
    };

    // A plain function cannot capture, so the fake clock reads this global, which noteAt sets
    // before each note.
    juce::uint32 fakeNow = 0;
    juce::uint32 fakeClock() { return fakeNow; }

    std::vector<std::pair<int, int>> eventsOf (const juce::MidiBuffer& buffer)
    {
        // Turns a host buffer into pairs that compare directly with the expected sample positions
        // and note numbers.
        std::vector<std::pair<int, int>> events;   // (sample position, note)
        for (const auto meta : buffer)
            events.emplace_back (meta.samplePosition, meta.getMessage().getNoteNumber());
        return events;
    }
}

TEST (LinkState, MessageWordsKeepTheirFieldsApart)
{
    // The fields sit at bit 44 (code), bit 28 (a), bit 16 (b, 12 bits wide) and bit 0 (c); for
    // example a = 16 adds 16 × 2^28.
    const auto word = MidiStateMessage::make (MidiStateCode::pitchBend, 16, 199, 16383);
    EXPECT_EQ (MidiStateMessage::code (word), 153);
    EXPECT_EQ (MidiStateMessage::a (word), 16);
    EXPECT_EQ (MidiStateMessage::b (word), 199);
    EXPECT_EQ (MidiStateMessage::c (word), 16383);
    EXPECT_EQ (word, (juce::uint64) 153 * (1ull << 44) + 16ull * (1ull << 28) + 199ull * 65536ull + 16383ull);

    // Every field at its maximum must come back whole, so no field spills into its neighbour.
    const auto widest = MidiStateMessage::make (0xffff, 0xffff, 0xfff, 0xffff);
    EXPECT_EQ (MidiStateMessage::code (widest), 0xffff);
    EXPECT_EQ (MidiStateMessage::a (widest), 0xffff);
    EXPECT_EQ (MidiStateMessage::b (widest), 0xfff);
    EXPECT_EQ (MidiStateMessage::c (widest), 0xffff);

    // A change packs the index into the high 16 bits and the value into the low 16: 455 × 65536 +
    // 65535.
    const auto change = ParameterChange::make (455, 65535);
    EXPECT_EQ (change, 455u * 65536u + 65535u);
    EXPECT_EQ (ParameterChange::index (change), 455);
    EXPECT_EQ (ParameterChange::value (change), 65535);
}

TEST_F (LinkFixture, ListenersAreCalledLastAddedFirstAndOnlyOnce)
{
    std::vector<int> calls;
    RecordingListener a (calls, 1), b (calls, 2);
    state->addListener (&a);
    state->addListener (&b);
    // Adding a listener a second time must not make it called twice.
    state->addListener (&a);

    state->postMessage (MidiStateCode::bankChanged, 0, 0, 0);
    EXPECT_EQ (calls, (std::vector<int> { 2, 1 }));

    std::vector<int> commands;
    RecordingCommandListener c (commands, 3), d (commands, 4);
    state->addStateListener (&c);
    state->addStateListener (&d);
    state->postCommand (17);
    EXPECT_EQ (commands, (std::vector<int> { 4, 3 }));

    // Both the broadcast and the command went into one queue, in the order they were posted, and
    // taking the messages empties it.
    const auto taken = state->takeMessages();
    ASSERT_EQ (taken.size(), 2);
    EXPECT_EQ (MidiStateMessage::code (taken[0]), MidiStateCode::bankChanged);
    EXPECT_EQ (MidiStateMessage::code (taken[1]), MidiStateCode::keyCommand);
    EXPECT_EQ (MidiStateMessage::c (taken[1]), 17);
    EXPECT_TRUE (state->takeMessages().isEmpty());

    state->removeListener (&a);
    state->removeListener (&b);
    state->removeStateListener (&c);
    state->removeStateListener (&d);
}

// With no editor registered nobody drains the message queue, so nothing is queued.
TEST_F (LinkFixture, MessagesAreQueuedOnlyWhileSomeoneListens)
{
    // A thousand posts with nobody listening must leave the queue empty, not filled.
    for (int i = 0; i < 1000; ++i)
        state->postMessage (MidiStateCode::parameterChanged, 0, 5, i);

    state->postCommand (3);
    EXPECT_TRUE (state->takeMessages().isEmpty());

    std::vector<int> commands;
    RecordingCommandListener only (commands, 1);
    state->addStateListener (&only);
    state->postMessage (MidiStateCode::synthOnline, 0, 0, 0);
    EXPECT_EQ (state->takeMessages().size(), 1);

    // Posted while a listener is still there, yet nothing can be taken once that listener is
    // removed.
    state->postMessage (MidiStateCode::synthOnline, 0, 0, 0);
    state->removeStateListener (&only);
    EXPECT_TRUE (state->takeMessages().isEmpty());
}

TEST_F (LinkFixture, ChangesReachTheChangeListenerOnTheMessageThread)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } counter;

    state->addChangeListener (&counter);
    // The largest 14-bit value, 16383, has to survive packing beside an index above 255.
    state->addChange (441, 16383);
    state->addChange (5, 7);

    // Changes are only announced through the message loop, so the test pumps it before taking
    // them.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return counter.calls > 0; }));
    const auto changes = state->takeChanges();
    ASSERT_EQ (changes.size(), 2);
    EXPECT_EQ (ParameterChange::index (changes[0]), 441);
    EXPECT_EQ (ParameterChange::value (changes[0]), 16383);
    EXPECT_EQ (ParameterChange::index (changes[1]), 5);
    EXPECT_TRUE (state->takeChanges().isEmpty());
    state->removeChangeListener (&counter);
}

TEST_F (LinkFixture, EditBufferAndBankOperations)
{
    std::vector<int> calls;
    RecordingListener listener (calls, 1);
    state->addListener (&listener);

    state->setEditBufferByte (20, 99);
    EXPECT_EQ (state->getEditBufferByte (20), 99);
    // A write outside 0 to 255 is ignored, and reads outside that range give 0.
    state->setEditBufferByte (256, 5);
    EXPECT_EQ (state->getEditBufferByte (256), 0);
    EXPECT_EQ (state->getEditBufferByte (-3), 0);

    // Loading the plug-in program reads a negative index as 0 and stores it.
    ByteArray slot0;
    slot0.insertMultiple (0, 42, 256);
    hostBank.setProgram (0, slot0);
    // The index starts at -1 until a plug-in program has been loaded.
    EXPECT_EQ (state->pluginProgramIndex.load(), -1);
    state->loadPluginProgram();
    EXPECT_EQ (state->pluginProgramIndex.load(), 0);
    EXPECT_EQ (hostBank.getCurrentData(), slot0);

    ByteArray program;
    program.insertMultiple (0, 7, 256);
    state->storeProgram (true, 1, 10, program);
    EXPECT_EQ (state->getSynthBank (1)->getProgram (10), program);
    EXPECT_EQ (hostBank.getCurrentData(), slot0);

    // The bank index 3 names no synth bank, so the call must not reach any bank or the edit
    // buffer.
    state->storeProgram (true, 3, 10, program);   // no fourth bank
    state->storeProgram (false, 0, 0, program);
    EXPECT_EQ (hostBank.getCurrentData(), program);

    state->setGlobalParameter (99, 300);
    state->setGlobalParameter (100, 1);
    // Only the low byte is kept: 300 & 0xff is 44.
    EXPECT_EQ (state->globals[99].load(), 300 & 0xff);

    std::vector<int> codes;
    for (auto word : state->takeMessages())
        codes.push_back (MidiStateMessage::code (word));

    // The expected codes follow from the calls above in their order; there is a single
    // globalChanged, at the end.
    EXPECT_EQ (codes, (std::vector<int> { MidiStateCode::editBufferReplaced,
                                          MidiStateCode::bankChanged, MidiStateCode::editBufferReplaced,
                                          MidiStateCode::editBufferReplaced,
                                          MidiStateCode::editBufferReplaced,
                                          MidiStateCode::globalChanged }));
    state->removeListener (&listener);
}

TEST_F (LinkFixture, StartUpStateAndTables)
{
    EXPECT_EQ (state->midiChannel.load(), 1);
    // Setting 42 holds the MIDI channel, which a fresh folder gives as 1.
    EXPECT_EQ (state->getSetting (42), "1");
    EXPECT_EQ (state->copySettings().size(), 82);
    // The three synth banks are named A to C; index 3 and beyond gives a null pointer.
    EXPECT_EQ (state->getSynthBank (0)->getBankName(), "Program Bank A");
    EXPECT_EQ (state->getSynthBank (2)->getBankName(), "Program Bank C");
    EXPECT_EQ (state->getSynthBank (3), nullptr);
    EXPECT_EQ (state->keyOctave.load(), 2);
    EXPECT_EQ (state->keyVelocity.load(), 100);
    EXPECT_EQ (state->transferMode.load(), TransferMode::none);
    EXPECT_FALSE (state->synthOnline.load());
}

//==============================================================================
struct HostQueueFixture : LinkFixture
{
    void SetUp() override
    {
        LinkFixture::SetUp();
        // Every note stamp now comes from fakeNow instead of the real clock.
        state->setMillisecondClock (&fakeClock);
    }

    void noteAt (juce::uint32 ms, int note)
    {
        fakeNow = ms;
        state->recordNoteOn (1, note, 0.5f);
    }

    std::vector<std::pair<int, int>> drain (int numSamples)
    {
        juce::MidiBuffer host;
        // The host's note 99 at sample 3 must not appear in the result, since the block is
        // replaced by the queued notes.
        host.addEvent (juce::MidiMessage::noteOn (1, 99, (juce::uint8) 1), 3);   // the host's own MIDI is dropped
        state->processNextMidiBuffer (host, 0, numSamples);
        return eventsOf (host);
    }
};

TEST_F (HostQueueFixture, KeepsTheLastHalfSecond)
{
    // The ten notes are numbered 0 to 9 and stamped 1000, 1100, up to 1900.
    for (int i = 0; i < 10; ++i)
        noteAt (1000u + (juce::uint32) i * 100u, i);

    // Stamps 1400-1900 are at most 500 ms old when the last note arrives.
    const auto events = drain (6);
    ASSERT_EQ (events.size(), 6u);
    EXPECT_EQ (events.front().second, 4);
    EXPECT_EQ (events.back().second, 9);
}

TEST_F (HostQueueFixture, EarlyClockPurgesNothing)
{
    // With the clock at 500 the note at 0 is exactly 500 ms old and is still kept, as are the
    // others.
    noteAt (0, 1);
    noteAt (400, 2);
    noteAt (500, 3);
    EXPECT_EQ (drain (512).size(), 3u);
}

TEST_F (HostQueueFixture, WrapOfTheMillisecondCounterKeepsOrderAndAge)
{
    // Ages are taken by unsigned subtraction, so 0x10 − 0xffffff00 wraps to 0x110, or 272 ms, and
    // the order stays by arrival.
    noteAt (0xffffff00u, 1);            // 256 ms before the wrap
    noteAt (0xfffffff0u, 2);
    noteAt (0x00000010u, 3);            // 32 ms after the wrap
    auto events = drain (512);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].second, 1);
    EXPECT_EQ (events[2].second, 3);

    noteAt (0xfffffff0u, 4);
    // Here 0x300 − 0xfffffff0 wraps to 0x310 = 784 ms, over the half second, so note 4 is purged.
    noteAt (0x00000300u, 5);            // 784 ms later: note 4 is dropped
    events = drain (512);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].second, 5);
}

TEST_F (HostQueueFixture, EventsAreSpreadOverTheBlock)
{
    struct Case { std::vector<juce::uint32> stamps; int numSamples; std::vector<int> positions; };
    // The expected positions match numSamples × (stamp − first) / (span + 1), halves rounded to
    // even and kept below numSamples: 512 × 10 / 21 ≈ 243.8 gives 244, and 1 × 499 / 500 ≈ 1.0 is
    // held at 0.
    const Case cases[] =
    {
        { { 1000, 1010, 1020 }, 512, { 0, 244, 488 } },
        { { 1000 }, 512, { 0 } },
        { { 1000, 1001 }, 3, { 0, 2 } },            // 3 x 1 / 2 = 1.5 is taken to the even 2
        { { 1000, 1000, 1000 }, 64, { 0, 0, 0 } },
        { { 1000, 1499 }, 1, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        int note = 0;
        for (auto stamp : c.stamps)
            noteAt (stamp, note++);

        const auto events = drain (c.numSamples);
        ASSERT_EQ (events.size(), c.positions.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].first, c.positions[i]) << "case with " << c.stamps.size() << " stamps, event " << i;
            EXPECT_EQ (events[i].second, (int) i);
        }

        // A second drain of the same size must find the queue empty, so each note is delivered
        // once.
        EXPECT_TRUE (drain (c.numSamples).empty());
    }
}

TEST_F (HostQueueFixture, AnEmptyBlockKeepsTheQueueAndResetEmptiesIt)
{
    noteAt (2000, 1);
    // A block of no samples delivers nothing and leaves the queued note for the next block.
    EXPECT_TRUE (drain (0).empty());
    EXPECT_EQ (drain (16).size(), 1u);

    noteAt (2100, 2);
    // Resetting the note states drops the queued note before any block can deliver it.
    state->resetNoteStates();
    EXPECT_TRUE (drain (16).empty());
}

//==============================================================================
TEST (LinkStateFiles, ChannelOutsideOneToSixteenFallsBackToOne)
{
    struct Case { const char* slot42; int channel; const char* stored; };

    // Each case writes a settings file whose slot 42 is out of range, not a number, or valid, and
    // checks what the state reads back.
    for (const auto c : { Case { "17", 1, "1" }, Case { "0", 1, "1" }, Case { "abc", 1, "1" }, Case { "16", 16, "16" }, Case { "3", 3, "3" } })
    {
        const auto folder = testing_support::freshSettingsFolder();
        juce::StringArray values;
        for (int i = 0; i < 50; ++i)
            values.add (i == 42 ? c.slot42 : "0");

        ASSERT_TRUE (folder.createDirectory());
        // Every other slot holds "0", so only the channel differs between the cases.
        ASSERT_TRUE (FileMan::settingsFile().replaceWithText (MidiCntrState::joinSettingsText (values)));

        MidiCntrState state (std::make_unique<NoMidiBackend>());
        EXPECT_EQ (state.midiChannel.load(), c.channel) << c.slot42;
        EXPECT_EQ (state.getSetting (42), c.stored) << c.slot42;
        // Falling back for one bad channel must not count as resetting the settings.
        EXPECT_FALSE (state.settingsReset.load());
    }
}

// Shut-down stops the MIDI input before it writes or frees anything, and input
// arriving afterwards is ignored.
TEST (LinkStateShutdown, InputStopsBeforeFilesAreWritten)
{
    struct Backend : NoMidiBackend
    {
        struct Input : MidiInputPort
        {
            explicit Input (Backend& b) : owner (b) {}
            void start() override {}
            // Records whether the bank data file already exists when the input is stopped, which
            // shows whether stopping came before the writing.
            void stop() override  { owner.dataFileExistedAtStop = FileMan::bankDataFile().exists(); ++owner.stops; }
            Backend& owner;
        };

        // One input is offered, so the state can open it from the port settings written below.
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return { juce::MidiDeviceInfo ("Synth In", "in-1") }; }

        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback* cb) override
        {
            callback = cb;
            return std::make_unique<Input> (*this);
        }

        juce::MidiInputCallback* callback = nullptr;
        bool dataFileExistedAtStop = true;
        int stops = 0;
    };

    const auto folder = testing_support::freshSettingsFolder();
    ASSERT_TRUE (folder.createDirectory());
    const char ports[] = "Synth In\x0fNONE\x10NONE\x11" "0\x12";
    // The text of the port settings selects that input; its bytes are written without the closing
    // null.
    ASSERT_TRUE (FileMan::portSettingsFile().replaceWithData (ports, sizeof (ports) - 1));

    auto backend = std::make_unique<Backend>();
    auto* seen = backend.get();
    Bank_Program hostBank ("Program Bank");
    hostBank.initialise();

    {
        MidiCntrState state (std::move (backend));
        state.setPluginBank (&hostBank);
        ASSERT_NE (seen->callback, nullptr);
        ASSERT_TRUE (state.getPortControl()->isInputOpen());

        state.shutdown();
        EXPECT_GE (seen->stops, 1);
        // The input was stopped before the bank data file existed, and after shut-down the file is
        // there.
        EXPECT_FALSE (seen->dataFileExistedAtStop);
        EXPECT_TRUE (FileMan::bankDataFile().existsAsFile());

        const auto before = hostBank.getCurrentData();
        // A program change after shut-down must leave the host bank's current program as it was.
        state.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 5));
        EXPECT_EQ (hostBank.getCurrentData(), before);
    }
}

// After the reset a lone data-entry byte completes no NRPN number selected earlier.
TEST_F (LinkFixture, ResetNrpnReceiveForgetsTheSelectedNumber)
{
    auto cc = [] (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); };

    // Controllers 99 and 98 select the NRPN number, and 6 and 38 carry the value's two halves,
    // giving one change.
    state->handleIncomingMidiMessage (nullptr, cc (99, 0));
    state->handleIncomingMidiMessage (nullptr, cc (98, 21));
    state->handleIncomingMidiMessage (nullptr, cc (6, 0));
    state->handleIncomingMidiMessage (nullptr, cc (38, 40));
    ASSERT_EQ (state->takeChanges().size(), 1);

    state->resetNrpnReceive();
    // Without the number selected earlier, this lone value byte must not produce a change.
    state->handleIncomingMidiMessage (nullptr, cc (38, 41));
    EXPECT_TRUE (state->takeChanges().isEmpty());
}
