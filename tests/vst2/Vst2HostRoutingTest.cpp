/*
 * Drives a RavlexAudioProcessor made as a given plugin wrapper would make it, wired to a simulated
 * synthesizer, and checks what crosses each boundary. The Vst2Routing fixture builds the processor
 * in create. create sets the wrapper type for that construction only, selects the synthesizer's
 * ports and attaches two listeners: HostEar records the parameter values and gestures reported to
 * the host, and QuietListener takes the state's messages. block runs one audio block and returns
 * the MIDI the host receives in it, sentToSynth drains what went to the synthesizer, and settle
 * waits for the synthesizer and the message thread.
 */
#include "synth/MidiTestSupport.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/HostRouting.h"
#include "vst2/Vst2HostRouting.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/Vst3HostApplication.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include <mutex>
#include <thread>

// The VST2 module's way of meeting its host, on a processor created as JUCE's
// VST2 wrapper creates it, with the simulated synthesizer on its ports: what
// the host gets in its blocks and through its parameter interface, and what
// the synthesizer gets.
using namespace juce;
using namespace midi_test;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // What the host hears through the parameter interface, from any thread.
    struct HostEar : AudioProcessorListener
    {
        void audioProcessorParameterChanged (AudioProcessor*, int index, float) override   { note ('v', index); }
        void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int index) override { note ('b', index); }
        void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int index) override   { note ('e', index); }

        // Listener calls can come from the audio thread or a helper thread, so every record goes
        // through the mutex. Each entry is 'v' for a value change, 'b' for gesture begin or 'e'
        // for gesture end, paired with the parameter index.
        void note (char kind, int index)
        {
            const std::lock_guard<std::mutex> sl (lock);
            events.push_back ({ kind, index });
        }

        // Returns everything heard so far and clears it under the lock, so each assertion sees
        // only the events since the previous take.
        std::vector<std::pair<char, int>> take()
        {
            const std::lock_guard<std::mutex> sl (lock);
            auto taken = events;
            events.clear();
            return taken;
        }

        std::mutex lock;
        std::vector<std::pair<char, int>> events;
    };

    // An empty event list, typed so that EXPECT_EQ can compare it with the result of
    // HostEar::take.
    std::vector<std::pair<char, int>> none() { return {}; }

    // The state reads this only after a test hands fakeClock to setMillisecondClock. The test then
    // sets fakeNow before each event to stamp the event with that time.
    juce::uint32 fakeNow = 0;
    juce::uint32 fakeClock() { return fakeNow; }

    struct Vst2Routing : ::testing::Test
    {
        // Clearing the settings folder here and again in TearDown keeps settings saved by one test
        // out of the next.
        Vst2Routing() { clearSettingsFolder(); }

        void SetUp() override    { create (AudioProcessor::wrapperType_VST); }
        void TearDown() override { destroy(); clearSettingsFolder(); }

        // A processor as the given client wrapper creates it, on the synthesizer's ports.
        void create (AudioProcessor::WrapperType type)
        {
            destroy();
            // The processor's constructor reads the wrapper type. Resetting it to undefined
            // straight afterwards keeps it from applying to any processor made later, including in
            // other tests.
            AudioProcessor::setTypeOfNextNewPlugin (type);
            processor = std::make_unique<RavlexAudioProcessor> (devices.share());
            AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);

            // Port 2 on both sides is where the simulated synthesizer sits. The output log and
            // state messages are cleared below, so each test sees only the traffic it causes.
            state().selectInputPort (2);
            state().selectOutputPort (2);
            state().addListener (&editor);
            processor->addListener (&ear);
            processor->prepareToPlay (48000.0, 512);
            devices.clearOutputLog (synthOutId);
            state().takeMessages();
        }

        void destroy()
        {
            // Does nothing when no processor exists, so create and TearDown can call it
            // unconditionally.
            if (processor == nullptr)
                return;

            // Both listeners are detached while the processor and its state still exist; after
            // reset there is nothing left to detach them from.
            processor->removeListener (&ear);
            state().removeListener (&editor);
            processor.reset();
        }

        MidiCntrState& state()  { return processor->getState(); }
        HostRouting& routing()  { return state().getHostRouting(); }

        // The MIDI the host gets with the next block.
        Messages block()
        {
            // A silent stereo buffer of 512 samples matches the prepareToPlay call in create. Only
            // the MIDI buffer the processor fills is examined.
            AudioBuffer<float> audio (2, 512);
            audio.clear();
            MidiBuffer midi;
            processor->processBlock (audio, midi);

            Messages events;

            for (const auto meta : midi)
                events.push_back (Bytes (meta.data, meta.data + meta.numBytes));

            return events;
        }

        Messages sentToSynth()
        {
            // Returns what the synthesizer's output port logged and then clears the log, so two
            // calls never report the same message twice.
            auto sent = devices.sentMessages (synthOutId);
            devices.clearOutputLog (synthOutId);
            return sent;
        }

        // Lets the synthesizer send everything it queued and the message thread catch up.
        void settle()
        {
            // An ASSERT inside a void helper only returns from settle. A synthesizer that never
            // goes idle still fails the test, but the caller carries on.
            ASSERT_TRUE (synth.waitUntilIdle());
            testing_support::pumpMessages (50);
        }

        Bytes slot (int bank, int program)
        {
            // A copy of the stored program record at this bank and program, as bytes, for
            // comparison with the edit buffer.
            const auto record = state().getSynthBank (bank)->copyProgram (program);
            return Bytes (record.begin(), record.end());
        }

        Bytes editBuffer()
        {
            const auto record = processor->getHostPresetBank().copyCurrent();
            return Bytes (record.begin(), record.end());
        }

        SynthDevices devices;
        SimulatedSynth synth { devices, synthOutId, synthInId };
        HostEar ear;
        QuietListener editor;
        std::unique_ptr<RavlexAudioProcessor> processor;
    };
}

