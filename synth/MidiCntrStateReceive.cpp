/*
 * Handles what arrives from the synthesizer on the MIDI input thread. Most channel messages go to
 * the host routing and are posted to the editor. Controllers 99, 98, 6 and 38 build an NRPN, which
 * applyNrpn turns into an edit-buffer byte, a host parameter change or a global value. SysEx
 * pieces gather in sysexBuffer until a message from F0 to F7 is complete, and then dispatchSysex
 * hands program and global dumps on. During a bank receive, each stored dump requests the next
 * one. endTransfer and isAnswerToCancelledRequest keep an answer that arrives late after a cancel
 * out of the edit buffer.
 */
#include "synth/MidiCntrState.h"
#include "synth/DSI_Program.h"
#include "synth/HostRouting.h"

using namespace juce;

namespace
{
    // Longest SysEx message kept while waiting for its F7; anything longer is
    // not one of the synthesizer's and is dropped.
    constexpr size_t maxPendingSysex = 65536;

    // Counts a MIDI callback in flight, so shut-down can wait for it to leave.
    struct CallbackScope
    {
        // Counts up here and down in the destructor, so every return from the callback, early ones
        // too, leaves the count right.
        explicit CallbackScope (std::atomic<int>& c) : counter (c) { ++counter; }
        ~CallbackScope() { --counter; }
        std::atomic<int>& counter;
    };
}

void MidiCntrState::handleIncomingMidiMessage (MidiInput*, const MidiMessage& message)
{
    // Counted before any check, so even a callback that returns at once is waited for.
    const CallbackScope scope (callbacksInFlight);

    // Input is dropped while acceptingInput is off or before a host preset bank is set.
    if (! acceptingInput.load() || pluginBank.load() == nullptr)
        return;

    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    if (size <= 0)
        return;

    const int status = raw[0];

    // Data bytes with no status, and system messages such as SysEx, go to the SysEx assembler.
    if (status < 0x80 || status >= 0xf0)
    {
        sysexStep (message);
        return;
    }

    const int channel = (status & 0x0f) + 1;
    // Data bytes are masked to seven bits, and missing ones read as 0.
    const int data1 = size > 1 ? (raw[1] & 0x7f) : 0;
    const int data2 = size > 2 ? (raw[2] & 0x7f) : 0;
    auto& host = *hostRouting;

    switch (status & 0xf0)
    {
        case 0x90:
            host.handleIncomingForHost (message);

            // A note-on with velocity 0 is posted as a note-off.
            if (data2 > 0)
                postMessage (MidiStateCode::noteOn, channel, data1, data2);
            else
                postMessage (MidiStateCode::noteOff, channel, data1, 0);
            break;

        case 0x80:
            host.handleIncomingForHost (message);
            postMessage (MidiStateCode::noteOff, channel, data1, 0);
            break;

        case 0xe0:
            host.handleIncomingForHost (message);
            // The 14-bit value is MSB * 128 + LSB: the centre bytes 0x00, 0x40 give 8192.
            postMessage (MidiStateCode::pitchBend, channel, 0, data2 * 128 + data1);
            break;

        case 0xa0:
        case 0xd0:
            host.handleIncomingForHost (message);

            if (host.feedsSysexStep (message))
                sysexStep (message);
            break;

        case 0xc0:
        {
            // The number applies to the current bank. The edit buffer takes that program's stored
            // bytes, and nothing is posted when the bank has no object.
            currentProgram = data1;
            host.handleIncomingForHost (message);

            // A program selected on the synthesizer: its values are no longer
            // the ones the send cache remembers.
            resetNrpnCache();

            if (auto* bank = getSynthBank (currentBank.load()))
            {
                if (auto* plugin = pluginBank.load())
                    plugin->setCurrentBytes (bank->copyProgram (data1).data(), ProgramLayout::recordSize);

                postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
            }
            break;
        }

        case 0xb0:
            switch (data1)
            {
                // Bank select MSB is ignored.
                case 0:  break;
                case 1:
                    host.handleIncomingForHost (message);
                    postMessage (MidiStateCode::modWheel, channel, 1, data2);
                    break;
                // Controllers 6, 98 and 99 are only remembered. The NRPN is applied when 38
                // arrives, so the value LSB must come last.
                case 6:  nrpnValueMsb = data2;  break;
                case 32: host.receiveBankSelect (data2, message); break;
                case 38:
                    nrpnValueLsb = data2;
                    applyNrpn();

                    if (host.feedsSysexStep (message))
                        sysexStep (message);
                    break;
                case 98: nrpnNumberLsb = data2; break;
                case 99: nrpnNumberMsb = data2; break;
                default:
                    if (host.feedsSysexStep (message))
                        sysexStep (message);
                    break;
            }
            break;

        default:
            sysexStep (message);
            break;
    }
}

