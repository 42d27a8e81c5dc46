#include <gtest/gtest.h>
#include "synth/RavlexAudioProcessor.h"
#include "synth/DSI_Program.h"
#include "support/MessagePump.h"
#include "support/TestHome.h"
#include <mutex>
#include <set>
#include <thread>

// What the host knows of the program parameters after the edit buffer is
// replaced in every way the plug-in has, seen from the host's side of the
// processor (its listeners, as JUCE's client wrappers are).
using namespace juce;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr int numProgramParams = HostParam::numProgramParams;

    // The host's side: a cache of every program parameter, filled as a host
    // fills it when it loads the plug-in and afterwards kept only by what the
    // processor reports, plus what else the host heard and on which thread.
    struct HostCache : AudioProcessorListener
    {
        void attach (RavlexAudioProcessor& p)
        {
            for (int i = 0; i < numProgramParams; ++i)
                values[(size_t) i] = p.getParameter (i);

            p.addListener (this);
        }

        void audioProcessorParameterChanged (AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            offMessageThread |= ! MessageManager::existsAndIsCurrentThread();

            if (isPositiveAndBelow (index, numProgramParams))
            {
                values[(size_t) index] = value;
                reported.insert (index);
                ++valueReports;
            }
        }

        void audioProcessorChanged (AudioProcessor*, const ChangeDetails& details) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            ++displayUpdates;
            programChanges += details.programChanged ? 1 : 0;
        }

        void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int index) override { gesture (index); }
        void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int index) override   { gesture (index); }

        void gesture (int index)
        {
            const std::lock_guard<std::mutex> sl (lock);
            gestures += isPositiveAndBelow (index, numProgramParams) ? 1 : 0;
        }

        // Indices whose cached value differs from what the processor holds.
        std::vector<int> staleIndices (RavlexAudioProcessor& p)
        {
            const std::lock_guard<std::mutex> sl (lock);
            std::vector<int> stale;

            for (int i = 0; i < numProgramParams; ++i)
                if (values[(size_t) i] != p.getParameter (i))
                    stale.push_back (i);

            return stale;
        }

        void forget()
        {
            const std::lock_guard<std::mutex> sl (lock);
            reported.clear();
            valueReports = gestures = displayUpdates = programChanges = 0;
            offMessageThread = false;
        }

        std::mutex lock;
        std::array<float, numProgramParams> values {};
        std::set<int> reported;
        int valueReports = 0, gestures = 0, displayUpdates = 0, programChanges = 0;
        bool offMessageThread = false;
    };

    struct EditorStandIn : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    // A record unlike the default program and unlike other seeds, with bytes
    // inside each parameter's range.
    ByteArray pattern (int seed, const MidiCntrState& state)
    {
        ByteArray record;

        for (int i = 0; i < 256; ++i)
        {
            const int range = i < numProgramParams ? state.maxValues[(size_t) i] : 127;
            record.add ((uint8) (range > 0 ? (i * 7 + seed * 13 + 1) % (range + 1) : 0));
        }

        return record;
    }

    MemoryBlock bankChunk (RavlexAudioProcessor& p)
    {
        MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    struct HostSync : ::testing::Test
    {
        HostSync() { testing_support::freshSettingsFolder(); }

        void SetUp() override   { create (AudioProcessor::wrapperType_Undefined); }
        void TearDown() override { destroy(); }

        // A processor as the given client wrapper would create it.
        void create (AudioProcessor::WrapperType type)
        {
            destroy();
            AudioProcessor::setTypeOfNextNewPlugin (type);
            processor = std::make_unique<RavlexAudioProcessor> (std::make_unique<testing_support::NoMidiBackend>());
            AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

            state().addListener (&editor);
            host.attach (*processor);

            for (int slot = 0; slot < 128; ++slot)
                bank().setProgram (slot, pattern (slot, state()));
        }

        void destroy()
        {
            if (processor == nullptr)
                return;

            processor->removeListener (&host);
            state().removeListener (&editor);
            processor.reset();
        }

        MidiCntrState& state()  { return processor->getState(); }
        Bank_Program& bank()    { return processor->getHostPresetBank(); }

        // Lets the message thread report; true once the host's cache holds the processor's values.
        bool hostInSync()
        {
            return testing_support::pumpUntil ([&] { return host.staleIndices (*processor).empty(); }, 5000);
        }

        HostCache host;
        EditorStandIn editor;
        std::unique_ptr<RavlexAudioProcessor> processor;
    };
}