//==============================================================================
TEST_F (Vst2Routing, EachWrapperGetsItsOwnRouting)
{
    // hostName: the name the VST3 host gives itself through the context the
    // VST3 wrapper hands over (none: no context). Only a host that keeps the
    // view's first size as its window's smallest (Ardour, Mixbus) sees the
    // editor first at its smallest size; every other gets it at its size.
    struct Case { AudioProcessor::WrapperType type; const char16_t* hostName; int parameters, tooltip; bool titles, smallestFirst; };
    // The plain VST wrapper gets 184 parameters, a 200 ms tooltip delay and no per-parameter
    // titles. The VST3 wrapper gets 443 parameters, 700 ms and titles whatever the host is called,
    // and only two of the named hosts get the smallest first size. An undefined wrapper gets
    // neither titles nor that size, even with such a host name.
    const Case cases[] =
    {
        { AudioProcessor::wrapperType_VST,       nullptr,                 184, 200, false, false },
        { AudioProcessor::wrapperType_VST3,      nullptr,                 443, 700, true,  false },
        { AudioProcessor::wrapperType_VST3,      u"Ardour",               443, 700, true,  true },
        { AudioProcessor::wrapperType_VST3,      u"Mixbus32C",            443, 700, true,  true },
        { AudioProcessor::wrapperType_VST3,      u"Vantorel test host",   443, 700, true,  false },
        { AudioProcessor::wrapperType_VST3,      u"",                     443, 700, true,  false },
        { AudioProcessor::wrapperType_Undefined, u"Ardour",               443, 700, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (AudioProcessor::getWrapperTypeDescription (c.type));
        // The UTF-16 literal is converted here only for the trace message.
        SCOPED_TRACE (c.hostName != nullptr ? String (CharPointer_UTF16 (reinterpret_cast<const CharPointer_UTF16::CharType*> (c.hostName)))
                                            : String ("no host context"));
        create (c.type);

        // The host object lives for the whole iteration and outlasts every use of the processor
        // below. With a null name it is built with an empty name but never handed to the
        // processor.
        vst3_host::HostApplication host (c.hostName != nullptr ? c.hostName : u"");

        if (c.hostName != nullptr)
            processor->setIHostApplication (&host);

        EXPECT_EQ (processor->getNumParameters(), c.parameters);
        EXPECT_EQ (routing().tooltipDelayMs(), c.tooltip);
        EXPECT_EQ (routing().titlesEveryParameter(), c.titles);
        EXPECT_EQ (routing().opensEditorAtSmallestSize(), c.smallestFirst);

        // The editor's first size: its smallest where the host needs it, else
        // the processor's; on screen it takes the processor's.
        auto* made = processor->createEditorIfNeeded();
        // The smallest size is 452 by 276 and the processor's size is 1148 by 700.
        EXPECT_EQ (made->getWidth(), c.smallestFirst ? 452 : 1148);
        EXPECT_EQ (made->getHeight(), c.smallestFirst ? 276 : 700);
        // The processor is told before the delete, so it is not left pointing at the freed editor.
        processor->editorBeingDeleted (made);
        delete made;

        testing_support::EditorWindow window (*processor);
        EXPECT_EQ (window.editor().getTooltipDelayMs(), c.tooltip);
        // The window may first open the editor at its smallest size, so the test polls for up to
        // 3000 ms until the width reaches 1148 instead of checking at once.
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return window.editor().getWidth() == 1148; }, 3000));
        EXPECT_EQ (window.editor().getHeight(), 700);
    }
}

