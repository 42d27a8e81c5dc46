/*
 * Exercises RavlexAudioProcessor as a host sees it: fixed answers, bus layouts, parameter names,
 * scaling between 0..1 host values and each parameter's integer range, program selection,
 * gestures, automation threading, and audio and MIDI processing. HostEar records each listener
 * callback with a kind letter ('v' value, 'b' gesture begin, 'e' gesture end) and a millisecond
 * time so tests can count and time them. The fixture builds the processor in SetUp and drains the
 * state's queued messages through messages() and codes(). Changes fed in through the state reach
 * the host on the message thread, so those tests pump messages until a condition holds.
 */
#include <gtest/gtest.h>
#include "synth/RavlexAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TestHome.h"

// Index-based AudioProcessor parameter calls such as setParameter and getParameterName are
// deprecated in JUCE and used throughout, so their warnings are silenced up to the matching end
// macro.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // What the host hears from the processor.
    struct HostEar : juce::AudioProcessorListener
    {
        // kind is 'v', 'b' or 'e'; value is filled only for 'v', and time is taken when the
        // callback runs.
        struct Event { char kind; int index; float value; juce::uint32 time; };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            events.push_back ({ 'v', index, value, juce::Time::getMillisecondCounter() });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ({ 'b', index, 0.0f, juce::Time::getMillisecondCounter() });
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ({ 'e', index, 0.0f, juce::Time::getMillisecondCounter() });
        }

        // Counts the recorded events of one kind for one parameter index.
        int count (char kind, int index) const
        {
            int n = 0;
            for (const auto& e : events)
                n += (e.kind == kind && e.index == index) ? 1 : 0;
            return n;
        }

        std::vector<Event> events;
    };

    // Stands in for the editor: registered, so messages are queued.
    struct EditorStandIn : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    struct ProcessorFixture : ::testing::Test
    {
        ProcessorFixture() { testing_support::freshSettingsFolder(); }

        // The constructor has already made the fresh settings folder by the time the processor is
        // created here.
        void SetUp() override
        {
            processor = std::make_unique<RavlexAudioProcessor> (std::make_unique<testing_support::NoMidiBackend>());
            processor->addListener (&ear);
            state().addListener (&editor);
        }

        // Listeners come off before the processor is destroyed, so destruction reports nothing to
        // the fixture's listeners.
        void TearDown() override
        {
            state().removeListener (&editor);
            processor->removeListener (&ear);
            processor.reset();
        }

        MidiCntrState& state() { return processor->getState(); }

        // Each call empties the state's queue, so a later call sees only messages queued after it.
        std::vector<juce::uint64> messages()
        {
            std::vector<juce::uint64> result;
            for (auto word : state().takeMessages())
                result.push_back (word);
            return result;
        }

        // Keeps only each message's code, for checks on which messages came and in what order.
        std::vector<int> codes()
        {
            std::vector<int> result;
            for (auto word : messages())
                result.push_back (MidiStateMessage::code (word));
            return result;
        }

        HostEar ear;
        EditorStandIn editor;
        std::unique_ptr<RavlexAudioProcessor> processor;
    };
}

TEST_F (ProcessorFixture, FixedAnswers)
{
    // Host parameters run from 0 to 442; the program name is padded with spaces to 16 characters.
    EXPECT_EQ (processor->getName(), "Vantorel VST");
    EXPECT_EQ (processor->getNumPrograms(), 128);
    EXPECT_EQ (processor->getNumParameters(), 443);
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getInputChannelName (0), "1");
    EXPECT_EQ (processor->getOutputChannelName (1), "2");
    EXPECT_TRUE (processor->isInputChannelStereoPair (0));
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Untitled        ");
    EXPECT_EQ (processor->getHostValue (HostParam::volume), 100);
}

