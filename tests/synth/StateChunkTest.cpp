/*
 * Tests how the processor saves and restores host state. A bank chunk is 33050 bytes: a 25-byte
 * header, 128 slots of 256 bytes, the 256-byte edit buffer and one byte for the current program. A
 * program chunk is 285 bytes: a 29-byte header and one 256-byte record. A fixture builds each
 * processor on a fake MIDI service whose one output logs everything sent, with the settings folder
 * emptied around each test. The tests check offsets within the chunks, the bank and edit buffer
 * after a restore, the codes the state posts, and that a restore sends no MIDI.
 */
#include <gtest/gtest.h>
#include "synth/RavlexAudioProcessor.h"
#include "synth/FileMan.h"
#include "support/TestHome.h"

using namespace juce;

// Silences deprecation warnings from here to the matching end macro at the bottom of the file.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // A MIDI service with one output, "Synth Out", that records what it is sent.
    struct SentLog
    {
        std::vector<MidiMessage> messages;
    };

    // Reports no inputs and one output, and refuses every input. Each openOutput makes a new port
    // that writes into the same shared log, so output from a reopened port, or from a second
    // processor, lands in one place.
    class RecordingMidi : public MidiBackend
    {
    public:
        explicit RecordingMidi (std::shared_ptr<SentLog> l) : log (std::move (l)) {}

        Array<MidiDeviceInfo> getAvailableInputs() override   { return {}; }
        Array<MidiDeviceInfo> getAvailableOutputs() override  { return { MidiDeviceInfo ("Synth Out", "out-1") }; }
        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return std::make_unique<Output> (log); }

    private:
        struct Output : MidiOutputPort
        {
            explicit Output (std::shared_ptr<SentLog> l) : sent (std::move (l)) {}
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}

            // Copies the block's messages in order and ignores their sample positions and the two
            // timing arguments.
            void sendBlockOfMessages (const MidiBuffer& buffer, double, double) override
            {
                for (const auto metadata : buffer)
                    sent->messages.push_back (metadata.getMessage());
            }

            void sendMessageNow (const MidiMessage& message) override { sent->messages.push_back (message); }

            std::shared_ptr<SentLog> sent;
        };

        std::shared_ptr<SentLog> log;
    };

    struct MessageLog : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    // Drains the state's queued messages and keeps each word's code. Calling it just before an
    // action discards what earlier steps posted, so a later call sees only that action's codes.
    std::vector<int> takeCodes (MidiCntrState& state)
    {
        std::vector<int> codes;

        for (auto word : state.takeMessages())
            codes.push_back (MidiStateMessage::code (word));

        return codes;
    }

    // Builds a 256-byte record whose byte i is i * 5 + seed * 37, cut to 8 bits. For seed 1 that
    // gives 37, 42, 47 …, and byte 52 is 297 - 256 = 41. Since 37 is odd, seeds 0 to 127 all give
    // different values at byte 0.
    ByteArray pattern (int seed)
    {
        ByteArray record;

        for (int i = 0; i < 256; ++i)
            record.add ((uint8) (i * 5 + seed * 37));

        return record;
    }

    std::string text (const MemoryBlock& block, size_t from, size_t size)
    {
        return std::string (static_cast<const char*> (block.getData()) + from, size);
    }

    ByteArray bytesAt (const MemoryBlock& block, size_t from, int size)
    {
        return ByteArray (static_cast<const uint8*> (block.getData()) + from, size);
    }

    ByteArray editBuffer (RavlexAudioProcessor& processor)
    {
        return processor.getHostPresetBank().getCurrentData();
    }

    struct StateChunks : ::testing::Test
    {
        // Empties the settings folder and writes a port file naming the fake output, before the
        // test makes any processor.
        StateChunks()
        {
            testing_support::freshSettingsFolder();

            // The saved output is there, so anything sent to the synthesizer is seen.
            const std::string ports ("NONE\x0f" "Synth Out\x10" "NONE\x11" "0\x12");
            // Creates the folder first, because the settings folder was just emptied.
            FileMan::portSettingsFile().getParentDirectory().createDirectory();
            FileMan::portSettingsFile().replaceWithData (ports.data(), ports.size());
        }

        ~StateChunks() override { testing_support::freshSettingsFolder(); }

        // Every processor made here shares the fixture's log, so a source and a target in one test
        // write to the same place. The fixture's listener is added here, and each test removes it
        // with release before the test ends.
        std::unique_ptr<RavlexAudioProcessor> makeProcessor()
        {
            auto processor = std::make_unique<RavlexAudioProcessor> (std::make_unique<RecordingMidi> (sent));
            processor->getState().addListener (&listener);
            return processor;
        }

        void release (RavlexAudioProcessor& processor) { processor.getState().removeListener (&listener); }

        std::shared_ptr<SentLog> sent = std::make_shared<SentLog>();
        MessageLog listener;
    };
}

