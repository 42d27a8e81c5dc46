/*
 * Drives the MIDI port control and the link state's port handling against a virtual MIDI backend,
 * which logs every output event, counts each device's opens, starts, stops, refusals and live
 * handles, and delivers input on request. OpenOutput gives each channel-message and sysex case a
 * control with the simulated synthesizer's output already open and an empty log. RecordingCallback
 * collects what an open input hands on. Later tests change the backend's device lists under open
 * ports, select ports through a LinkState by choice or by saved name, and replace ports while two
 * other threads keep sending.
 */
#include "synth/MidiTestSupport.h"
#include <atomic>
#include <functional>
#include <thread>

using namespace juce;
using namespace midi_test;

namespace
{
    // A port control on its own, with the synthesizer's output open.
    struct OpenOutput
    {
        // Plugging the synthesizer in puts it at list position 1, after the other device, so
        // openOutputAt (1) opens the synthesizer's own output.
        OpenOutput()
        {
            plugInSynth (backend);
            ports.updateDeviceList (false);
            EXPECT_TRUE (ports.openOutputAt (1));
            // The opening has its own logged events; clearing them lets each case compare only
            // what its send produced.
            backend.clearOutputLog (synthOutId);
        }

        // Declared before ports so that it is built first and, in reverse order, destroyed after
        // the control that uses it.
        VirtualMidiBackend backend;
        MIDI_PORTS_Control ports { backend };
    };

    struct RecordingCallback : public MidiInputCallback
    {
        // The tests read received just after deliver returns, so they rely on the backend calling
        // back before deliver returns.
        void handleIncomingMidiMessage (MidiInput*, const MidiMessage& m) override { received.push_back (testing_support::bytesOf (m)); }
        std::vector<Bytes> received;
    };
}

TEST (MidiPorts, ChannelMessagesAreBuiltAndClamped)
{
    // An empty expected means the call must put nothing at all on the wire.
    struct Case { const char* what; std::function<void (MIDI_PORTS_Control&)> send; Bytes expected; };

    // Worked values: controller value 200 & 0x7f gives 0x48; number 135 gives 7; note 188 gives
    // 0x3c. Note-on velocity 200 becomes 0x7f, so velocity is clamped, not masked. Channel 0 goes
    // out on channel 1 for controllers and program changes. Channel 17 is dropped everywhere
    // except program change, which clamps it to 16. Pitch bend 8192 splits into LSB 0x00 and MSB
    // 0x40. Program 128 is refused.
    const std::vector<Case> cases =
    {
        { "controller, channel 0 sends on 1, value masked", [] (auto& p) { p.sendController (0, 7, 200); },   bytes ({ 0xb0, 0x07, 0x48 }) },
        { "controller on channel 16",                       [] (auto& p) { p.sendController (16, 7, 1); },    bytes ({ 0xbf, 0x07, 0x01 }) },
        { "controller on channel 17",                       [] (auto& p) { p.sendController (17, 7, 1); },    {} },
        { "controller on channel -1",                       [] (auto& p) { p.sendController (-1, 7, 1); },    {} },
        { "controller number masked",                       [] (auto& p) { p.sendController (1, 135, 1); },   bytes ({ 0xb0, 0x07, 0x01 }) },
        { "pitch bend centre on channel 16",                [] (auto& p) { p.sendPitchBend (16, 8192); },     bytes ({ 0xef, 0x00, 0x40 }) },
        { "pitch bend top",                                 [] (auto& p) { p.sendPitchBend (1, 16383); },     bytes ({ 0xe0, 0x7f, 0x7f }) },
        { "pitch bend on channel 17",                       [] (auto& p) { p.sendPitchBend (17, 1); },        {} },
        { "program change 128",                             [] (auto& p) { p.sendProgramChange (1, 128); },   {} },
        { "program change 127",                             [] (auto& p) { p.sendProgramChange (1, 127); },   bytes ({ 0xc0, 0x7f }) },
        { "program change on channel 17 clamps to 16",      [] (auto& p) { p.sendProgramChange (17, 5); },    bytes ({ 0xcf, 0x05 }) },
        { "program change on channel 0 clamps to 1",        [] (auto& p) { p.sendProgramChange (0, 5); },     bytes ({ 0xc0, 0x05 }) },
        { "note on on channel 17",                          [] (auto& p) { p.sendNoteOn (17, 60, 100); },     {} },
        { "note on, velocity with bit 7 set",               [] (auto& p) { p.sendNoteOn (1, 60, 200); },      bytes ({ 0x90, 0x3c, 0x7f }) },
        { "note on, note masked",                           [] (auto& p) { p.sendNoteOn (0, 188, 64); },      bytes ({ 0x90, 0x3c, 0x40 }) },
        { "note off",                                       [] (auto& p) { p.sendNoteOff (2, 60); },          bytes ({ 0x81, 0x3c, 0x00 }) },
        { "note off on channel 17",                         [] (auto& p) { p.sendNoteOff (17, 60); },         {} },
        { "poly aftertouch, value masked",                  [] (auto& p) { p.sendPolyAftertouch (3, 60, 130); }, bytes ({ 0xa2, 0x3c, 0x02 }) },
        { "channel pressure on channel 16",                 [] (auto& p) { p.sendChannelPressure (16, 64); }, bytes ({ 0xdf, 0x40 }) },
        { "channel pressure on channel 17",                 [] (auto& p) { p.sendChannelPressure (17, 64); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh control and backend per case, so no case sees another's events.
        OpenOutput out;
        // Taken before the send, this bounds startAt from below.
        const auto before = Time::getMillisecondCounter();
        c.send (out.ports);
        const auto events = out.backend.outputEvents (synthOutId);

        // A refused message must leave no event of any kind, not even an empty block.
        if (c.expected.empty())
        {
            EXPECT_TRUE (events.empty());
            continue;
        }

        // One block, one message at position 0, positions counted in milliseconds from now.
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].kind, VirtualMidiBackend::OutputEvent::block);
        EXPECT_EQ (events[0].messages, Messages { c.expected });
        EXPECT_EQ (events[0].positions, std::vector<int> { 0 });
        // At 1000 samples per second a position counts milliseconds, so position 0 with startAt
        // between the two clock readings means send immediately.
        EXPECT_EQ (events[0].samplesPerSecond, 1000.0);
        EXPECT_GE (events[0].startAt, (double) before);
        EXPECT_LE (events[0].startAt, (double) Time::getMillisecondCounter());
    }
}