void MidiCntrState::handlePartialSysexMessage (MidiInput*, const uint8*, int, double) {}

void MidiCntrState::applyNrpn()
{
    // Both halves are seven-bit: 99 = 1 and 98 = 44 give number 172, and 6 = 1 with 38 = 3 gives
    // value 131.
    const int number = nrpnNumberMsb * 128 + nrpnNumberLsb;
    const int value = nrpnValueMsb * 128 + nrpnValueLsb;

    // The synthesizer's values changed behind the send cache.
    resetNrpnCache();

    if (number < 200)
    {
        const int index = nrpnToParam[(size_t) number];

        // Name characters edited on the synthesizer change the edit buffer's
        // name only; they must not reach the host parameters of the same number.
        if (index >= ProgramLayout::nameStart && index < ProgramLayout::numParameters)
        {
            setEditBufferByte (index, value);
            // Only the value's low eight bits are posted.
            postMessage (MidiStateCode::parameterChanged, 0, index, value & 0xff);
        }
        else
        {
            addChange (index, value);
        }
    }
    else if (number < 380)
    {
        // Numbers 200 to 379 use the same map offset by 200, and the result is shifted back, so
        // number 205 gives nrpnToParam[5] + 200.
        addChange (nrpnToParam[(size_t) (number - 200)] + 200, value);
    }
    else if (const int g = globalIndexForNrpn (number); g >= 0)
    {
        // Stored as a byte, so values above 255 keep only their low eight bits; a negative global
        // index skips the number.
        globals[(size_t) g] = (uint8) value;
        postMessage (MidiStateCode::globalChanged, 0, 0, g);
    }
}

void MidiCntrState::sysexStep (const MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    if (size > 0 && raw[0] == 0xf0)
    {
        // An F0 starts a new message and discards any unfinished one.
        sysexBuffer.replaceAll (raw, (size_t) size);
    }
    else
    {
        // A continuation with no F0 before it is ignored.
        if (size <= 0 || sysexBuffer.isEmpty())
            return;

        sysexBuffer.append (raw, (size_t) size);
    }

    if (sysexBuffer.getSize() > maxPendingSysex)
    {
        sysexBuffer.reset();
        return;
    }

    const auto* bytes = static_cast<const uint8*> (sysexBuffer.getData());
    const int length = (int) sysexBuffer.getSize();

    if (length >= 2 && bytes[0] == 0xf0 && bytes[length - 1] == 0xf7)
    {
        // The message is copied and the buffer cleared before dispatch, so the next piece starts
        // from empty whatever the handlers do.
        const MemoryBlock complete (sysexBuffer);
        sysexBuffer.reset();
        dispatchSysex (static_cast<const uint8*> (complete.getData()), (int) complete.getSize());
    }
}

void MidiCntrState::dispatchSysex (const uint8* message, int size)
{
    if (message == nullptr)
        return;

    // A non-real-time universal message with sub-ID 0x06 goes to receiveIdentityReply before the
    // size check below.
    if (size >= 4 && message[1] == 0x7e && message[3] == 0x06)
    {
        receiveIdentityReply (message, size);
        return;
    }

    if (size < 3 || message[2] != 0x25)
        return;

    // Commands 0x02 and 0x03 are program dumps and 0x0F is a global dump; any other command is
    // ignored.
    const int command = size > 3 ? message[3] : 0;

    if (command == 0x02 || command == 0x03)
        receiveProgramDump (message, size);
    else if (command == 0x0f)
        receiveGlobalDump (message, size);
}

void MidiCntrState::storeDumpInEditBuffer (const uint8* record)
{
    if (auto* plugin = pluginBank.load())
        plugin->setCurrentBytes (record, ProgramLayout::recordSize);
}