TEST_F (StateChunks, AFreshProcessorWritesItsEditBufferAsSlotZero)
{
    auto processor = makeProcessor();
    auto& bank = processor->getHostPresetBank();
    // Read before saving: the chunk's slot 0 must still hold this value, even though the save then
    // puts the edit buffer into slot 0.
    const auto slotZeroBefore = bank.getProgram (0);

    // Fills the edit buffer with a recognisable pattern: byte i is i * 3 masked to 8 bits, so byte
    // 100 is 300 - 256 = 44.
    for (int i = 0; i < 256; ++i)
        processor->getState().setEditBufferByte (i, (i * 3) & 0xff);

    MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // The offsets trace as follows: 25 + 128 * 256 = 32793 is where the edit buffer starts, plus
    // 256 gives 33049 for the index byte, plus 1 gives 33050.
    ASSERT_EQ (chunk.getSize(), 33050u);
    EXPECT_EQ (text (chunk, 0, 25), "MophoPluginBankVersion100");
    EXPECT_EQ (bytesAt (chunk, 25, 256), slotZeroBefore) << "slot 0 as it was";
    EXPECT_EQ (bytesAt (chunk, 32793, 256), editBuffer (*processor));
    EXPECT_EQ (static_cast<const uint8*> (chunk.getData())[33049], 0);

    // After the save, the fresh processor's index is 0 and slot 0 holds the edit buffer. The chunk
    // written just before still carries the old slot 0.
    EXPECT_EQ (processor->getState().pluginProgramIndex.load(), 0);
    EXPECT_EQ (bank.getProgram (0), editBuffer (*processor));
    release (*processor);
}

TEST_F (StateChunks, TheCurrentProgramFieldCarriesUnsavedEdits)
{
    auto processor = makeProcessor();
    auto& bank = processor->getHostPresetBank();
    bank.setProgram (5, pattern (5));
    processor->setCurrentProgram (5);
    // Changes byte 10 of the edit buffer only, so slot 5 keeps pattern (5).
    processor->setProgramParameter (10, 99, true, false);

    MemoryBlock chunk;
    processor->getStateInformation (chunk);

    ASSERT_EQ (chunk.getSize(), 33050u);
    // Slot 5 starts at 25 + 5 * 256 = 1305. The edit appears only in the edit-buffer field, and
    // byte 33049 holds 5.
    EXPECT_EQ (bytesAt (chunk, 25 + 5 * 256, 256), pattern (5)) << "the slot as stored";
    auto edited = pattern (5);
    edited.set (10, 99);
    EXPECT_EQ (bytesAt (chunk, 32793, 256), edited);
    EXPECT_EQ (static_cast<const uint8*> (chunk.getData())[33049], 5);
    EXPECT_EQ (bank.getProgram (5), pattern (5)) << "saving the state stores nothing";
    release (*processor);
}