TEST (MidiPorts, LongSysexGoesOutInPiecesOf256WithTheThreadStopped)
{
    using Event = VirtualMidiBackend::OutputEvent;

    // The cut is at 256 bytes: 256 stays one block, 257 becomes 256 + 1, and 600 becomes 256 + 256
    // + 88.
    struct Case { int size; std::vector<int> pieces; };   // no pieces: one queued block

    for (const auto& c : std::vector<Case> { { 5, {} }, { 7, {} }, { 256, {} }, { 257, { 256, 1 } },
                                             { 512, { 256, 256 } }, { 600, { 256, 256, 88 } } })
    {
        SCOPED_TRACE (c.size);
        OpenOutput out;

        // Data bytes are i & 0x7f, so every byte between the F0 and F7 framing is a valid 7-bit
        // value.
        Bytes sysex ((size_t) c.size);
        for (int i = 0; i < c.size; ++i)
            sysex[(size_t) i] = (uint8) (i & 0x7f);
        sysex.front() = 0xf0;
        sysex.back() = 0xf7;

        out.ports.sendSysex (MemoryBlock (sysex.data(), sysex.size()));
        const auto events = out.backend.outputEvents (synthOutId);

        // Whatever the cut, the wire carries the message unchanged.
        EXPECT_EQ (out.backend.sentBytes (synthOutId), sysex);

        // Up to 256 bytes the message goes out as one queued block, untouched.
        if (c.pieces.empty())
        {
            ASSERT_EQ (events.size(), 1u);
            EXPECT_EQ (events[0].kind, Event::block);
            EXPECT_EQ (events[0].messages, Messages { sysex });
            continue;
        }

        // Pending messages cleared, thread stopped, pieces sent at once, thread started again.
        ASSERT_EQ (events.size(), c.pieces.size() + 3);
        // A long message first clears pending output and stops the sending thread, and the last
        // event restarts it, so the pieces cannot interleave with queued blocks.
        EXPECT_EQ (events[0].kind, Event::clearPending);
        EXPECT_EQ (events[1].kind, Event::stopThread);
        EXPECT_EQ (events.back().kind, Event::startThread);

        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            // Pieces follow the two leading events in order, each sent at once while the thread is
            // stopped, each one message of the expected size.
            const auto& piece = events[i + 2];
            EXPECT_EQ (piece.kind, Event::sendNow);
            EXPECT_FALSE (piece.threadRunning);
            ASSERT_EQ (piece.messages.size(), 1u);
            EXPECT_EQ ((int) piece.messages[0].size(), c.pieces[i]);
        }
    }
}

