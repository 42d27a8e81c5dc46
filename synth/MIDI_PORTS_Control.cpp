/*
 * Keeps the system's MIDI input and output lists as reference-counted entries, opens at most one
 * input and one output through the MidiBackend seam, and turns note, controller, program, pitch,
 * pressure and SysEx requests into raw bytes for the open output. updateDeviceList rebuilds a list
 * only when the system's list differs, and it reuses matching entries so that an open port
 * survives a reorder. Every path that reads or replaces the output port holds outputLock. The open
 * flags and indices are atomics, which senders check before they take the lock.
 */
#include "synth/MIDI_PORTS_Control.h"

using namespace juce;

MIDI_PORTS_Control::MIDI_PORTS_Control (MidiBackend& backendToUse)
    : backend (backendToUse)
{
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    // The input is closed first so that no callback arrives while the output and lists go away. An
    // index of -1 yields a null entry, so nothing is stopped when no input was opened.
    if (auto* entry = inputs[inputIndex.load()].get())
    {
        if (entry->input != nullptr)
            entry->input->stop();

        entry->input.reset();
    }

    inputOpen = false;

    {
        const ScopedLock sl (outputLock);

        if (auto* entry = outputs[outputIndex.load()].get())
            entry->output.reset();

        outputOpen = false;
        outputs.clear();
    }

    inputs.clear();
}

//==============================================================================
Array<MidiDeviceInfo> MIDI_PORTS_Control::getAvailableDevices (bool isInput) const
{
    return isInput ? backend.getAvailableInputs() : backend.getAvailableOutputs();
}

bool MIDI_PORTS_Control::hasDeviceListChanged (const Array<MidiDeviceInfo>& devices, bool isInput) const
{
    // Order counts: the same devices in another order count as a change, so the list is rebuilt
    // and the open index is recomputed.
    const auto& list = isInput ? inputs : outputs;

    if (devices.size() != list.size())
        return true;

    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name != list[i]->name || devices[i].identifier != list[i]->identifier)
            return true;

    return false;
}

void MIDI_PORTS_Control::updateDeviceList (bool isInput)
{
    const auto devices = getAvailableDevices (isInput);

    if (! hasDeviceListChanged (devices, isInput))
        return;

    auto& list = isInput ? inputs : outputs;
    auto& openIndex = isInput ? inputIndex : outputIndex;

    ReferenceCountedArray<MidiDeviceListEntry> fresh;

    for (const auto& info : devices)
    {
        // An entry that matches both name and identifier is carried over with any port it holds
        // open. With several matches, the last one in the old list wins.
        MidiDeviceListEntry::Ptr reused;

        for (auto* entry : list)
            if (entry->name == info.name && entry->identifier == info.identifier)
                reused = entry;

        fresh.add (reused != nullptr ? reused : MidiDeviceListEntry::Ptr (new MidiDeviceListEntry (info)));
    }

    // The open device keeps working when it moves in the list; when it is gone
    // its side counts as closed.
    const MidiDeviceListEntry::Ptr openEntry = list[openIndex.load()];
    // The open entry is found by pointer, not by name. For example, an open output at index 2 that
    // becomes index 0 after a device is added ahead of it gets openIndex 0.
    const int newIndex = openEntry != nullptr ? fresh.indexOf (openEntry) : -1;

    // The swap happens under outputLock, so a sender cannot read the outputs list mid-swap. The
    // input list is swapped under the same lock.
    const ScopedLock sl (outputLock);
    list.swapWith (fresh);

    // With openIndex at -1 the old list yields null, so neither the index nor the flag changes.
    if (openEntry != nullptr)
    {
        openIndex = newIndex;

        if (newIndex < 0)
            (isInput ? inputOpen : outputOpen) = false;
    }
}

void MIDI_PORTS_Control::closeDevice (bool isInput, int index)
{
    // A negative index, as when nothing was open, does nothing.
    if (index < 0)
        return;

    if (isInput)
    {
        if (auto* entry = inputs[index].get())
        {
            if (entry->input != nullptr)
                entry->input->stop();

            entry->input.reset();
        }

        inputOpen = false;
    }
    else
    {
        const ScopedLock sl (outputLock);

        if (auto* entry = outputs[index].get())
            entry->output.reset();

        outputOpen = false;
    }
}

void MIDI_PORTS_Control::refreshInputNames()
{
    inputNames.clear();

    for (const auto& info : backend.getAvailableInputs())
        inputNames.add (info.name);
}

void MIDI_PORTS_Control::refreshOutputNames()
{
    outputNames.clear();

    for (const auto& info : backend.getAvailableOutputs())
        outputNames.add (info.name);
}

bool MIDI_PORTS_Control::openInputAt (int index, MidiInputCallback* callback)
{
    // Only one input calls back at a time: one still open elsewhere in the list
    // would go on delivering messages from a port that is no longer chosen.
    if (const int previous = inputIndex.load(); previous >= 0 && previous != index)
        closeDevice (true, previous);

    // These are cleared before the open attempt, so a failed open leaves the input reported closed
    // with no index.
    inputIndex = -1;
    inputOpen = false;
    refreshInputNames();

    auto* entry = inputs[index].get();

    if (entry == nullptr)
        return false;

    // Stopping and releasing any existing handle first keeps a reopen of the same index from
    // holding the device twice.
    if (entry->input != nullptr)
        entry->input->stop();

    entry->input.reset();
    entry->input = backend.openInput (entry->identifier, callback);

    if (entry->input == nullptr)
        return false;

    inputOpen = true;
    entry->input->start();
    // The index is published only after the port has started.
    inputIndex = index;
    return true;
}