TEST_F (StateChunks, ABankChunkRestoresIntoAFreshProcessorIdentically)
{
    auto source = makeProcessor();

    for (int slot = 0; slot < 128; ++slot)
    {
        source->getHostPresetBank().setProgram (slot, pattern (slot));
        source->getHostPresetBank().setProgramName (slot, "Sound " + String (slot));
    }

    source->setCurrentProgram (42);
    source->setProgramParameter (3, 7, true, false);
    source->getState().setEditBufferByte (184, 'Z');   // a name character

    MemoryBlock chunk;
    source->getStateInformation (chunk);

    auto target = makeProcessor();
    // Drops what the target's construction posted and clears the log, so the checks below see only
    // what the restore posted and sent.
    takeCodes (target->getState());
    sent->messages.clear();

    target->setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_EQ (target->getHostPresetBank().getProgram (slot), source->getHostPresetBank().getProgram (slot)) << slot;
        EXPECT_EQ (target->getProgramName (slot), source->getProgramName (slot)) << slot;
    }

    EXPECT_EQ (target->getCurrentProgram(), 42);
    EXPECT_EQ (editBuffer (*target), editBuffer (*source));
    // The restore keeps slot 42 as stored and the edit buffer with its two edits, so the two
    // differ, and saving the target again must reproduce the chunk byte for byte.
    EXPECT_NE (editBuffer (*target), target->getHostPresetBank().getProgram (42)) << "the edits stay unsaved";
    EXPECT_EQ (takeCodes (target->getState()), std::vector<int> { MidiStateCode::editBufferReplaced });
    EXPECT_TRUE (sent->messages.empty()) << "restoring sends nothing to the synthesizer";

    MemoryBlock again;
    target->getStateInformation (again);
    EXPECT_EQ (again, chunk);

    release (*source);
    release (*target);
}

TEST_F (StateChunks, TheRestoredIndexIsClampedAndForeignHeadersAreRead)
{
    auto processor = makeProcessor();
    MemoryBlock chunk;
    processor->getStateInformation (chunk);

    auto* bytes = static_cast<uint8*> (chunk.getData());
    // The header becomes 25 'x' bytes and the rest is still restored, so the header text is not
    // checked. The index 200 comes back as 127, the last of the 128 programs.
    std::memset (bytes, 'x', 25);
    bytes[33049] = 200;

    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (processor->getCurrentProgram(), 127);
    release (*processor);
}

TEST_F (StateChunks, ShortChunksChangeNothing)
{
    auto processor = makeProcessor();
    auto& bank = processor->getHostPresetBank();
    bank.setProgram (42, pattern (1));
    processor->setCurrentProgram (42);
    processor->setProgramParameter (20, 3, true, false);

    const auto bankBefore = bank.getBankBlock();
    const auto bufferBefore = editBuffer (*processor);

    // 40000 zero bytes, longer than any chunk, so only the size argument limits what each call may
    // read.
    const MemoryBlock filled (40000, true);
    takeCodes (processor->getState());
    sent->messages.clear();

    // Every size here is below 32793, where the slots end, and the program calls are capped at
    // 284, one short of a program chunk. None of them may change the bank, the edit buffer or the
    // index, post a code, or send MIDI.
    for (const int size : { 0, 24, 25, 100, 285, 32792 })
    {
        SCOPED_TRACE (size);
        processor->setStateInformation (filled.getData(), size);
        processor->setCurrentProgramStateInformation (filled.getData(), std::min (size, 284));
    }

    processor->setStateInformation (nullptr, 33050);
    processor->setCurrentProgramStateInformation (nullptr, 285);

    EXPECT_EQ (bank.getBankBlock(), bankBefore);
    EXPECT_EQ (editBuffer (*processor), bufferBefore);
    EXPECT_EQ (processor->getCurrentProgram(), 42);
    EXPECT_TRUE (takeCodes (processor->getState()).empty());
    EXPECT_TRUE (sent->messages.empty());

    // Slots without the current program and index restore the slots only.
    processor->setStateInformation (filled.getData(), 32793);
    // The slots are read from the zeros, so slot 42 becomes 256 zero bytes.
    EXPECT_EQ (bank.getProgram (42), ByteArray (static_cast<const uint8*> (filled.getData()), 256));
    EXPECT_EQ (editBuffer (*processor), bufferBefore);
    EXPECT_EQ (processor->getCurrentProgram(), 42);
    release (*processor);
}