TEST_F (ProcessorFixture, OnlyStereoInAndOutIsAccepted)
{
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout stereo, mono, mixed;
    stereo.inputBuses.add (Set::stereo());  stereo.outputBuses.add (Set::stereo());
    mono.inputBuses.add (Set::mono());      mono.outputBuses.add (Set::mono());
    mixed.inputBuses.add (Set::mono());     mixed.outputBuses.add (Set::stereo());

    // Only stereo on both sides is accepted; mono on either side is refused.
    EXPECT_TRUE (processor->checkBusesLayoutSupported (stereo));
    EXPECT_FALSE (processor->checkBusesLayoutSupported (mono));
    EXPECT_FALSE (processor->checkBusesLayoutSupported (mixed));
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorFixture, ParameterNames)
{
    struct Case { int index; const char* name; };
    // From 185 on, names are controller names: CC# n sits at 185 + n, with 186, 192 and 217 named
    // for controllers 1, 7 and 32. AT# n sits at 313 + n, and 443 and negative indices give an
    // empty name.
    for (const auto c : { Case { 0, "OSC1 Freq" }, Case { 16, "Key Mode" }, Case { 104, "Seq 4 Dest" }, Case { 105, "" },
                          Case { 120, "Seq 1 Step 1" }, Case { 183, "Seq 4 Step 16" }, Case { 184, "PROGRAM" },
                          Case { 185, "CC# 0" }, Case { 186, "MOD WHEEL" }, Case { 190, "CC# 5" }, Case { 192, "VOLUME" },
                          Case { 217, "BANK" }, Case { 312, "CC# 127" }, Case { 313, "AT# 0" }, Case { 320, "AT# 7" },
                          Case { 440, "AT# 127" }, Case { 441, "PITCHBEND" }, Case { 442, "CHANNELPRESS" },
                          Case { 443, "" }, Case { -1, "" }, Case { 999, "" } })
        EXPECT_EQ (processor->getParameterName (c.index), juce::String (c.name)) << c.index;
}

TEST_F (ProcessorFixture, HostValuesAreScaledByEachRange)
{
    // At 1.0 pitch bend reads 16363, the top of its host scale, and its text is the raw value.
    processor->setParameter (441, 1.0f);
    EXPECT_EQ (processor->getHostValue (441), 16363);
    EXPECT_FLOAT_EQ (processor->getParameter (441), 1.0f);
    EXPECT_EQ (processor->getParameterText (441), "16363");

    // Bank behaves as range 2 here: 0.6 × 2 = 1.2 rounds to 1, shown as the letter B, while 0.25 ×
    // 2 = 0.5 rounds to even 0.
    processor->setParameter (217, 0.6f);
    EXPECT_EQ (processor->getHostValue (217), 1);
    EXPECT_EQ (processor->getParameterText (217), "B");

    processor->setParameter (217, 0.25f);        // 0.5 is taken to the even 0
    EXPECT_EQ (processor->getHostValue (217), 0);

    processor->setParameter (190, 0.5f);         // 63.5 -> 64
    EXPECT_EQ (processor->getHostValue (190), 64);
    EXPECT_EQ (processor->getParameterText (190), "64");

    processor->setParameter (20, 0.5f);          // filter frequency, range 164
    // 0.5 × 164 = 82 is stored in the edit buffer, and reading it back gives 82 / 164 = 0.5.
    EXPECT_EQ (state().getEditBufferByte (20), 82);
    EXPECT_FLOAT_EQ (processor->getParameter (20), 0.5f);

    // Indices outside 0..442 are ignored on set and read back as 0 with empty text.
    processor->setParameter (443, 1.0f);
    processor->setParameter (-5, 1.0f);
    EXPECT_EQ (processor->getParameter (443), 0.0f);
    EXPECT_EQ (processor->getParameterText (443), "");

    // Odd host values are held to 0..1.
    processor->setParameter (190, 7.0f);
    // 7.0 is held to 1.0, and 1.0 × 127 = 127.
    EXPECT_EQ (processor->getHostValue (190), 127);
    processor->setParameter (190, -3.0f);
    EXPECT_EQ (processor->getHostValue (190), 0);
}

// Values the synthesizer may hold above a parameter's range reach the host as 1.
TEST_F (ProcessorFixture, ReportedValuesNeverLeaveZeroToOne)
{
    // 200 is above the maximum of 1, so the normalized value is capped at 1.0 rather than reaching
    // 200.
    state().setEditBufferByte (4, 200);          // an on/off parameter with maximum 1
    EXPECT_FLOAT_EQ (processor->getParameter (4), 1.0f);

    state().addChange (441, 16383);              // full bend from the synthesizer
    state().addChange (217, 127);                // a bank select beyond C
    state().addChange (5, 255);
    // The wait ends once index 5, the last of the three changes, has been reported.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ear.count ('v', 5) > 0; }));

    for (const auto& e : ear.events)
        if (e.kind == 'v')
        {
            EXPECT_GE (e.value, 0.0f) << e.index;
            EXPECT_LE (e.value, 1.0f) << e.index;
        }

    // The stored host value keeps the synthesizer's 16383, beyond the 16363 of the host scale,
    // while the normalized value is capped at 1.
    EXPECT_EQ (processor->getHostValue (441), 16383);
    EXPECT_FLOAT_EQ (processor->getParameter (441), 1.0f);
    EXPECT_FLOAT_EQ (processor->getParameter (217), 1.0f);

    // The host's echo of the clamped value during the report changed nothing.
    EXPECT_EQ (state().getEditBufferByte (5), 255);
    EXPECT_EQ (processor->getHostValue (441), 16383);
}