bool MIDI_PORTS_Control::openOutputAt (int index)
{
    // Names are refreshed outside the lock. Everything from here to the new port runs under
    // outputLock, so a sender waits rather than seeing a half-replaced port.
    refreshOutputNames();

    const ScopedLock sl (outputLock);
    outputIndex = -1;
    outputOpen = false;

    auto* entry = outputs[index].get();

    if (entry == nullptr)
        return false;

    entry->output.reset();
    entry->output = backend.openOutput (entry->identifier);

    if (entry->output == nullptr)
        return false;

    // The background thread delivers what sendBlockOfMessages queues; without it, queued messages
    // would not leave.
    entry->output->startBackgroundThread();
    outputOpen = true;
    outputIndex = index;
    return true;
}

//==============================================================================
MidiOutputPort* MIDI_PORTS_Control::openOutputPort() const
{
    // Callers hold outputLock. The result is null when the output is closed, and an out-of-range
    // index gives a null entry.
    if (! outputOpen.load())
        return nullptr;

    if (auto* entry = outputs[outputIndex.load()].get())
        return entry->output.get();

    return nullptr;
}

int MIDI_PORTS_Control::statusFor (int kind, int channel) noexcept
{
    // The kind's high nibble is OR'd with the channel's low nibble, after clamping the channel to
    // 1..16. Kind 0x90 on channel 10 gives 0x99; channel 0 gives 0x90.
    return kind | (jlimit (1, 16, channel) - 1);
}

MidiMessage MIDI_PORTS_Control::makeMessage (const uint8* bytes, int size)
{
    return MidiMessage (bytes, size);
}

void MIDI_PORTS_Control::sendBytes (std::initializer_list<int> bytes)
{
    // Holds the bytes of one channel message; each caller passes two or three.
    uint8 raw[3] = {};
    int size = 0;

    for (auto b : bytes)
        raw[size++] = (uint8) b;

    MidiBuffer buffer;
    // The event is placed at position 0, so sendBuffer's start time of now sends it at once
    // through the queue.
    buffer.addEvent (makeMessage (raw, size), 0);
    sendBuffer (buffer);
}

void MIDI_PORTS_Control::sendNoteOn (int channel, int note, int velocity)
{
    if (! outputOpen.load() || ! channelPasses (channel))
        return;

    const auto v = (uint8) velocity;
    // The velocity is taken as a byte, and one with its top bit set, such as 200, goes out as 127.
    // The other data bytes are masked to 7 bits.
    sendBytes ({ statusFor (0x90, channel), note & 0x7f, (v & 0x80) != 0 ? 127 : v });
}

void MIDI_PORTS_Control::sendNoteOff (int channel, int note)
{
    if (! outputOpen.load() || ! channelPasses (channel))
        return;

    sendBytes ({ statusFor (0x80, channel), note & 0x7f, 0 });
}

void MIDI_PORTS_Control::sendController (int channel, int controller, int value)
{
    if (! outputOpen.load() || ! channelPasses (channel))
        return;

    sendBytes ({ statusFor (0xb0, channel), controller & 0x7f, value & 0x7f });
}

void MIDI_PORTS_Control::sendProgramChange (int channel, int program)
{
    // Only the program is range-checked here. statusFor clamps the channel, so channel 0 or 20
    // still sends, on channel 1 or 16.
    if (! outputOpen.load() || (unsigned int) program > 127u)
        return;

    sendBytes ({ statusFor (0xc0, channel), program & 0x7f });
}

void MIDI_PORTS_Control::sendPitchBend (int channel, int value)
{
    if (! outputOpen.load() || ! channelPasses (channel))
        return;

    // The 14-bit value is split into its low and high 7 bits: 8192 gives 0x00, then 0x40.
    sendBytes ({ statusFor (0xe0, channel), value & 0x7f, (value / 128) & 0x7f });
}

void MIDI_PORTS_Control::sendPolyAftertouch (int channel, int note, int value)
{
    if (! outputOpen.load() || ! channelPasses (channel))
        return;

    sendBytes ({ statusFor (0xa0, channel), note & 0x7f, value & 0x7f });
}

void MIDI_PORTS_Control::sendChannelPressure (int channel, int value)
{
    if (! outputOpen.load() || ! channelPasses (channel))
        return;

    sendBytes ({ statusFor (0xd0, channel), value & 0x7f });
}

void MIDI_PORTS_Control::sendBuffer (const MidiBuffer& buffer)
{
    const ScopedLock sl (outputLock);

    if (auto* port = openOutputPort())
        port->sendBlockOfMessages (buffer, Time::getMillisecondCounter(), 1000.0);
}

void MIDI_PORTS_Control::sendSysex (const MemoryBlock& message)
{
    constexpr int pieceSize = 256;
    const int size = (int) message.getSize();
    const auto* bytes = static_cast<const uint8*> (message.getData());

    // An empty block sends nothing.
    if (size <= 0)
        return;

    const ScopedLock sl (outputLock);
    auto* port = openOutputPort();

    if (port == nullptr)
        return;

    // A message of up to 256 bytes travels as one queued event, like any other message.
    if (size <= pieceSize)
    {
        MidiBuffer buffer;
        buffer.addEvent (makeMessage (bytes, size), 0);
        port->sendBlockOfMessages (buffer, Time::getMillisecondCounter(), 1000.0);
        return;
    }

    // Long messages bypass the queue: pieces of 256 bytes sent at once while
    // the background thread is stopped.
    port->clearAllPendingMessages();
    port->stopBackgroundThread();

    // Anything still queued was dropped above. A 600-byte message, for example, goes out as pieces
    // of 256, 256 and 88 bytes, each sent immediately and in order, and the thread restarts after
    // the last piece.
    for (int start = 0; start < size; start += pieceSize)
        port->sendMessageNow (makeMessage (bytes + start, jmin (pieceSize, size - start)));

    port->startBackgroundThread();
}