TEST_F (Vst2Routing, OnlyTheProgramParametersAreHostParameters)
{
    // A snapshot taken before the out-of-range writes; the edit buffer must match it exactly
    // afterwards.
    const auto before = editBuffer();

    // Indices from 184 up to 443, the first index past the VST3 module's range, all lie outside
    // this wrapper's 184 host parameters. Each must read as zero, with an empty name and empty
    // text.
    for (const int index : { 184, 186, 200, 217, 313, 441, 442, 443 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (processor->getParameter (index), 0.0f);
        EXPECT_EQ (processor->getParameterName (index), "");
        EXPECT_EQ (processor->getParameterText (index), "");

        // Writes from the test thread and from a second thread, as a host might make from its
        // audio thread, must both be ignored.
        processor->setParameter (index, 1.0f);
        std::thread audio ([&] { processor->setParameter (index, 0.5f); });
        audio.join();
    }

    // Flushing the automation sender and then settling ensures that any write which did get
    // through would show up in the checks below.
    processor->getAutomationSender().flush();
    settle();
    EXPECT_EQ (editBuffer(), before);
    EXPECT_EQ (state().currentBank.load(), 0);
    EXPECT_EQ (state().currentProgram.load(), 0);
    EXPECT_TRUE (sentToSynth().empty());
    EXPECT_TRUE (block().empty());
    EXPECT_EQ (ear.take(), none());

    // The program parameters behave as in the VST3 module.
    EXPECT_EQ (processor->getParameterName (21), ParDes::parameterShortName (21));
    // A full-scale normalised value on index 20 becomes the stored byte 164. That byte is sent to
    // the synthesizer as an NRPN on channel 1 with index 20's NRPN number, and reads back as 1.0.
    processor->setParameter (20, 1.0f);
    EXPECT_EQ (state().getEditBufferByte (20), 164);
    EXPECT_EQ (sentToSynth(), nrpn (1, state().nrpnNumbers[20], 164));
    EXPECT_FLOAT_EQ (processor->getParameter (20), 1.0f);
}

TEST_F (Vst2Routing, ProgramSelectionsReachTheHostAsBankSelectAndProgramChange)
{
    struct Case { int channel, bank, program; bool sendMidi, updateHost; Messages host, synthesizer; };
    // Bank select is controller 32 and its status byte carries the channel, so channel 3 gives
    // 0xb2, and program 127 gives 0x7f. With sendMidi false the synthesizer gets nothing, and with
    // updateHost false the host block is empty.
    const Case cases[] =
    {
        { 1, 1, 5,   true,  true,  { bytes ({ 0xb0, 0x20, 0x01 }), bytes ({ 0xc0, 0x05 }) },
                                   { bytes ({ 0xb0, 0x20, 0x01 }), bytes ({ 0xc0, 0x05 }) } },
        { 3, 2, 127, true,  true,  { bytes ({ 0xb2, 0x20, 0x02 }), bytes ({ 0xc2, 0x7f }) },
                                   { bytes ({ 0xb2, 0x20, 0x02 }), bytes ({ 0xc2, 0x7f }) } },
        { 1, 0, 9,   false, true,  { bytes ({ 0xb0, 0x20, 0x00 }), bytes ({ 0xc0, 0x09 }) }, {} },
        { 1, 2, 1,   true,  false, {}, { bytes ({ 0xb0, 0x20, 0x02 }), bytes ({ 0xc0, 0x01 }) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.bank) + ":" + String (c.program));
        state().setMidiChannel (c.channel);
        // Drops events left over from the previous case, so the final check sees only this case's
        // events.
        ear.take();

        state().selectBankProgram (c.bank, c.program, c.sendMidi, c.updateHost);
        // The selection must not go through the host parameter change queue; it reaches the host
        // only as MIDI.
        EXPECT_TRUE (state().takeChanges().isEmpty()) << "no host parameter changes queued";

        EXPECT_EQ (block(), c.host) << "in the next block";
        // The second block is empty, so each selection is delivered exactly once.
        EXPECT_TRUE (block().empty()) << "once";
        EXPECT_EQ (sentToSynth(), c.synthesizer);
        // The edit buffer holds the selected slot whichever of the two outputs is switched off.
        EXPECT_EQ (editBuffer(), slot (c.bank, c.program));
        testing_support::pumpMessages (50);
        EXPECT_EQ (ear.take(), none()) << "no host parameter moves";
    }

    state().setMidiChannel (1);
    // After the cases, the synthesizer's own state confirms that it acted on the bank and program
    // it received.
    state().selectBankProgram (1, 5, true, true);
    settle();
    EXPECT_EQ (synth.currentBank(), 1);
    EXPECT_EQ (synth.currentProgram(), 5);
}

TEST_F (Vst2Routing, WheelsReachTheHostAndTheSynthesizerAlike)
{
    struct Case { bool pitch; int position; Bytes event; };
    // A pitch position is the high 7 bits of a 14-bit bend with a zero low byte, so 64 gives 64 ×
    // 128 = 8192, the centre. The mod wheel is controller 1 with the position as its value, so 100
    // is sent as 0x64.
    const Case cases[] =
    {
        { true,  64,  bytes ({ 0xe0, 0x00, 0x40 }) },
        { true,  127, bytes ({ 0xe0, 0x00, 0x7f }) },   // 16256
        { true,  0,   bytes ({ 0xe0, 0x00, 0x00 }) },
        { false, 100, bytes ({ 0xb0, 0x01, 0x64 }) },
        { false, 0,   bytes ({ 0xb0, 0x01, 0x00 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.pitch ? "pitch " : "mod ") + String (c.position));
        routing().reportWheel (c.pitch, c.position);
        // Wheel moves also bypass the host parameter change queue.
        EXPECT_TRUE (state().takeChanges().isEmpty());

        EXPECT_EQ (block(), Messages { c.event });
        EXPECT_EQ (sentToSynth(), Messages { c.event });
        testing_support::pumpMessages (20);
        EXPECT_EQ (ear.take(), none());
    }

    // These two events also wait in the host queue, which is why the block read afterwards holds
    // exactly two.
    routing().reportWheel (true, 64);
    routing().reportWheel (false, 100);
    settle();
    EXPECT_EQ (synth.pitchBend(), 8192);
    EXPECT_EQ (synth.controllerValue (1), 100);
    EXPECT_EQ (block().size(), 2u);

    // Several moves before a block arrive in order, on the link's channel.
    state().setMidiChannel (16);
    // On channel 16 the status bytes become 0xbf for controllers and 0xef for pitch bend. Position
    // 65 makes the bend's high byte 0x41, and the three events keep the order in which they were
    // reported.
    routing().reportWheel (false, 1);
    routing().reportWheel (false, 2);
    routing().reportWheel (true, 65);
    EXPECT_EQ (block(), (Messages { bytes ({ 0xbf, 0x01, 0x01 }), bytes ({ 0xbf, 0x01, 0x02 }), bytes ({ 0xef, 0x00, 0x41 }) }));
}

// The VST3 module's wheels still move its host parameters.
TEST_F (Vst2Routing, TheVst3ModulesWheelsMoveHostParameters)
{
    // Here the wheels still go to the synthesizer, but the host's MIDI block stays empty. The
    // reports become host parameter values instead, and these arrive asynchronously, so the
    // program value is polled first.
    create (AudioProcessor::wrapperType_VST3);
    routing().reportWheel (true, 64);
    routing().reportWheel (false, 100);
    routing().reportProgramSelection (1, 1, 5);

    EXPECT_EQ (sentToSynth(), (Messages { bytes ({ 0xe0, 0x00, 0x40 }), bytes ({ 0xb0, 0x01, 0x64 }) }));
    EXPECT_TRUE (block().empty());
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return processor->getHostValue (HostParam::program) == 5; }));
    EXPECT_EQ (processor->getHostValue (HostParam::pitchBend), 8192);
    EXPECT_EQ (processor->getHostValue (HostParam::modWheel), 100);
    EXPECT_EQ (processor->getHostValue (HostParam::bank), 1);
}