TEST (MidiPorts, NothingIsSentWhileTheOutputIsClosed)
{
    // Each entry leaves the output closed in a different way. A refused reopen of index 1 also
    // closes the one already open there. Index 2 lies past the two outputs. An empty list makes
    // the update drop the entry.
    const std::vector<std::pair<const char*, std::function<void (OpenOutput&)>>> closings =
    {
        { "closed",           [] (OpenOutput& o) { o.ports.closeDevice (false, o.ports.outputIndex.load()); } },
        { "refused to open",  [] (OpenOutput& o) { o.backend.refuseOpening (synthOutId); EXPECT_FALSE (o.ports.openOutputAt (1)); } },
        { "index outside",    [] (OpenOutput& o) { EXPECT_FALSE (o.ports.openOutputAt (2)); } },
        { "unplugged",        [] (OpenOutput& o) { o.backend.setOutputs ({}); o.ports.updateDeviceList (false); } },
    };

    for (const auto& [what, close] : closings)
    {
        SCOPED_TRACE (what);
        OpenOutput out;
        close (out);
        // Cleared after closing, so only the sends below are checked.
        out.backend.clearOutputLog (synthOutId);

        EXPECT_FALSE (out.ports.isOutputOpen());

        auto& p = out.ports;
        p.sendNoteOn (1, 60, 100);
        p.sendNoteOff (1, 60);
        p.sendController (1, 7, 100);
        p.sendProgramChange (1, 5);
        p.sendPitchBend (1, 8192);
        p.sendPolyAftertouch (1, 60, 1);
        p.sendChannelPressure (1, 1);
        const uint8 shortSysex[] = { 0xf0, 0x01, 0x25, 0x06, 0xf7 };
        p.sendSysex (MemoryBlock (shortSysex, sizeof (shortSysex)));
        // 600 bytes, past the 256-byte cut, so the split path with its clear and stop events is
        // also checked for silence.
        p.sendSysex (MemoryBlock (600, true));
        MidiBuffer buffer;
        buffer.addEvent (MidiMessage::noteOn (1, 60, (uint8) 1), 0);
        p.sendBuffer (buffer);

        // Nothing at all, including the clearPending, stopThread and startThread events of the
        // split path.
        EXPECT_TRUE (out.backend.outputEvents (synthOutId).empty());
    }
}