// Fault: the host kept the old program's values whenever the edit buffer was
// replaced, since nothing but single edits was ever reported to it.
TEST_F (HostSync, NoStaleHostValuesAfterAnyEditBufferReplacement)
{
    const auto folder = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("host-sync");
    folder.createDirectory();
    const auto bankFile = folder.getChildFile ("bank.fxb");

    {
        // A preset bank file whose current program is 77, edited.
        RavlexAudioProcessor other (std::make_unique<testing_support::NoMidiBackend>());
        other.getHostPresetBank().setProgram (77, pattern (300, other.getState()));
        other.setCurrentProgram (77);
        other.getState().setEditBufferByte (20, 3);
        ASSERT_TRUE (other.saveBankStateFile (bankFile.getFullPathName()));
    }

    const auto fromSynth = [this] (const MidiMessage& message)
    {
        std::thread input ([&] { state().handleIncomingMidiMessage (nullptr, message); });
        input.join();
    };

    struct Case { const char* what; std::function<void()> replace; };
    const std::vector<Case> cases =
    {
        { "host program selection",            [&] { processor->setCurrentProgram (5); } },
        { "host parameter 184",                [&] { processor->setParameter (HostParam::program, 0.5f); } },
        { "host parameter 184, audio thread",  [&]
            {
                std::thread audio ([&] { processor->setParameter (HostParam::program, 0.25f); });
                audio.join();
                processor->getAutomationSender().flush();
            } },
        { "program change from the synthesizer", [&] { fromSynth (MidiMessage::programChange (1, 9)); } },
        { "edit buffer dump from the synthesizer", [&]
            {
                const auto dump = bank().makeEditBufferDump (40);
                fromSynth (MidiMessage::createSysExMessage (dump.getRawDataPointer() + 1, dump.size() - 2));
            } },
        { "librarian apply",                   [&]
            {
                MemoryBlock chunk;
                RavlexAudioProcessor::makeProgramState (pattern (200, state()), chunk);
                processor->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
            } },
        { "program loaded from a file",        [&] { state().storeProgram (false, 0, 0, pattern (201, state())); } },
        { "renaming another program",          [&] { processor->changeProgramName (11, "Eleven"); } },
        { "preset bank file",                  [&] { ASSERT_TRUE (processor->loadBankStateFile (bankFile.getFullPathName())); } },
        { "host program selection again",      [&] { processor->setCurrentProgram (6); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (hostInSync());
        const auto before = bank().getCurrentData();
        host.forget();

        c.replace();

        ASSERT_NE (bank().getCurrentData(), before) << "the case replaces the edit buffer";
        EXPECT_TRUE (hostInSync()) << "stale: " << host.staleIndices (*processor).size();
        EXPECT_GT (host.valueReports, 0);
        EXPECT_EQ (host.gestures, 0) << "a replaced program is no edit to record";
        EXPECT_FALSE (host.offMessageThread);
    }

    EXPECT_EQ (bank().getCurrentData(), bank().getProgram (6));
    folder.deleteRecursively();
}

TEST_F (HostSync, OnlyTheParametersThatChangedAreReported)
{
    auto record = pattern (50, state());
    record.set (4, 1);                   // oscillator 1 key follow, maximum 1
    bank().setProgram (2, record);
    processor->setCurrentProgram (2);
    ASSERT_TRUE (hostInSync());

    record.set (10, (uint8) (record[10] == 0 ? 1 : 0));
    record.set (20, (uint8) (record[20] == 0 ? 1 : 0));
    record.set (130, (uint8) (record[130] == 0 ? 1 : 0));
    record.set (4, 200);                 // still reads 1.0 on the host
    record.set (190, 'x');               // a name character is no host parameter
    bank().setProgram (3, record);

    host.forget();
    processor->setCurrentProgram (3);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return host.valueReports >= 3; }));
    testing_support::pumpMessages (50);

    EXPECT_EQ (host.reported, (std::set<int> { 10, 20, 130 }));
    EXPECT_EQ (host.valueReports, 3);
    EXPECT_EQ (host.programChanges, 1);

    // Single edits keep their gestures.
    host.forget();
    processor->setProgramParameter (30, 7, true, false);
    EXPECT_EQ (host.valueReports, 1);
    EXPECT_EQ (host.gestures, 2);
}