TEST_F (Vst2Routing, NothingTheSynthesizerSendsReachesTheHost)
{
    // Notes, both wheels, aftertouch, channel pressure, controller 7 and a program change all
    // arrive from the synthesizer's side.
    synth.playNote (60, 100);
    synth.releaseNote (60);
    synth.movePitchWheel (9000);
    synth.moveModWheel (33);
    synth.sendRaw (MidiMessage::aftertouchChange (1, 60, 20));
    synth.sendRaw (MidiMessage::channelPressureChange (1, 30));
    synth.sendRaw (MidiMessage::controllerEvent (1, 7, 90));
    synth.sendRaw (MidiMessage::programChange (1, 9));
    ASSERT_TRUE (synth.waitUntilIdle());
    EXPECT_TRUE (state().takeChanges().isEmpty());
    testing_support::pumpMessages (50);

    EXPECT_TRUE (block().empty());
    EXPECT_EQ (ear.take(), none()) << "no automation";

    // The editor still hears it, and the program change replaced the edit buffer.
    EXPECT_EQ (editBuffer(), slot (0, 9));
    std::vector<int> codes;
    // The editor gets codes only for note on, note off, the two wheels and the replaced edit
    // buffer; aftertouch, pressure and controller 7 add none.
    for (auto word : state().takeMessages())
        codes.push_back (MidiStateMessage::code (word));

    EXPECT_EQ (codes, (std::vector<int> { MidiStateCode::noteOn, MidiStateCode::noteOff, MidiStateCode::pitchBend,
                                          MidiStateCode::modWheel, MidiStateCode::editBufferReplaced }));
}

