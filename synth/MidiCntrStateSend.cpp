/*
 * Turns program edits, host parameter changes and dump requests into MIDI sent through
 * portControl. It keeps two records of what the synthesizer was last sent: the NRPN send cache
 * (cachedNrpnNumber, Channel, Msb, Lsb), which lets a repeated edit send only the controllers that
 * changed, and sentSelection, the NRPN number and data-entry MSB last sent on the current channel.
 * Sends that may move the synthesizer's selection (global edits, data entry, program changes,
 * channel controllers 6, 38 and 98-101) set cachedNrpnNumber to -1, so the next edit sends all
 * four controllers. Port access, the cache and sentSelection changes from controller sends all
 * happen under portLock.
 */
#include "synth/MidiCntrState.h"
#include "synth/HostRouting.h"

using namespace juce;

namespace
{
    // Builds a 3-byte control change: status 0xb0 plus the channel clamped to 1..16 minus one
    // (channel 20 gives 0xbf), with number and value masked to 7 bits (130 becomes 2).
    MidiMessage controller (int channel, int number, int value)
    {
        const uint8 bytes[] = { (uint8) (0xb0 | (jlimit (1, 16, channel) - 1)), (uint8) (number & 0x7f), (uint8) (value & 0x7f) };
        return MIDI_PORTS_Control::makeMessage (bytes, 3);
    }

    // Controllers that move the synthesizer's NRPN selection or its data entry.
    bool movesNrpnSelection (int controllerNumber) noexcept
    {
        // Standard MIDI controllers: 99/98 select an NRPN, 101/100 an RPN, and 6/38 are data entry
        // MSB/LSB.
        switch (controllerNumber)
        {
            case 6: case 38: case 98: case 99: case 100: case 101: return true;
            default: return false;
        }
    }
}

void MidiCntrState::resetNrpnCache()
{
    // Taken so the reset cannot land between sendNrpn's cache check and its cache update.
    const ScopedLock sl (portLock);
    cachedNrpnNumber = -1;
}

void MidiCntrState::sendNrpn (int number, int value)
{
    // The cache decision and the bytes it leads to happen under one lock, so
    // two threads never interleave the controllers of two edits.
    const ScopedLock sl (portLock);

    // With no open output nothing is sent and the cache stays as it was.
    if (portControl == nullptr || ! portControl->isOutputOpen())
        return;

    const int channel = midiChannel.load();
    // Splits the value into 7-bit halves: 300 gives msb 2 and lsb 44.
    const int msb = value / 128;
    const int lsb = value % 128;

    // Every controller sits at position 0: the output sends equal times in the
    // order they were queued, so the sequence stays whole.
    MidiBuffer buffer;
    // Each controller also goes through noteControllerSent, so sentSelection follows what sendNrpn
    // sends.
    auto add = [&] (int cc, int v) { addController (buffer, channel, cc, v); };

    // A sequence cached for another channel tells nothing about this one.
    if (number != cachedNrpnNumber || channel != cachedNrpnChannel)
    {
        // Full selection and value: number 130 sends 99=1, 98=2, then 6 and 38.
        add (99, number / 128);
        add (98, number % 128);
        add (6, msb);
        add (38, lsb);
        cachedNrpnNumber = number;
        cachedNrpnChannel = channel;
        cachedNrpnMsb = msb;
    }
    else if (msb != cachedNrpnMsb)
    {
        // Same parameter and channel, but the MSB moved: the LSB is sent after it as well.
        add (6, msb);
        add (38, lsb);
        cachedNrpnMsb = msb;
    }
    else if (lsb != cachedNrpnLsb)
    {
        // Only the LSB moved, so one controller suffices.
        add (38, lsb);
    }
    else
    {
        // Identical to the last send: nothing goes out.
        return;
    }

    // Reached by each branch that sends; the first and second branches store their MSB themselves.
    cachedNrpnLsb = lsb;
    portControl->sendBuffer (buffer);
}

// Always sends all four controllers, without looking at the cache.
void MidiCntrState::sendGlobalNrpn (int number, int value)
{
    const ScopedLock sl (portLock);

    if (portControl == nullptr || ! portControl->isOutputOpen())
        return;

    const int channel = midiChannel.load();
    MidiBuffer buffer;
    addController (buffer, channel, 99, number / 128);
    addController (buffer, channel, 98, number % 128);
    addController (buffer, channel, 6, value / 128);
    addController (buffer, channel, 38, value % 128);

    portControl->sendBuffer (buffer);

    // The synthesizer's NRPN selection now points at the global: the next
    // program edit must name its number again.
    cachedNrpnNumber = -1;
}

void MidiCntrState::setParameterAndSend (int index, int value)
{
    // Indices outside 0..numParameters-1 change nothing and send nothing.
    if (! isPositiveAndBelow (index, ProgramLayout::numParameters))
        return;

    // The edit buffer is updated before the MIDI goes out, and the notification is posted last.
    setEditBufferByte (index, value);
    // nrpnNumbers maps the parameter index to the number the synthesizer expects, so the sent
    // number can differ from the index.
    sendNrpn (nrpnNumbers[(size_t) index], value);
    postMessage (MidiStateCode::parameterChanged, 0, index, value);
}