// Fault: a host that selects the current program after loading the bank
// chunk (VST2 hosts commonly do) replaced the restored edit buffer with the
// stored slot, losing the unsaved edits.
TEST_F (HostSync, UnsavedEditsSurviveTheHostsProgramSelectionAroundAChunkLoad)
{
    processor->setCurrentProgram (42);
    processor->setProgramParameter (5, 1, true, false);
    processor->setProgramParameter (20, 99, true, false);
    const auto edited = bank().getCurrentData();
    ASSERT_NE (edited, bank().getProgram (42));
    const auto chunk = bankChunk (*processor);

    const auto setChunk = [&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); };
    const auto select = [&] (int program) { processor->setCurrentProgram (program); };

    struct Order { const char* what; std::function<void()> calls; };
    const std::vector<Order> orders =
    {
        { "chunk",                                 [&] { setChunk(); } },
        { "chunk, then the saved program",         [&] { setChunk(); select (42); } },
        { "chunk, then the program the host reads", [&] { setChunk(); select (processor->getCurrentProgram()); } },
        { "program 0 on open, chunk, saved program", [&] { select (0); setChunk(); select (42); } },
        { "chunk, saved program twice",            [&] { setChunk(); select (42); select (42); } },
        { "chunk, saved program, rename it",       [&] { setChunk(); select (42); processor->changeProgramName (42, "Kept"); } },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.what);
        create (AudioProcessor::wrapperType_Undefined);
        order.calls();

        EXPECT_EQ (processor->getCurrentProgram(), 42);
        auto current = bank().getCurrentData();
        auto expected = edited;

        for (int i = 184; i < 200; ++i)   // the name, which renaming may change
            current.set (i, expected[i]);

        EXPECT_EQ (current, expected);
    }

    // Selecting another program still brings its slot.
    select (7);
    EXPECT_EQ (bank().getCurrentData(), bank().getProgram (7));

    // A fresh processor's edits survive the host's first selection of program 0.
    create (AudioProcessor::wrapperType_Undefined);
    state().setEditBufferByte (20, 111);
    select (0);
    EXPECT_EQ (state().getEditBufferByte (20), 111);
}

// The host reads the values back itself after giving its own state: sending
// them again would look like edits as soon as a project opens.
TEST_F (HostSync, RestoringTheHostsOwnStateSendsNoEditsBack)
{
    bank().setProgram (42, pattern (400, state()));
    processor->setCurrentProgram (42);
    processor->setProgramParameter (20, 99, true, false);
    const auto chunk = bankChunk (*processor);
    const auto edited = bank().getCurrentData();

    create (AudioProcessor::wrapperType_Undefined);
    host.forget();
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    testing_support::pumpUntil ([&] { return host.programChanges > 0; });
    testing_support::pumpMessages (50);

    EXPECT_EQ (bank().getCurrentData(), edited);
    EXPECT_EQ (host.valueReports, 0);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (host.programChanges, 1) << "the current program moved from 0 to 42";
}