TEST (MidiPorts, DeviceListUpdatesKeepOpenEntries)
{
    VirtualMidiBackend backend;
    backend.setInputs ({ { "In A", "in:a" }, { "In B", "in:b" } });
    backend.setOutputs ({ { "Out X", "out:x" }, { "Out Y", "out:y" } });

    MIDI_PORTS_Control ports (backend);
    RecordingCallback callback;
    // The control holds no entries yet, so the backend's list counts as changed.
    EXPECT_TRUE (ports.hasDeviceListChanged (backend.getAvailableInputs(), true));

    ports.updateDeviceList (true);
    ports.updateDeviceList (false);
    ASSERT_TRUE (ports.openInputAt (1, &callback));
    ASSERT_TRUE (ports.openOutputAt (1));
    // Raw pointers kept only to compare entry identity after the list moves.
    const auto* openIn = ports.inputs[1].get();
    const auto* openOut = ports.outputs[1].get();

    EXPECT_FALSE (ports.hasDeviceListChanged (backend.getAvailableInputs(), true));
    // Order, name and identifier each count: a swap, a renamed device and a new identifier all
    // report a change.
    EXPECT_TRUE (ports.hasDeviceListChanged ({ MidiDeviceInfo ("In B", "in:b"), MidiDeviceInfo ("In A", "in:a") }, true));
    EXPECT_TRUE (ports.hasDeviceListChanged ({ MidiDeviceInfo ("In A", "in:a"), MidiDeviceInfo ("In B2", "in:b") }, true));
    EXPECT_TRUE (ports.hasDeviceListChanged ({ MidiDeviceInfo ("In A", "in:a"), MidiDeviceInfo ("In B", "in:b2") }, true));

    // A device plugged in ahead of the open ones: they move, stay open, stay the same entries.
    backend.setInputs ({ { "In New", "in:new" }, { "In A", "in:a" }, { "In B", "in:b" } });
    backend.setOutputs ({ { "Out New", "out:new" }, { "Out X", "out:x" }, { "Out Y", "out:y" } });
    ports.updateDeviceList (true);
    ports.updateDeviceList (false);

    // The new device at position 0 shifts the open entries from 1 to 2. They keep the same
    // objects, stay open, and are never reopened, so opens stays 1.
    EXPECT_EQ (ports.inputIndex.load(), 2);
    EXPECT_EQ (ports.outputIndex.load(), 2);
    EXPECT_EQ (ports.inputs[2].get(), openIn);
    EXPECT_EQ (ports.outputs[2].get(), openOut);
    EXPECT_TRUE (ports.isInputOpen());
    EXPECT_TRUE (ports.isOutputOpen());
    // The entry for the new device exists but is not opened.
    EXPECT_EQ (ports.inputs[0]->input, nullptr);
    EXPECT_EQ (backend.inputCounts ("in:b").opens, 1);
    EXPECT_EQ (backend.outputCounts ("out:y").opens, 1);

    EXPECT_TRUE (backend.deliver ("in:b", MidiMessage::noteOn (1, 60, (uint8) 90)));
    EXPECT_EQ (callback.received.size(), 1u);
    ports.sendController (1, 7, 100);
    // The moved output still sends: controller 7 with value 100 is 0x64 on out:y.
    EXPECT_EQ (backend.sentMessages ("out:y"), Messages { bytes ({ 0xb0, 0x07, 0x64 }) });

    // The same name under a new identifier is another device.
    backend.setInputs ({ { "In New", "in:new" }, { "In A", "in:a2" }, { "In B", "in:b" } });
    // "In A" with identifier in:a2 is a new entry at position 1, while open "In B" keeps index 2.
    ports.updateDeviceList (true);
    EXPECT_EQ (ports.inputIndex.load(), 2);
    EXPECT_EQ (ports.inputs[1]->identifier, "in:a2");

    // Unplugging the open devices drops their entries and closes them.
    backend.setInputs ({ { "In New", "in:new" } });
    backend.setOutputs ({ { "Out New", "out:new" } });
    ports.updateDeviceList (true);
    ports.updateDeviceList (false);

    // Only the unplugged entries go. Their handles are released, and the input no longer accepts
    // delivery.
    EXPECT_EQ (ports.inputs.size(), 1);
    EXPECT_EQ (ports.outputs.size(), 1);
    EXPECT_FALSE (ports.isInputOpen());
    EXPECT_FALSE (ports.isOutputOpen());
    EXPECT_EQ (backend.inputCounts ("in:b").live(), 0);
    EXPECT_EQ (backend.outputCounts ("out:y").live(), 0);
    EXPECT_FALSE (backend.deliver ("in:b", MidiMessage::noteOn (1, 60, (uint8) 90)));

    // Names are rebuilt from the remaining entries.
    ports.refreshInputNames();
    ports.refreshOutputNames();
    EXPECT_EQ (ports.inputNames, StringArray ("In New"));
    EXPECT_EQ (ports.outputNames, StringArray ("Out New"));
}