// The default a host is given for a parameter is the value a fresh instance
// holds, taken once: whatever the edit buffer and the value image hold by the
// time the host asks (a project restored, a program selected, automation), the
// defaults stay those of a fresh instance.
TEST_F (ProcessorFixture, DefaultsStayTheFreshInstancesValues)
{
    // Normalized values of the fresh instance, taken before any program or automation is applied.
    std::vector<float> fresh;
    for (int i = 0; i < HostParam::count; ++i)
        fresh.push_back (processor->getParameter (i));

    juce::MemoryBlock program;
    juce::Array<juce::uint8> record;
    // Each byte is i × 7 + 3 kept to 7 bits; byte 1, for example, is 10.
    for (int i = 0; i < 256; ++i)
        record.add ((juce::uint8) ((i * 7 + 3) & 0x7f));

    // makeProgramState wraps the raw record in the form setCurrentProgramStateInformation reads.
    RavlexAudioProcessor::makeProgramState (record, program);
    processor->setCurrentProgramStateInformation (program.getData(), (int) program.getSize());
    processor->setParameter (HostParam::volume, 0.0f);
    processor->setParameter (HostParam::pitchBend, 1.0f);
    // Guards the test: if parameter 1 had not moved, the defaults check below would prove nothing.
    ASSERT_NE (processor->getParameter (1), fresh[1]);

    for (int i = 0; i < HostParam::count; ++i)
        EXPECT_EQ (processor->getParameterDefaultValue (i), fresh[(size_t) i]) << processor->getParameterName (i);
}

// Each module declares defaults and steps for the parameters it offers (443
// in the VST3 module, 184 in the VST2 module) and nothing for any other index:
// there the host meets JUCE's answers for a parameter that does not exist.
TEST (ProcessorRouting, EachModuleDeclaresDefaultsAndStepsOfItsOwnParameters)
{
    // There is no fixture here because the wrapper type must be set before each processor is
    // built.
    testing_support::freshSettingsFolder();

    struct Case { const char* what; juce::AudioProcessor::WrapperType wrapper; int offered; };
    for (const auto c : { Case { "VST3", juce::AudioProcessor::wrapperType_VST3, 443 },
                          Case { "VST2", juce::AudioProcessor::wrapperType_VST, 184 } })
    {
        SCOPED_TRACE (c.what);
        // setTypeOfNextNewPlugin applies to the next processor made, so it is put back to
        // Undefined at once to keep later tests on the default.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor.getNumParameters(), c.offered);

        // Runs from -1 to count + 1 so the invalid indices on both sides are covered as well.
        for (int i = -1; i <= HostParam::count + 1; ++i)
        {
            SCOPED_TRACE (i);
            const int range = RavlexAudioProcessor::hostRange (i, processor.getState());

            if (i >= 0 && i < c.offered)
            {
                EXPECT_EQ (processor.getParameterDefaultValue (i), processor.getParameter (i));
                EXPECT_TRUE (processor.isParameterDiscrete (i));
                // Steps count every integer from 0 to the range inclusive, so a range of 164 gives
                // 165 steps.
                EXPECT_EQ (processor.getParameterNumSteps (i), range + 1);
            }
            else
            {
                // Outside the offered set, JUCE's answers apply: default 0, not discrete, and the
                // default step count.
                EXPECT_EQ (processor.getParameterDefaultValue (i), 0.0f);
                EXPECT_FALSE (processor.isParameterDiscrete (i));
                EXPECT_EQ (processor.getParameterNumSteps (i), juce::AudioProcessor::getDefaultNumParameterSteps());
            }
        }
    }
}

TEST_F (ProcessorFixture, ProgramTextNamesBankAndProgram)
{
    const auto nameA1 = state().getSynthBank (0)->getProgramName (0);
    // The text is the bank letter, a colon, the one-based program number in three digits, a space
    // and that bank's program name; bank 0, program 0 reads A:001.
    EXPECT_EQ (processor->getParameterText (184), "A:001 " + nameA1);

    state().addChange (217, 2);
    state().addChange (184, 127);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return processor->getHostValue (184) == 127; }));
    // Bank 2, program 127 reads C:128.
    EXPECT_EQ (processor->getParameterText (184), "C:128 " + state().getSynthBank (2)->getProgramName (127));

    state().addChange (184, 9);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return processor->getHostValue (184) == 9; }));
    // Program 9 reads 010 because the number shown is one-based.
    EXPECT_TRUE (processor->getParameterText (184).startsWith ("C:010 "));

    // A bank value above C names no program.
    state().addChange (217, 3);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return processor->getHostValue (217) == 3; }));
    EXPECT_EQ (processor->getParameterText (184), "D:010 ");
}