void MidiCntrState::receiveProgramDump (const uint8* message, int size)
{
    uint8 record[ProgramLayout::recordSize];

    // Only the size tells the two dumps apart. An edit-buffer dump's record starts at byte 4. A
    // program dump carries bank and program in bytes 4 and 5 and starts its record at byte 6. Any
    // other size is ignored.
    if (size == ProgramLayout::editBufferDumpSize)
    {
        DSI_Program::unpackRecord (message + 4, record);
        resetNrpnCache();
        storeDumpInEditBuffer (record);
        postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
        return;
    }

    if (size != ProgramLayout::programDumpSize)
        return;

    const int bankNumber = message[4];
    const int program = message[5];
    auto* bank = getSynthBank (bankNumber);

    // A dump that names no bank A-C or no program 0-127 changes nothing.
    if (bank == nullptr || ! Bank_Program::isValidSlot (program))
        return;

    DSI_Program::unpackRecord (message + 6, record);
    resetNrpnCache();

    // Outside a bank receive, a dump is either a late answer to a cancelled request, stored in its
    // slot only, or a program sent from the synthesizer, which becomes current and replaces the
    // edit buffer.
    if (! receivingBanks.load())
    {
        if (isAnswerToCancelledRequest (bankNumber, program))
        {
            bank->setProgramBytes (program, record, ProgramLayout::recordSize);
            postMessage (MidiStateCode::bankChanged, 0, 0, 0);
            return;
        }

        currentBank = bankNumber;
        currentProgram = program;
        bank->setProgramBytes (program, record, ProgramLayout::recordSize);
        postMessage (MidiStateCode::bankChanged, 0, 0, 0);
        storeDumpInEditBuffer (record);
        postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
        return;
    }

    bank->setProgramBytes (program, record, ProgramLayout::recordSize);

    // The request is answered; one answered while a cancel was under way is
    // no longer awaited either.
    const int answered = bankNumber * 128 + program;
    int expected = answered;
    // Each marker is cleared only if it still names this program, so a marker for any other
    // program is kept.
    awaitedDump.compare_exchange_strong (expected, -1);
    expected = answered;
    cancelledDump.compare_exchange_strong (expected, -1);

    // After a cancel, the program is stored but no further request goes out.
    if (! transferActive.load())
        return;

    postMessage (MidiStateCode::transferProgress, 0, bankNumber, program);

    // Requests the next slot in the same bank. After the last slot, receiveAllBanks continues with
    // the next bank's slot 0, and any other mode, or the last bank, ends the transfer.
    if (program < ProgramLayout::numSlots - 1)
    {
        requestSysex (SysexRequest::programDump, bankNumber, program + 1);
    }
    else if (transferMode.load() != TransferMode::receiveAllBanks || bankNumber == ProgramLayout::numSynthBanks - 1)
    {
        // The receive is over whether or not an editor is there to hear it.
        endTransfer();
        postMessage (MidiStateCode::bankChanged, 0, 0, 0);
        postMessage (MidiStateCode::transferFinished, 0, 0, 0);
    }
    else
    {
        requestSysex (SysexRequest::programDump, bankNumber + 1, 0);
    }
}

void MidiCntrState::receiveGlobalDump (const uint8* message, int size)
{
    // Each global comes from two bytes, low nibble first: 0x05 then 0x03 gives 0x35. The loop
    // stops before the final byte and after 100 globals.
    for (int i = 0; 4 + 2 * i < size - 1 && i < (int) globals.size(); ++i)
        globals[(size_t) i] = (uint8) (message[4 + 2 * i] + 16 * message[5 + 2 * i]);

    synthOnline = true;

    // During a port scan, the port indices in use when this answer came are saved in settings 1
    // and 2 and written to the file.
    if (scanning.load())
    {
        setSetting (1, String (scanInputIndex.load()));
        setSetting (2, String (scanOutputIndex.load()));
        loadOrSaveSettings (1);
    }

    postMessage (MidiStateCode::synthOnline, 0, 0, 0);
}

void MidiCntrState::receiveIdentityReply (const uint8*, int) {}

void MidiCntrState::startBankReceive (int mode, int firstBank)
{
    // Set before the request, so its answer is taken as part of the receive.
    transferMode = mode;
    receivingBanks = true;
    transferActive = true;
    requestSysex (SysexRequest::programDump, firstBank, 0);
}

void MidiCntrState::endTransfer()
{
    // No further request from here on; the one outstanding is remembered.
    transferActive = false;

    // Takes the outstanding request atomically; with none outstanding, no cancel time is recorded.
    if (const int awaited = awaitedDump.exchange (-1); awaited >= 0)
    {
        cancelTime = millisecondClock();
        cancelledDump = awaited;
    }

    receivingBanks = false;
    transferMode = TransferMode::none;
}

bool MidiCntrState::isAnswerToCancelledRequest (int bank, int program)
{
    int awaited = bank * 128 + program;

    if (cancelledDump.load() != awaited)
        return false;

    // Unsigned subtraction keeps the test right across the counter's wrap. After a cancel at 1000
    // ms, a dump at 2500 is in time (1500), and one at 3500 is not.
    const bool inTime = millisecondClock() - cancelTime.load() <= cancelledAnswerMs;

    // One answer only: a later dump of the same program is an ordinary one.
    return cancelledDump.compare_exchange_strong (awaited, -1) && inTime;
}