TEST (MidiPorts, ClosingKeepsTheIndexAndDestroyingClosesAll)
{
    VirtualMidiBackend backend;
    plugInSynth (backend);

    {
        MIDI_PORTS_Control ports (backend);
        RecordingCallback callback;
        ports.updateDeviceList (true);
        ports.updateDeviceList (false);
        ASSERT_TRUE (ports.openInputAt (1, &callback));
        ASSERT_TRUE (ports.openOutputAt (1));
        EXPECT_EQ (backend.inputCounts (synthInId).starts, 1);
        // An output's start is its background sending thread.
        EXPECT_EQ (backend.outputCounts (synthOutId).starts, 1);   // the background thread

        // The first argument picks the side, true for input and false for output. Closing leaves
        // the index at 1, so the side can be reopened at the same place.
        ports.closeDevice (true, 1);
        ports.closeDevice (false, 1);
        EXPECT_FALSE (ports.isInputOpen());
        EXPECT_FALSE (ports.isOutputOpen());
        EXPECT_EQ (ports.inputIndex.load(), 1);
        EXPECT_EQ (ports.outputIndex.load(), 1);
        EXPECT_EQ (backend.inputCounts (synthInId).stops, 1);
        EXPECT_EQ (backend.inputCounts (synthInId).live(), 0);
        EXPECT_EQ (backend.outputCounts (synthOutId).live(), 0);

        ASSERT_TRUE (ports.openInputAt (1, &callback));
        ASSERT_TRUE (ports.openOutputAt (1));

        // Opening another input closes the one that was open.
        ASSERT_TRUE (ports.openInputAt (0, &callback));
        // Opening input 0 released the synthesizer's input, which now refuses delivery.
        EXPECT_EQ (backend.inputCounts (synthInId).live(), 0);
        EXPECT_FALSE (backend.deliver (synthInId, MidiMessage::noteOn (1, 60, (uint8) 90)));
        EXPECT_EQ (ports.inputIndex.load(), 0);
    }

    // Leaving the scope destroys the control, which must release the input still open at 0 and the
    // output still open at 1.
    EXPECT_EQ (backend.inputCounts ("virtual:in:0").live(), 0);
    EXPECT_EQ (backend.outputCounts (synthOutId).live(), 0);
}

TEST (MidiPorts, SelectingPorts)
{
    VirtualMidiBackend backend;
    plugInSynth (backend);
    LinkState link (backend, false);
    auto& ports = *link->getPortControl();

    // Choosing the synthesizer opens it, with the link state as the callback.
    link->selectInputPort (2);
    // Choices count "NONE" as 0, so choice 2 is list position 1, the synthesizer; portSettings
    // keeps the input name at 0 and the output name at 1.
    link->selectOutputPort (2);
    EXPECT_EQ (link->portSettings[0], synthInName);
    EXPECT_EQ (link->portSettings[1], synthOutName);
    EXPECT_TRUE (ports.isInputOpen());
    EXPECT_TRUE (ports.isOutputOpen());
    EXPECT_EQ (ports.inputIndex.load(), 1);
    EXPECT_EQ (ports.outputIndex.load(), 1);
    EXPECT_EQ (ports.inputNames, StringArray ("Other In", synthInName));
    EXPECT_EQ (ports.outputNames, StringArray ("Other Out", synthOutName));
    EXPECT_TRUE (backend.deliver (synthInId, MidiMessage::noteOn (1, 60, (uint8) 90)));
    // An incoming note-on is posted as a noteOn code with channel, note and velocity.
    EXPECT_EQ (link.takePosted(), (std::vector<Posted> { { MidiStateCode::noteOn, 1, 60, 90 } }));

    // Choosing another output closes the one it replaces; so does the input side.
    link->selectOutputPort (1);
    // Choice 1 is position 0, "Other Out", and the synthesizer's handles are released.
    link->selectInputPort (1);
    EXPECT_EQ (backend.outputCounts (synthOutId).live(), 0);
    EXPECT_EQ (backend.inputCounts (synthInId).live(), 0);
    EXPECT_EQ (backend.outputCounts ("virtual:out:0").live(), 1);
    EXPECT_EQ (link->portSettings[1], "Other Out");

    // A choice beyond the list opens nothing and keeps the saved name.
    link->selectOutputPort (3);
    // Choice 3 would be position 2, past the two outputs. The side closes with index -1 and
    // releases "Other Out", but the saved name stays.
    EXPECT_FALSE (ports.isOutputOpen());
    EXPECT_EQ (ports.outputIndex.load(), -1);
    EXPECT_EQ (backend.outputCounts ("virtual:out:0").live(), 0);
    EXPECT_EQ (link->portSettings[1], "Other Out");

    // A device that refuses to open leaves the side closed.
    backend.refuseOpening (synthOutId);
    // A refused open leaves the side closed and is counted; refusal is switched off again before
    // the next step.
    link->selectOutputPort (2);
    EXPECT_FALSE (ports.isOutputOpen());
    EXPECT_EQ (ports.outputIndex.load(), -1);
    EXPECT_EQ (backend.outputCounts (synthOutId).refusals, 1);
    backend.refuseOpening (synthOutId, false);

    // "NONE": stored, output closed, every sender silent.
    link->selectOutputPort (2);
    // "NONE" is stored as the name, the output is released, and NRPN, note, sysex request and
    // connection check all stay off the wire.
    ASSERT_TRUE (ports.isOutputOpen());
    link->selectOutputPort (0);
    EXPECT_EQ (link->portSettings[1], "NONE");
    EXPECT_FALSE (ports.isOutputOpen());
    EXPECT_EQ (backend.outputCounts (synthOutId).live(), 0);
    backend.clearOutputLog (synthOutId);
    link->sendNrpn (20, 1);
    link->sendNoteOn (1, 60, 100);
    link->requestSysex (SysexRequest::editBufferDump, 0, 0);
    link->checkConnection();
    EXPECT_TRUE (backend.outputEvents (synthOutId).empty());

    link->selectInputPort (0);
    EXPECT_EQ (link->portSettings[0], "NONE");
    EXPECT_FALSE (ports.isInputOpen());
}