TEST_F (StateChunks, ProgramChunksCarryTheEditBufferOfTheCurrentSlot)
{
    auto processor = makeProcessor();
    auto& bank = processor->getHostPresetBank();
    processor->setCurrentProgram (9);
    processor->setProgramParameter (30, 44, true, false);

    MemoryBlock chunk;
    processor->getCurrentProgramStateInformation (chunk);

    // 29 header bytes plus the 256-byte edit buffer make 285.
    ASSERT_EQ (chunk.getSize(), 285u);
    EXPECT_EQ (text (chunk, 0, 29), "MophoPluginSettingsVersion100");
    EXPECT_EQ (bytesAt (chunk, 29, 256), editBuffer (*processor));
    EXPECT_EQ (bank.getProgram (9), editBuffer (*processor)) << "the edit buffer is stored into its slot";

    MemoryBlock other;
    // Being static, makeProgramState wraps any record in the same header without needing a
    // processor.
    RavlexAudioProcessor::makeProgramState (pattern (8), other);
    ASSERT_EQ (other.getSize(), 285u);
    EXPECT_EQ (text (other, 0, 29), "MophoPluginSettingsVersion100");

    takeCodes (processor->getState());
    sent->messages.clear();
    // Overwrites the current slot 9 and the edit buffer with the record, posts one
    // editBufferReplaced code and sends nothing.
    processor->setCurrentProgramStateInformation (other.getData(), (int) other.getSize());

    EXPECT_EQ (bank.getProgram (9), pattern (8));
    EXPECT_EQ (editBuffer (*processor), pattern (8));
    EXPECT_EQ (takeCodes (processor->getState()), std::vector<int> { MidiStateCode::editBufferReplaced });
    EXPECT_TRUE (sent->messages.empty());
    release (*processor);
}

TEST_F (StateChunks, StateFilesRoundTripAndRefuseBadPaths)
{
    // A scratch folder under the home directory, deleted before and after the test.
    const auto folder = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("state-files");
    folder.deleteRecursively();
    folder.createDirectory();

    auto source = makeProcessor();
    source->getHostPresetBank().setProgram (77, pattern (77));
    source->setCurrentProgram (77);

    const auto bankPath = folder.getChildFile ("bank.fxb").getFullPathName();
    const auto programPath = folder.getChildFile ("program.fxp").getFullPathName();
    ASSERT_TRUE (source->saveBankStateFile (bankPath));
    ASSERT_TRUE (source->saveProgramStateFile (programPath));
    EXPECT_EQ (File (bankPath).getSize(), 33050);
    EXPECT_EQ (File (programPath).getSize(), 285);

    auto target = makeProcessor();
    ASSERT_TRUE (target->loadBankStateFile (bankPath));
    EXPECT_EQ (target->getHostPresetBank().getProgram (77), pattern (77));
    EXPECT_EQ (target->getCurrentProgram(), 77);

    // Loading a program file writes into the slot that is current, here 3, not slot 77 where it
    // was saved from.
    target->setCurrentProgram (3);
    ASSERT_TRUE (target->loadProgramStateFile (programPath));
    EXPECT_EQ (target->getHostPresetBank().getProgram (3), pattern (77));

    // An empty path, a folder, a missing file and a relative path must each fail to load.
    for (const auto& bad : { String(), folder.getFullPathName(), folder.getChildFile ("missing.fxb").getFullPathName(),
                             String ("relative.fxb") })
    {
        SCOPED_TRACE (bad);
        EXPECT_FALSE (target->loadBankStateFile (bad));
    }

    // Saving onto the folder's own path fails and leaves it a folder, and an empty program path
    // fails too.
    EXPECT_FALSE (source->saveBankStateFile (folder.getFullPathName()));
    EXPECT_FALSE (source->saveProgramStateFile ({}));
    EXPECT_TRUE (folder.isDirectory());

    release (*source);
    release (*target);
    folder.deleteRecursively();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