void MidiCntrState::sendNoteOn (int channel, int note, int velocity)
{
    // The unsigned cast also rejects negative notes, so only 0..127 pass.
    if ((unsigned int) note > 127u)
        return;

    const ScopedLock sl (portLock);

    if (portControl != nullptr)
        portControl->sendNoteOn (channel, note, velocity);
}

void MidiCntrState::sendNoteOff (int channel, int note)
{
    if ((unsigned int) note > 127u)
        return;

    const ScopedLock sl (portLock);

    if (portControl != nullptr)
        portControl->sendNoteOff (channel, note);
}

void MidiCntrState::sendController (int hostIndex, int value)
{
    const int channel = midiChannel.load();

    // A program change reuses the stored bank and sends MIDI without reporting back to the host.
    if (hostIndex == HostParam::program)
    {
        currentProgram = value;
        selectBankProgram (currentBank.load(), value, true, false);
    }
    else if (hostIndex == HostParam::bank)
    {
        // The bank goes out with the next program change.
        currentBank = value;
    }
    else if (hostIndex >= HostParam::firstController && hostIndex < HostParam::firstAftertouch)
    {
        // The controller number is the offset from firstController.
        const int number = hostIndex - HostParam::firstController;

        sendChannelController (channel, number, value);

        // The mod wheel is also posted to listeners, as controller 1.
        if (hostIndex == HostParam::modWheel)
            postMessage (MidiStateCode::modWheel, channel, 1, value);
    }
    else if (hostIndex >= HostParam::firstAftertouch && hostIndex < HostParam::pitchBend)
    {
        const ScopedLock sl (portLock);

        // The aftertouch note is the offset from firstAftertouch.
        if (portControl != nullptr)
            portControl->sendPolyAftertouch (channel, hostIndex - HostParam::firstAftertouch, value);
    }
    else if (hostIndex == HostParam::pitchBend)
    {
        {
            // The inner scope releases portLock before the pitch bend is posted.
            const ScopedLock sl (portLock);

            if (portControl != nullptr)
                portControl->sendPitchBend (channel, value);
        }

        postMessage (MidiStateCode::pitchBend, channel, 0, value);
    }
    else if (hostIndex == HostParam::channelPressure)
    {
        const ScopedLock sl (portLock);

        if (portControl != nullptr)
            portControl->sendChannelPressure (channel, value);
    }
}

void MidiCntrState::sendDataEntry (int number, int valueMsb, int valueLsb)
{
    const ScopedLock sl (portLock);

    // Numbers outside 0..16383 cannot be split into two 7-bit halves and are ignored.
    if (portControl == nullptr || ! portControl->isOutputOpen() || ! isPositiveAndBelow (number, 16384))
        return;

    const int channel = midiChannel.load();
    const auto& sent = sentSelection;
    // The selection counts as already sent only if both number halves went out on this channel.
    const bool selected = sent.channel == channel && sent.numberMsb == number / 128 && sent.numberLsb == number % 128;
    // A negative valueMsb leaves the MSB unsent; otherwise it is skipped only when it matches the
    // last one sent.
    const bool sendMsb = valueMsb >= 0 && (! selected || sent.valueMsb != valueMsb);

    // The same shapes as an NRPN edit: all four controllers, 6 and 38, or 38 alone.
    MidiBuffer buffer;

    if (! selected)
    {
        addController (buffer, channel, 99, number / 128);
        addController (buffer, channel, 98, number % 128);
    }

    if (sendMsb)
        addController (buffer, channel, 6, valueMsb);

    // The LSB is always sent, even when nothing else is.
    addController (buffer, channel, 38, valueLsb);
    portControl->sendBuffer (buffer);

    // A value changed on the synthesizer behind the send cache.
    cachedNrpnNumber = -1;
}

void MidiCntrState::addController (MidiBuffer& buffer, int channel, int number, int value)
{
    // Every event sits at time 0, so the output keeps the order in which they were queued.
    buffer.addEvent (controller (channel, number, value), 0);
    // Recorded as queued, before the buffer is sent; callers hold portLock.
    noteControllerSent (channel, number, value);
}

void MidiCntrState::noteControllerSent (int channel, int number, int value)
{
    // Switching channels discards what was recorded for the previous one.
    if (sentSelection.channel != channel)
    {
        forgetSentSelection();
        sentSelection.channel = channel;
    }

    switch (number)
    {
        case 99:  sentSelection.numberMsb = value & 0x7f; break;
        case 98:  sentSelection.numberLsb = value & 0x7f; break;
        case 6:   sentSelection.valueMsb = value & 0x7f; break;

        // An RPN select replaces the NRPN selection, so the next sendDataEntry sends 99 and 98
        // again.
        case 100:
        case 101:
            // A registered parameter is selected now.
            sentSelection.numberMsb = sentSelection.numberLsb = -1;
            break;

        default: break;
    }
}