TEST_F (ProcessorFixture, ProgramCalls)
{
    // pluginProgramIndex starts at -1, and the first getCurrentProgram call sets it to 0.
    EXPECT_EQ (state().pluginProgramIndex.load(), -1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (state().pluginProgramIndex.load(), 0);

    auto& bank = processor->getHostPresetBank();
    ByteArray record;
    // A 256-byte record filled with 3s is stored as program 7 under the name Seven.
    record.insertMultiple (0, 3, 256);
    bank.setProgram (7, record);
    bank.setProgramName (7, "Seven");

    processor->setCurrentProgram (7);
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    EXPECT_EQ (bank.getCurrentName(), "Seven           ");
    // Selecting replaces the edit buffer first, then announces the host program selection, and the
    // name reads back padded to 16 characters.
    EXPECT_EQ (codes(), (std::vector<int> { MidiStateCode::editBufferReplaced, MidiStateCode::hostProgramSelected }));

    processor->setCurrentProgram (128);          // not a program: nothing changes
    processor->setCurrentProgram (-1);
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    // codes() has already drained the two earlier messages, so an empty result means the invalid
    // calls queued nothing.
    EXPECT_TRUE (codes().empty());

    // Renaming the current program keeps its unsaved edits.
    state().setEditBufferByte (20, 111);
    processor->changeProgramName (7, "Renamed");
    EXPECT_EQ (processor->getProgramName (7), "Renamed         ");
    EXPECT_EQ (bank.getCurrentName(), "Renamed         ");
    // Byte 20 keeps 111 after the rename, so the current program was not reloaded from the bank.
    EXPECT_EQ (state().getEditBufferByte (20), 111);

    // Renaming another program also selects it.
    processor->changeProgramName (2, "Two");
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (bank.getCurrentName(), "Two             ");
    // Selecting program 2 through a rename makes its stored record the current data.
    EXPECT_EQ (bank.getCurrentData(), bank.getProgram (2));
}

TEST_F (ProcessorFixture, ChangesFromTheSynthesizerReachTheHost)
{
    // Three changes are queued from the synthesizer side; 500 lies beyond the host parameters and
    // must give no report and no message.
    state().addChange (21, 90);                  // resonance
    state().addChange (186, 64);                 // mod wheel
    state().addChange (500, 1);                  // no such host parameter
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ear.count ('v', 186) > 0; }));

    EXPECT_EQ (state().getEditBufferByte (21), 90);
    EXPECT_EQ (processor->getHostValue (186), 64);
    EXPECT_EQ (ear.count ('b', 21), 1);
    EXPECT_EQ (ear.count ('v', 21), 1);
    // A change from the synthesizer opens a gesture, reports the value once, and leaves the
    // gesture open afterwards.
    EXPECT_TRUE (processor->isGestureOpen (21));

    const auto all = messages();
    // Only program parameter 21 queues a message for the editor; the mod wheel and 500 queue none.
    ASSERT_EQ (all.size(), 1u);
    EXPECT_EQ (MidiStateMessage::code (all[0]), MidiStateCode::parameterChanged);
    EXPECT_EQ (MidiStateMessage::b (all[0]), 21);
    EXPECT_EQ (MidiStateMessage::c (all[0]), 90);

    // The gestures end 200 ms after the last change.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! processor->isGestureOpen (21) && ! processor->isGestureOpen (186); }, 3000));
    EXPECT_EQ (ear.count ('e', 21), 1);
}