TEST_F (HostSync, TheHostHearsWhenTheCurrentProgramChanges)
{
    struct Step { const char* what; std::function<void()> call; int programChanges; };
    const std::vector<Step> steps =
    {
        { "select 4",                    [&] { processor->setCurrentProgram (4); }, 1 },
        { "select 4 again",              [&] { processor->setCurrentProgram (4); }, 0 },
        { "rename program 9",            [&] { processor->changeProgramName (9, "Nine"); }, 1 },
        { "rename program 9 again",      [&] { processor->changeProgramName (9, "Nine 2"); }, 0 },
        { "apply a program",             [&]
            {
                MemoryBlock chunk;
                RavlexAudioProcessor::makeProgramState (pattern (3, state()), chunk);
                processor->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
            }, 0 },
        { "synthesizer program change",  [&] { processor->setParameter (HostParam::program, 1.0f); }, 0 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        host.forget();
        step.call();
        testing_support::pumpMessages (60);
        EXPECT_EQ (host.programChanges, step.programChanges);
        EXPECT_TRUE (hostInSync());
    }
}

// The VST2 module asks the host to refresh its display and sends no values:
// a VST2 host records every value sent to it as automation.
TEST_F (HostSync, TheVst2ModuleRefreshesTheHostsDisplayInstead)
{
    create (AudioProcessor::wrapperType_VST);
    std::vector<int> opcodes;
    std::atomic<bool> offMessageThread { false };
    processor->handleVstHostCallbackAvailable ([&] (int32 opcode, int32, pointer_sized_int, void*, float) -> pointer_sized_int
    {
        offMessageThread = offMessageThread || ! MessageManager::existsAndIsCurrentThread();
        opcodes.push_back (opcode);
        return 0;
    });
    host.forget();

    std::thread hostThread ([&] { processor->setCurrentProgram (5); });
    hostThread.join();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! opcodes.empty(); }));
    testing_support::pumpMessages (50);

    EXPECT_EQ (opcodes, std::vector<int> { 42 }) << "the host's update-display request";
    EXPECT_FALSE (offMessageThread.load());
    EXPECT_EQ (host.valueReports, 0);
    EXPECT_EQ (host.gestures, 0);
    EXPECT_EQ (processor->getParameter (20), (float) bank().getByte (5, 20) / (float) state().maxValues[20]);

    // Single edits still reach it as automation with their gestures.
    processor->setProgramParameter (21, 9, true, false);
    EXPECT_EQ (host.valueReports, 1);
    EXPECT_EQ (host.gestures, 2);
}

// VST3 requires a title for every parameter; the parameter tables give the
// knob assignments and the reserved bytes no host name.
TEST_F (HostSync, EveryVst3ParameterHasATitle)
{
    struct Case { int index; const char* vst3; };
    const Case cases[] = { { 104, "Seq 4 Dest" }, { 105, "Knob 1" }, { 108, "Knob 4" }, { 109, "Reserved" },
                           { 117, "Reserved" }, { 119, "Reserved" }, { 120, "Seq 1 Step 1" } };

    create (AudioProcessor::wrapperType_VST3);

    for (int i = 0; i < HostParam::count; ++i)
        EXPECT_FALSE (processor->getParameterName (i).isEmpty()) << i;

    for (const auto& c : cases)
        EXPECT_EQ (processor->getParameterName (c.index), String (c.vst3)) << c.index;

    // The VST2 module and an in-process processor keep the table's names.
    for (const auto type : { AudioProcessor::wrapperType_VST, AudioProcessor::wrapperType_Undefined })
    {
        create (type);
        EXPECT_EQ (processor->getParameterName (105), "");
        EXPECT_EQ (processor->getParameterName (119), "");
        EXPECT_EQ (processor->getParameterName (104), "Seq 4 Dest");
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