void MidiCntrState::selectBankProgram (int bank, int program, bool sendMidi, bool updateHost,
                                       const std::function<int (int, int)>& keep)
{
    // Stored even when the bank or slot is invalid and nothing is loaded.
    currentBank = bank;
    currentProgram = program;

    // Only banks A, B and C exist; another bank number selects nothing here.
    if (auto* source = getSynthBank (bank); source != nullptr && Bank_Program::isValidSlot (program))
    {
        // With no plugin bank the program is not copied, but the notification and MIDI still
        // follow.
        if (auto* plugin = pluginBank.load())
        {
            const auto record = source->copyProgram (program);

            // Given a keep function, the plugin bank merges the record through it instead of
            // taking the raw bytes.
            if (keep)
                plugin->setCurrentChoosing (record, keep);
            else
                plugin->setCurrentBytes (record.data(), ProgramLayout::recordSize);
        }

        postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
    }

    // Bank select and program change go out whether or not a program was loaded.
    sendBankAndProgram (midiChannel.load(), bank, program, sendMidi, updateHost);
}

void MidiCntrState::sendBankAndProgram (int channel, int bank, int program, bool sendMidi, bool updateHost)
{
    if (updateHost)
        hostRouting->reportProgramSelection (channel, bank, program);

    if (sendMidi)
    {
        const ScopedLock sl (portLock);

        if (portControl != nullptr)
        {
            // The bank goes out as controller 32, before the program change.
            portControl->sendController (channel, 32, bank);
            portControl->sendProgramChange (channel, program);
        }

        // A new program on the synthesizer: every value may have changed, and
        // what it does with its NRPN selection is not known.
        cachedNrpnNumber = -1;
        // Both records are cleared even when no port is open.
        forgetSentSelection();
    }
}

void MidiCntrState::sendPitchBendController (int channel, int value)
{
    // The host change is recorded before the MIDI is sent.
    addChange (HostParam::pitchBend, value);

    const ScopedLock sl (portLock);

    if (portControl != nullptr)
        portControl->sendPitchBend (channel, value);
}

void MidiCntrState::sendModWheelController (int channel, int value)
{
    addChange (HostParam::modWheel, value);
    // The mod wheel is controller 1.
    sendChannelController (channel, 1, value);
}

void MidiCntrState::sendChannelController (int channel, int controller, int value)
{
    const ScopedLock sl (portLock);

    if (portControl == nullptr)
        return;

    // Recorded only when the output is open; sendController is still called on a closed output.
    if (portControl->isOutputOpen())
        noteControllerSent (channel, controller, value);

    portControl->sendController (channel, controller, value);

    if (movesNrpnSelection (controller))
        cachedNrpnNumber = -1;
}

void MidiCntrState::requestSysex (int type, int bank, int program)
{
    // The first three bytes are the same header that sysexHeader returns; the type byte follows.
    uint8 bytes[7] = { 0xf0, 0x01, 0x25 };
    int size = 0;

    switch (type)
    {
        case SysexRequest::programDump:
            // While banks are being received, the awaited dump is keyed as bank*128+program: bank
            // 2, program 5 gives 261.
            if (receivingBanks.load())
                awaitedDump = (bank & 0x7f) * 128 + (program & 0x7f);

            bytes[3] = 0x05;
            bytes[4] = (uint8) (bank & 0x7f);
            bytes[5] = (uint8) (program & 0x7f);
            bytes[6] = 0xf7;
            size = 7;
            break;

        case SysexRequest::editBufferDump:  bytes[3] = 0x06; bytes[4] = 0xf7; size = 5; break;
        case SysexRequest::globalDump:      bytes[3] = 0x0e; bytes[4] = 0xf7; size = 5; break;
        // Unknown types return before taking portLock and send nothing.
        default:                            return;
    }

    const ScopedLock sl (portLock);

    if (portControl != nullptr && portControl->isOutputOpen())
        portControl->sendSysex (MemoryBlock (bytes, (size_t) size));
}

void MidiCntrState::checkConnection()
{
    // Marked offline and posted before the request is sent.
    synthOnline = false;
    postMessage (MidiStateCode::synthOffline, 0, 0, 0);

    // The same bytes as the globalDump request.
    const uint8 request[] = { 0xf0, 0x01, 0x25, 0x0e, 0xf7 };
    const ScopedLock sl (portLock);

    if (portControl != nullptr)
        portControl->sendSysex (MemoryBlock (request, sizeof (request)));
}

MemoryBlock MidiCntrState::sysexHeader()
{
    const uint8 header[] = { 0xf0, 0x01, 0x25 };
    return MemoryBlock (header, sizeof (header));
}

void MidiCntrState::setMidiChannel (int channel)
{
    // Clamped to 1..16.
    midiChannel = jlimit (1, 16, channel);

    {
        // The channel always lands in slot 42: a shorter list is padded first.
        const ScopedLock sl (lock);

        // Pads the list with "0" until it has 43 entries, so index 42 exists.
        while (settings.size() < 43)
            settings.add ("0");

        settings.set (42, String (midiChannel.load()));
    }

    // The next NRPN edit then sends all four controllers.
    resetNrpnCache();
}