TEST_F (ProcessorFixture, GestureStaysOpenWhileEditsKeepComing)
{
    // Two edits 100 ms apart on the same parameter, with the third argument false, so neither is a
    // menu choice.
    processor->setProgramParameter (30, 10, false, false);
    testing_support::pumpMessages (100);
    processor->setProgramParameter (30, 20, false, false);
    const auto secondEdit = juce::Time::getMillisecondCounter();

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ear.count ('e', 30) > 0; }, 3000));
    // One gesture spans both edits: a single begin and a single end.
    EXPECT_EQ (ear.count ('b', 30), 1);
    EXPECT_EQ (ear.count ('e', 30), 1);

    juce::uint32 endTime = 0;
    for (const auto& e : ear.events)
        if (e.kind == 'e' && e.index == 30)
            endTime = e.time;

    // The end is timed from the second edit, not the first; 190 rather than 200 leaves room for
    // the counter's granularity.
    EXPECT_GE (endTime - secondEdit, 190u);

    // A menu choice ends its gesture at once.
    processor->setProgramParameter (31, 5, true, false);
    EXPECT_EQ (ear.count ('b', 31), 1);
    EXPECT_EQ (ear.count ('e', 31), 1);
    EXPECT_FALSE (processor->isGestureOpen (31));
    EXPECT_EQ (state().getEditBufferByte (31), 5);
}

// A name character edited on a page changes the edit buffer's name only; the
// host's program parameter of the same number does not move.
TEST_F (ProcessorFixture, NameCharactersAreNotHostParameters)
{
    // 'Z' is written at 184, the index the host knows as PROGRAM.
    processor->setProgramParameter (184, 'Z', false, false);
    EXPECT_EQ (state().getEditBufferByte (184), 'Z');
    EXPECT_EQ (ear.count ('v', 184), 0);
    EXPECT_EQ (ear.count ('b', 184), 0);
    EXPECT_FALSE (processor->isGestureOpen (184));
    // The editor is still told of the edit-buffer change.
    EXPECT_EQ (codes(), (std::vector<int> { MidiStateCode::parameterChanged }));
}

TEST_F (ProcessorFixture, DestructionEndsOpenGestures)
{
    processor->setProgramParameter (40, 3, false, false);
    ASSERT_TRUE (processor->isGestureOpen (40));

    processor->removeListener (&ear);
    processor->addListener (&ear);   // still attached when the processor goes
    state().removeListener (&editor);
    // Destroying the processor while gesture 40 is open reports its end to the listener still
    // attached.
    processor.reset();
    EXPECT_EQ (ear.count ('e', 40), 1);
    // A new processor is made and the editor registered on it again, so TearDown has listeners to
    // remove.
    processor = std::make_unique<RavlexAudioProcessor> (std::make_unique<testing_support::NoMidiBackend>());
    state().addListener (&editor);
}

// Automation from a thread other than the message thread stores the byte at
// once; the send and the message follow on the worker, in order.
TEST_F (ProcessorFixture, AutomationFromTheAudioThreadIsHandedOnInOrder)
{
    // A plain std::thread plays the audio thread, which is never the message thread.
    std::thread audio ([&]
    {
        processor->setParameter (20, 1.0f);
        processor->setParameter (21, 0.5f);
        processor->setParameter (192, 0.0f);
    });
    audio.join();

    // The bytes are stored before join returns: 1.0 × 164 = 164, and 0.5 over parameter 21's range
    // gives 64.
    EXPECT_EQ (state().getEditBufferByte (20), 164);
    EXPECT_EQ (state().getEditBufferByte (21), 64);
    EXPECT_EQ (processor->getHostValue (192), 0);

    // After the flush, two messages are queued in the order they were set, and controller 192
    // queues none.
    processor->getAutomationSender().flush();
    const auto all = messages();
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (MidiStateMessage::b (all[0]), 20);
    EXPECT_EQ (MidiStateMessage::c (all[0]), 164);
    EXPECT_EQ (MidiStateMessage::b (all[1]), 21);

    // No gesture and no report back to the host for automation.
    EXPECT_EQ (ear.count ('b', 20), 0);
    EXPECT_EQ (ear.count ('v', 20), 0);
}

TEST_F (ProcessorFixture, AudioPassesThroughAndMidiIsReplaced)
{
    // 48 kHz with 512-sample blocks.
    processor->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    // A fixed seed makes the noise repeatable, with samples spread over -1..1.
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

    // A note recorded in the state on channel 2, note 64, velocity 1.0.
    state().recordNoteOn (2, 64, 1.0f);
    processor->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 512 * sizeof (float)), 0);

    // The host's note-on is gone and the recorded note takes its place, with velocity 1.0 becoming
    // 127, while the audio is left unchanged bit for bit.
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto message = midi.begin().operator*().getMessage();
    EXPECT_EQ (message.getNoteNumber(), 64);
    EXPECT_EQ (message.getChannel(), 2);
    EXPECT_EQ (message.getVelocity(), 127);

    // A second block with nothing recorded leaves the MIDI buffer empty, so the recorded note is
    // sent only once.
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    processor->releaseResources();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