TEST (MidiPorts, FindingDevicesByName)
{
    VirtualMidiBackend backend;
    backend.setInputs ({ { "ab", "i:0" }, { synthInName, "i:1" }, { synthInName, "i:2" } });
    backend.setOutputs ({ { "Out", "o:0" }, { synthOutName, "o:1" } });
    LinkState link (backend, false);

    struct Case { String name; int input, output; };

    // A lower-case synthesizer name finds nothing, so matching is case-sensitive. For outputs the
    // result is the list position plus one: "Out" at 0 gives 1, the synthesizer at 1 gives 2, and
    // no match gives 0.
    for (const auto& c : std::vector<Case> { { "", 0, 0 }, { "ab", 0, 0 }, { "NONE", 0, 0 },
                                             { synthInName, 2, 0 }, { synthInName.toLowerCase(), 0, 0 },
                                             { "Out", 0, 1 }, { synthOutName, 0, 2 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (link->findInputDevice (c.name), c.input);
        EXPECT_EQ (link->findOutputDevice (c.name), c.output);
    }
}

TEST (MidiPorts, SavedPortsReopenByName)
{
    VirtualMidiBackend backend;
    plugInSynth (backend);

    {
        LinkState link (backend);
        // The names stored here are what the second state searches for below.
        link->loadOrSavePortSettings (1);

        // Start-up with the saved names: found in a changed list by name.
        backend.setInputs ({ { synthInName, "moved:in" }, { "Other In", "virtual:in:0" } });
        backend.setOutputs ({ { "New Out", "new:out" }, { "Other Out", "virtual:out:0" }, { synthOutName, "moved:out" } });
        // The second state finds both saved names in the changed lists: the input at "moved:in",
        // and the output at position 2 under "moved:out".
        MidiCntrState second (backend.share());
        EXPECT_EQ (backend.inputCounts ("moved:in").live(), 1);
        EXPECT_EQ (backend.outputCounts ("moved:out").live(), 1);
        EXPECT_EQ (second.getPortControl()->outputIndex.load(), 2);

        // Re-creating the port control closes the old ports and reopens by name.
        backend.setOutputs ({ { synthOutName, "again:out" } });
        // Recreating closes and reopens both sides by name: the output moves to "again:out", and
        // the input is opened a second time at "moved:in".
        second.recreatePortControl();
        EXPECT_EQ (backend.outputCounts ("moved:out").live(), 0);
        EXPECT_EQ (backend.outputCounts ("again:out").live(), 1);
        EXPECT_EQ (backend.inputCounts ("moved:in").live(), 1);
        EXPECT_EQ (backend.inputCounts ("moved:in").opens, 2);

        // A saved device that is gone leaves its side closed.
        backend.setInputs ({});
        // With no inputs listed, the saved input cannot be found and that side stays closed.
        second.recreatePortControl();
        EXPECT_FALSE (second.getPortControl()->isInputOpen());
        EXPECT_EQ (backend.inputCounts ("moved:in").live(), 0);
    }

    // Destroying the states releases every handle they opened.
    EXPECT_EQ (backend.outputCounts ("again:out").live(), 0);
    EXPECT_EQ (backend.outputCounts (synthOutId).live(), 0);
    EXPECT_EQ (backend.inputCounts (synthInId).live(), 0);
}

// Senders on other threads (a host's automation thread, the MIDI input thread
// answering a bank receive) while the message thread replaces, closes and
// re-creates the ports. Run under the sanitizers this also shows that no sender
// reaches a deleted output.
TEST (MidiPorts, ReplacingPortsWhileOthersSend)
{
    VirtualMidiBackend backend;
    plugInSynth (backend);
    LinkState link (backend);
    // Both sender threads poll this; the main thread sets it only after its rounds, then joins
    // them.
    std::atomic<bool> stop { false };

    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // NRPN numbers cycle through 20, 21 and 22 and the value changes each pass, so many
            // multi-message blocks are produced.
            link->sendNrpn (20 + (i % 3), i & 0xff);
            link->sendGlobalNrpn (384, i & 0x7f);
            link->sendController (HostParam::firstController + 7, i & 0x7f);
            link->sendNoteOn (1, 60, 100);
        }
    });

    // Sysex requests and connection checks run on a second thread, as answers to a bank receive
    // would.
    std::thread input ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            link->requestSysex (SysexRequest::programDump, 1, i & 0x7f);
            link->checkConnection();
        }
    });

    for (int round = 0; round < 150; ++round)
    {
        // Choices alternate between the two outputs. selectOutputPort then goes through 0, "NONE",
        // 1 and 2, so outputs open and close in every round.
        link->openOutputByChoice (1 + round % 2);
        link->selectOutputPort (round % 3);

        // Every tenth round replaces the whole port control under the senders.
        if (round % 10 == 0)
            link->recreatePortControl();

        // Every seventh round shrinks the list to the synthesizer alone, updates, restores both
        // devices and updates again, so entries vanish and move while in use.
        if (round % 7 == 0)
        {
            backend.setOutputs ({ { synthOutName, synthOutId } });
            link->getPortControl()->updateDeviceList (false);
            plugInSynth (backend);
            link->getPortControl()->updateDeviceList (false);
        }
    }

    stop = true;
    host.join();
    input.join();

    // Every block reached the wire whole: an NRPN block holds the tail of
    // controllers 99, 98, 6, 38 in that order.
    const int order[] = { 99, 98, 6, 38 };

    for (const auto& id : { synthOutId, String ("virtual:out:0") })
    {
        for (const auto& event : backend.outputEvents (id))
        {
            // Multi-message blocks here are NRPN blocks; single messages are checked by no order.
            if (event.kind == VirtualMidiBackend::OutputEvent::block && event.messages.size() > 1)
            {
                for (size_t i = 0; i < event.messages.size(); ++i)
                {
                    // A block of n messages must be the last n of 99, 98, 6, 38. For n = 2 the
                    // indices are 4 - 2 + 0 = 2 and 3, so controllers 6 then 38.
                    EXPECT_EQ ((int) event.messages[i][1], order[4 - event.messages.size() + i]);
                }
            }
        }
    }

    // Each round opened one output and closed the other, so at most one of the two may still be
    // held at the end.
    EXPECT_LE (backend.outputCounts (synthOutId).live() + backend.outputCounts ("virtual:out:0").live(), 1);
}