TEST_F (Vst2Routing, ABankSelectFromTheSynthesizerLoadsThatBanksProgramOnce)
{
    // Program 9 of bank 0 is loaded first, so the later bank select has a program to carry over.
    synth.sendRaw (MidiMessage::programChange (1, 9));
    settle();
    ASSERT_EQ (editBuffer(), slot (0, 9));

    // Controller 32 with value 1 makes bank 1 current and reloads program 9 from that bank.
    synth.sendRaw (MidiMessage::controllerEvent (1, 32, 1));
    settle();
    EXPECT_EQ (state().currentBank.load(), 1);
    EXPECT_EQ (state().currentProgram.load(), 9);
    EXPECT_EQ (editBuffer(), slot (1, 9));

    // The same bank again loads nothing: an edit made since stays.
    const int edited = (slot (1, 9)[20] + 1) % 100;
    processor->setProgramParameter (20, edited, true, false);
    synth.sendRaw (MidiMessage::controllerEvent (1, 32, 1));
    settle();
    EXPECT_EQ (state().getEditBufferByte (20), edited);

    EXPECT_TRUE (block().empty());
    EXPECT_TRUE (sentToSynth().empty());
}

// Fault: a bank select above 2 from the synthesizer became the current bank,
// so that the next program selection looked for a fourth bank.
TEST_F (Vst2Routing, ABankSelectAboveTwoSelectsNoBank)
{
    // Loads program 4 of bank 2, the highest bank, before the out-of-range selects.
    synth.sendRaw (MidiMessage::controllerEvent (1, 32, 2));
    synth.sendRaw (MidiMessage::programChange (1, 4));
    settle();
    ASSERT_EQ (editBuffer(), slot (2, 4));

    // Values 3 and 127 must leave bank 2 current and the edit buffer unchanged.
    for (const int value : { 3, 127 })
    {
        synth.sendRaw (MidiMessage::controllerEvent (1, 32, value));
        settle();
        EXPECT_EQ (state().currentBank.load(), 2);
        EXPECT_EQ (editBuffer(), slot (2, 4));
    }

    // The next program change is still looked up in bank 2.
    synth.sendRaw (MidiMessage::programChange (1, 6));
    settle();
    EXPECT_EQ (editBuffer(), slot (2, 6));
}

// Fault: changes queued with an index of 184 or more (received NRPN numbers
// 200-379 map to indices up to 455) went to the program-parameter entry, which
// read the 200-row table of maxima past its end and reported them to the host.
TEST_F (Vst2Routing, QueuedIndicesPastTheProgramParametersNeverReachTheHost)
{
    const auto fromSynth = [this] (const Messages& messages)
    {
        // Feeds the messages to the state from a separate thread, as a MIDI input callback would,
        // and waits for that thread to finish.
        std::thread input ([&]
        {
            for (const auto& m : messages)
                state().handleIncomingMidiMessage (nullptr, message (m));
        });
        input.join();
    };

    const auto before = editBuffer();
    Bytes expected = before;

    // NRPN numbers 200 to 379 map to indices through parameterForNrpn. Only indices below 256 fit
    // the edit buffer and are expected to change. For number 200 the value is 1400 & 127 = 120.
    for (int number = 200; number < 380; ++number)
    {
        const int index = state().parameterForNrpn (number);
        const int value = (number * 7) & 0x7f;
        fromSynth (nrpn (1, number, value));

        if (index < 256)
            expected[(size_t) index] = (uint8) value;
    }

    // The bytes are stored through the message thread, so the test polls until the edit buffer
    // matches.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return editBuffer() == expected; }));
    testing_support::pumpMessages (50);
    EXPECT_EQ (ear.take(), none());
    EXPECT_TRUE (block().empty());

    // None of the program-parameter bytes, the ones the host sees, was touched by these NRPNs.
    for (int i = 0; i < HostParam::numProgramParams; ++i)
        ASSERT_EQ (editBuffer()[(size_t) i], before[(size_t) i]) << i;

    // Straight from the queue: 184-255 are stored and shown, 256 and above dropped.
    state().takeMessages();
    // 185 and 255 fall inside the stored range; 256 and 455 lie past the edit buffer.
    state().addChange (185, 'q');
    state().addChange (255, 77);
    state().addChange (256, 1);
    state().addChange (455, 2);
    testing_support::pumpMessages (50);

    EXPECT_EQ (state().getEditBufferByte (185), 'q');
    EXPECT_EQ (state().getEditBufferByte (255), 77);
    EXPECT_EQ (ear.take(), none());

    std::vector<std::pair<int, int>> shown;
    // Collects only parameterChanged messages, as index and value pairs, which are what the editor
    // shows.
    for (auto word : state().takeMessages())
        if (MidiStateMessage::code (word) == MidiStateCode::parameterChanged)
            shown.push_back ({ MidiStateMessage::b (word), MidiStateMessage::c (word) });

    EXPECT_EQ (shown, (std::vector<std::pair<int, int>> { { 185, 'q' }, { 255, 77 } }));
}

TEST_F (Vst2Routing, AnNrpnMappedTo185StoresTheByteWithoutAutomation)
{
    // The front-panel edit reaches index 185 through that index's NRPN.
    synth.frontPanelEdit (185, 'Q');
    settle();
    EXPECT_EQ (state().getEditBufferByte (185), 'Q');
    EXPECT_EQ (ear.take(), none());
    EXPECT_TRUE (block().empty());
}

TEST_F (Vst2Routing, HostEventsKeepTheLastHalfSecond)
{
    // From here on, the state stamps host events with fakeNow.
    state().setMillisecondClock (&fakeClock);

    fakeNow = 1000;
    routing().reportWheel (false, 10);
    fakeNow = 1400;
    routing().reportWheel (false, 20);
    fakeNow = 1600;
    state().selectBankProgram (1, 2, false, true);   // 1000 is now more than 500 ms old

    // Only the controller from 1400 ms survives, with value 20 (0x14), followed by the bank select
    // and program change from 1600 ms.
    EXPECT_EQ (block(), (Messages { bytes ({ 0xb0, 0x01, 0x14 }), bytes ({ 0xb0, 0x20, 0x01 }), bytes ({ 0xc0, 0x02 }) }));

    fakeNow = 5000;
    state().sendPitchWheel (1, 8192);
    fakeNow = 5500;
    state().queueHostProgramChange (1, 3);   // exactly 500 ms: still there
    // The pitch wheel from 5000 ms and the program change from 5500 ms are both delivered.
    EXPECT_EQ (block().size(), 2u);

    // Nothing that is no MIDI event is queued.
    state().queueHostController (0, 1, 1);
    state().queueHostController (17, 1, 1);
    state().queueHostController (1, 128, 1);
    state().queueHostController (1, -1, 1);
    state().queueHostProgramChange (1, 128);
    state().queueHostProgramChange (-3, 1);
    state().sendPitchWheel (0, 100);
    EXPECT_TRUE (block().empty());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
