/*
 * Stands in for a MIDI synthesizer on the virtual wire, both for the plug-in that talks to it and
 * for the tests that inspect it. The constructor fills three banks with pattern content, starts
 * the worker thread and then subscribes to the output device. receiveWire only appends raw bytes
 * to the inbox. run drains the inbox through parse, which rebuilds SysEx and running-status
 * channel messages and hands them to handlers that change the state or queue an answer. Outgoing
 * messages from answers and front-panel calls wait in the outbox, which run sends one at a time,
 * paced if asked. stateMutex guards the synth's state and queueMutex guards the inbox and outbox;
 * queueMutex may be taken while stateMutex is held, never the reverse.
 */
#include "support/SimulatedSynth.h"
#include <chrono>

using namespace juce;

namespace testing_support
{
    namespace
    {
        // The NRPN numbers of program parameters 0-108 on the instrument.
        constexpr int parameterNumbers[109] =
        {
              0,   1,   2,   3,   4, 114,   5,   6,   7,   8,     //   0-9
              9, 115,  10,  11,  12,  93,  96,  13,  14, 116,     //  10-19
             15,  16,  17,  18,  19,  20,  21,  22,  23,  24,     //  20-29
             25,  26,  27,  30,  31,  32,  33,  34,  35,  36,     //  30-39
             29,  37,  38,  39,  40,  41,  42,  43,  44,  45,     //  40-49
             46,  47,  48,  49,  50,  51,  52,  53,  54,  55,     //  50-59
             56,  57,  58,  59,  60,  61,  62,  63,  64,  98,     //  60-69
             65,  66,  67,  68,  69,  70,  71,  72,  73,  74,     //  70-79
             75,  76,  81,  82,  83,  84,  85,  86,  87,  88,     //  80-89
             89,  90, 111, 112, 113,  91,  92,  97, 100,  94,     //  90-99
            101,  77,  78,  79,  80, 105, 106, 107, 108            // 100-108
        };

        // Pairs a received NRPN number with the index in the globals array that it changes.
        struct GlobalNumber { int nrpn, index; };

        constexpr GlobalNumber globalNumbers[] =
        {
            { 384, 0 }, { 385, 1 }, { 386, 2 }, { 388, 3 }, { 390, 4 }, { 391, 5 },
            { 392, 21 }, { 394, 6 }, { 395, 7 }, { 396, 14 }, { 405, 8 }, { 406, 9 }
        };

        // Received number -> program parameter, or -1.
        int parameterForNumber (int number)
        {
            // The table is searched before the fallback below, so a number that is listed wins
            // over its own value: 114 gives parameter 5, not 114.
            for (int p = 0; p < 109; ++p)
                if (parameterNumbers[p] == number)
                    return p;

            // Numbers 109-199 missing from the table map to themselves, so the name characters
            // 184-199 land on edit[184..199]. Unlisted numbers below 109 (28, for one) and
            // anything from 200 up give -1 and are ignored.
            return number >= 109 && number < 200 ? number : -1;
        }

        // Returns -1 for a number not in globalNumbers, such as 387, so applyNrpn ignores it.
        int globalForNumber (int number)
        {
            for (const auto& g : globalNumbers)
                if (g.nrpn == number)
                    return g.index;

            return -1;
        }

        // At 31,250 baud with 10 bits per byte, each byte takes 320 microseconds, so a 300-byte
        // ProgramDump takes 96 ms.
        constexpr double secondsPerByte = 10.0 / 31250.0;
    }

    //==============================================================================
    SimulatedSynth::SimulatedSynth (VirtualMidiBackend& b, const String& listensOnOutput, const String& answersOnInput)
        : backend (b), outputId (listensOnOutput), inputId (answersOnInput)
    {
        // 3 x 128 x 256 = 98,304 bytes, addressed as (bank * 128 + slot) * 256 + index; bank 1,
        // slot 2 starts at 33,280.
        banks.resize ((size_t) 3 * 128 * 256);

        for (int bk = 0; bk < 3; ++bk)
            for (int slot = 0; slot < 128; ++slot)
                for (int i = 0; i < 256; ++i)
                    banks[(size_t) ((bk * 128 + slot) * 256 + i)] = patternByte (bk, slot, i);

        // The edit buffer starts as bank 0, slot 0, which matches the zero defaults of bank and
        // programNumber.
        std::copy (banks.begin(), banks.begin() + 256, edit.begin());

        for (int i = 0; i < numGlobals; ++i)
            globals[(size_t) i] = globalPattern (i);

        // All state is filled before the thread and the wire callback exist, so neither can see
        // half-built banks.
        thread = std::thread ([this] { run(); });
        backend.connectWire (outputId, [this] (const uint8* bytes, int size) { receiveWire (bytes, size); });
    }

    SimulatedSynth::~SimulatedSynth()
    {
        // Disconnecting first means no later callback can push into the inbox while the thread is
        // stopping or after the members are gone.
        backend.connectWire (outputId, nullptr);

        {
            const std::lock_guard<std::mutex> sl (queueMutex);
            // quitting is set under queueMutex, so run's wait predicate cannot check it and then
            // sleep past the notify.
            quitting = true;
        }

        queueChanged.notify_all();
        thread.join();
    }

    //==============================================================================
    uint8 SimulatedSynth::patternByte (int bk, int slot, int index)
    {
        // Bytes 184-199 hold the 16-character name. "Sim " + bank letter + 3 digits + " Pattern"
        // is exactly 16 characters, such as "Sim A005 Pattern" for bank 0, slot 4.
        if (index >= 184 && index < 200)
            return (uint8) patternName (bk, slot)[index - 184];

        // Spread over all 8 bits, so the packing of bit 7 is exercised too.
        return (uint8) ((index * 37 + slot * 11 + bk * 73 + ((index ^ slot) & 7) * 29) & 0xff);
    }

    String SimulatedSynth::patternName (int bk, int slot)
    {
        return String ("Sim ") + String::charToString ((juce_wchar) ('A' + bk))
               + String (slot + 1).paddedLeft ('0', 3) + " Pattern";
    }

    int SimulatedSynth::globalPattern (int index)
    {
        // Index 0 gives 5 and index 21 gives 278 & 0xff = 22.
        return (index * 13 + 5) & 0xff;
    }

    // The reverse of parameterForNumber for 0-108. Any other parameter is sent under its own
    // number, so 184 goes out as 184.
    int SimulatedSynth::nrpnNumberOf (int parameter)
    {
        if (parameter >= 0 && parameter < 109)
            return parameterNumbers[parameter];

        return parameter;
    }

    //==============================================================================
    std::vector<uint8> SimulatedSynth::program (int bk, int slot) const
    {
        // bk must be 0-2 and slot 0-127; the offset is not range-checked.
        const std::lock_guard<std::mutex> sl (stateMutex);
        const auto start = banks.begin() + (bk * 128 + slot) * 256;
        return std::vector<uint8> (start, start + 256);
    }

    std::vector<uint8> SimulatedSynth::bankImage (int bk) const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        const auto start = banks.begin() + bk * 128 * 256;
        return std::vector<uint8> (start, start + 128 * 256);
    }

    std::vector<uint8> SimulatedSynth::editBuffer() const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        return std::vector<uint8> (edit.begin(), edit.end());
    }

    // index must be 0-255.
    int SimulatedSynth::editByte (int index) const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        return edit[(size_t) index];
    }

    int SimulatedSynth::globalValue (int index) const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        return globals[(size_t) index];
    }

// Each generated getter takes stateMutex for one read, so a test thread gets a consistent value
// while the synth thread writes.
#define SIMULATED_SYNTH_GETTER(name, member) \
    int SimulatedSynth::name() const { const std::lock_guard<std::mutex> sl (stateMutex); return member; }

    SIMULATED_SYNTH_GETTER (currentBank, bank)
    SIMULATED_SYNTH_GETTER (currentProgram, programNumber)
    SIMULATED_SYNTH_GETTER (pitchBend, bend)
    SIMULATED_SYNTH_GETTER (channelPressure, pressure)
    SIMULATED_SYNTH_GETTER (lastNoteOn, lastNote)
    SIMULATED_SYNTH_GETTER (lastVelocity, lastVel)
    SIMULATED_SYNTH_GETTER (notesOn, noteOnCount)
    SIMULATED_SYNTH_GETTER (notesOff, noteOffCount)
    SIMULATED_SYNTH_GETTER (channelMessages, channelMessageCount)
    SIMULATED_SYNTH_GETTER (nrpnsApplied, nrpnCount)
    SIMULATED_SYNTH_GETTER (answersSent, sentCount)

#undef SIMULATED_SYNTH_GETTER

    int SimulatedSynth::controllerValue (int controller) const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // The mask keeps any int inside the 128 slots; 130 reads controller 2.
        return controllers[(size_t) (controller & 0x7f)];
    }

    int SimulatedSynth::polyPressure (int note) const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        return polyAftertouch[(size_t) (note & 0x7f)];
    }

    std::vector<SimulatedSynth::Request> SimulatedSynth::requests() const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        return heard;
    }

    std::vector<SimulatedSynth::StoredDump> SimulatedSynth::storedDumps() const
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        return stored;
    }

    //==============================================================================
    void SimulatedSynth::setChannel (int newChannel)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // The channel is clamped, so 0 becomes 1 and 17 becomes 16; outgoing status bytes use
        // channel - 1.
        channel = jlimit (1, 16, newChannel);
    }

    void SimulatedSynth::setSilent (bool shouldBeSilent)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        silent = shouldBeSilent;
    }

    void SimulatedSynth::dropAnswer (int n)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // With n = 3, the next two answers are sent and the third is dropped (see handleSysex);
        // after that the countdown stays 0 and every answer is sent. n <= 0 acts as 1. A silent
        // synth does not count down.
        dropCountdown = jmax (1, n);
    }

    void SimulatedSynth::setPaced (bool shouldBePaced)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        paced = shouldBePaced;
    }

    void SimulatedSynth::setListeningPaced (bool shouldBePaced)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        listeningPaced = shouldBePaced;
    }

    //==============================================================================
    void SimulatedSynth::frontPanelEdit (int parameter, int value)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // parameter must be 0-255. The edit buffer keeps only the low 8 bits, while the NRPN
        // carries the full value.
        edit[(size_t) parameter] = (uint8) value;
        queueNrpn (nrpnNumberOf (parameter), value);
    }

    void SimulatedSynth::frontPanelGlobalEdit (int nrpnNumber, int value)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);

        // An unknown number changes no global but is still sent.
        if (const int g = globalForNumber (nrpnNumber); g >= 0)
            globals[(size_t) g] = value;

        queueNrpn (nrpnNumber, value);
    }

    void SimulatedSynth::frontPanelRename (const String& name)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // The name is cut or space-padded to 16 characters, so "Bass" becomes "Bass" plus 12
        // spaces. Each character goes out as its own NRPN 184-199.
        const auto fitted = name.substring (0, 16).paddedRight (' ', 16);

        for (int i = 0; i < 16; ++i)
        {
            edit[(size_t) (184 + i)] = (uint8) fitted[i];
            queueNrpn (184 + i, (int) fitted[i]);
        }
    }

    void SimulatedSynth::selectProgram (int bk, int slot)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // Out-of-range values assert in debug builds and are clamped otherwise.
        jassert (bk >= 0 && bk <= 2 && slot >= 0 && slot <= 127);
        bk = jlimit (0, 2, bk);
        slot = jlimit (0, 127, slot);
        // bankSelect is set too, so a later program change without controller 32 keeps this bank,
        // just as a received controller 32 would.
        bank = bankSelect = bk;
        programNumber = slot;
        std::copy_n (banks.begin() + (bk * 128 + slot) * 256, 256, edit.begin());
        // Controller 32 goes before the program change because a receiver latches the bank first,
        // as handleController and handleChannelMessage do here.
        queueController (32, bk);
        queueOut ({ (uint8) (0xc0 | (channel - 1)), (uint8) slot });
    }

    void SimulatedSynth::playNote (int note, int velocity)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        queueOut ({ (uint8) (0x90 | (channel - 1)), (uint8) note, (uint8) velocity });
    }

    void SimulatedSynth::releaseNote (int note)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        queueOut ({ (uint8) (0x80 | (channel - 1)), (uint8) note, 0 });
    }

    void SimulatedSynth::movePitchWheel (int value)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        // The 14-bit value is split into LSB then MSB: 8192 sends 0 and 64. The receiving side
        // rebuilds it as data1 + 128 * data2.
        queueOut ({ (uint8) (0xe0 | (channel - 1)), (uint8) (value & 0x7f), (uint8) ((value >> 7) & 0x7f) });
    }

    void SimulatedSynth::moveModWheel (int value)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);
        queueController (1, value);
    }

    void SimulatedSynth::sendRaw (const MidiMessage& message)
    {
        // No stateMutex is needed because nothing of the state is read. The message joins the
        // outbox behind anything already queued.
        queueOut (bytesOf (message));
    }

    // Callers hold stateMutex because channel is read here.
    void SimulatedSynth::queueController (int controller, int value)
    {
        queueOut ({ (uint8) (0xb0 | (channel - 1)), (uint8) (controller & 0x7f), (uint8) (value & 0x7f) });
    }

    // Number 184 with value 65 sends 99:1, 98:56, 6:0, 38:65. Controller 38 must come last because
    // the receiver applies the NRPN on it.
    void SimulatedSynth::queueNrpn (int number, int value)
    {
        queueController (99, number >> 7);
        queueController (98, number & 0x7f);
        queueController (6, value >> 7);
        queueController (38, value & 0x7f);
    }

    // The push happens under queueMutex and the notify after release; the notify wakes run and any
    // waitUntilIdle.
    void SimulatedSynth::queueOut (std::vector<uint8> bytes)
    {
        {
            const std::lock_guard<std::mutex> sl (queueMutex);
            outbox.push_back (std::move (bytes));
        }

        queueChanged.notify_all();
    }

    bool SimulatedSynth::waitUntilIdle (int timeoutMilliseconds) const
    {
        std::unique_lock<std::mutex> sl (queueMutex);
        // working counts a popped message that is not yet delivered as busy, so this cannot return
        // between the pop and the send. It returns false on timeout.
        return queueChanged.wait_for (sl, std::chrono::milliseconds (timeoutMilliseconds),
                                      [this] { return inbox.empty() && outbox.empty() && ! working; });
    }

    //==============================================================================
    void SimulatedSynth::receiveWire (const uint8* bytes, int size)
    {
        {
            const std::lock_guard<std::mutex> sl (queueMutex);
            // Pieces are appended as one byte stream; the parser keeps its state across pieces, so
            // SysEx split over calls is rebuilt.
            inbox.insert (inbox.end(), bytes, bytes + size);
        }

        queueChanged.notify_all();
    }

    void SimulatedSynth::run()
    {
        using clock = std::chrono::steady_clock;
        // Each direction remembers when its wire is next free. Taking the max with now keeps idle
        // time from being saved up: two 300-byte dumps queued together finish 96 ms and 192 ms
        // after the first starts.
        auto wireFreeAt = clock::now();
        auto inWireFreeAt = clock::now();

        const auto wireTimeOf = [] (size_t bytes)
        {
            return std::chrono::duration_cast<clock::duration> (std::chrono::duration<double> (secondsPerByte * (double) bytes));
        };

        for (;;)
        {
            std::vector<uint8> heardBytes;
            std::vector<uint8> toSend;
            bool haveToSend = false;

            {
                std::unique_lock<std::mutex> sl (queueMutex);
                // Clearing working and notifying before sleeping lets waitUntilIdle see the idle
                // state.
                working = false;
                queueChanged.notify_all();
                queueChanged.wait (sl, [this] { return quitting || ! inbox.empty() || ! outbox.empty(); });

                if (quitting)
                    return;

                working = true;
                // Everything heard so far is taken in one swap. The outbox is touched only when
                // nothing was heard, so input always goes ahead of the next message sent, and only
                // one message is sent per round.
                heardBytes.swap (inbox);

                if (heardBytes.empty())
                {
                    // The outbox cannot be empty here: the wait ended, quitting is false and the
                    // inbox was empty.
                    toSend = std::move (outbox.front());
                    outbox.pop_front();
                    haveToSend = true;
                }
            }

            if (! heardBytes.empty())
            {
                bool isListeningPaced = false;

                {
                    // The flag is read under stateMutex alone. queueMutex is not held while
                    // sleeping, so receiveWire and queueOut never block on the pacing.
                    const std::lock_guard<std::mutex> sl (stateMutex);
                    isListeningPaced = listeningPaced;
                }

                if (isListeningPaced)
                {
                    // What was heard has arrived once its last byte is through the wire.
                    inWireFreeAt = std::max (inWireFreeAt, clock::now()) + wireTimeOf (heardBytes.size());
                    std::this_thread::sleep_until (inWireFreeAt);
                }
            }

            // Everything heard is handled before the next message goes out.
            for (auto byte : heardBytes)
                parse (byte);

            // Looping back clears working at the top before waiting again.
            if (! haveToSend)
                continue;

            bool isPaced = false;

            {
                const std::lock_guard<std::mutex> sl (stateMutex);
                isPaced = paced;
            }

            if (isPaced)
            {
                // The message has arrived once its last byte is through the wire.
                wireFreeAt = std::max (wireFreeAt, clock::now()) + wireTimeOf (toSend.size());
                std::this_thread::sleep_until (wireFreeAt);
            }

            // Delivery happens outside both locks.
            backend.deliver (inputId, MidiMessage (toSend.data(), (int) toSend.size()));
        }
    }

    //==============================================================================
    void SimulatedSynth::parse (uint8 byte)
    {
        // Real-time bytes are skipped without ending a SysEx message or clearing the running
        // status.
        if (byte >= 0xf8)
            return;   // real-time bytes may stand anywhere and mean nothing here

        if (byte == 0xf0)
        {
            inSysex = true;
            sysex.assign (1, byte);
            // Data bytes after a SysEx message, with no new status byte, are dropped.
            runningStatus = 0;
            return;
        }

        if (byte == 0xf7)
        {
            // A stray F7 with no open SysEx is ignored.
            if (inSysex)
            {
                sysex.push_back (byte);
                inSysex = false;
                handleSysex (sysex);
            }

            sysex.clear();
            return;
        }

        if (byte >= 0x80)
        {
            // Any other status ends an unfinished SysEx message, which is dropped.
            inSysex = false;
            sysex.clear();
            // System common statuses F1-F6 clear the running status, so their data bytes are
            // ignored below.
            runningStatus = byte < 0xf0 ? byte : 0;
            data.clear();
            return;
        }

        if (inSysex)
        {
            sysex.push_back (byte);
            return;
        }

        // Data bytes with no running status are dropped.
        if (runningStatus == 0)
            return;

        data.push_back (byte);
        const int kind = runningStatus & 0xf0;
        // Program change and channel pressure take one data byte, the others two. The status
        // stays, so 90 3C 40 3E 40 gives two note-ons.
        const size_t needed = (kind == 0xc0 || kind == 0xd0) ? 1 : 2;

        if (data.size() == needed)
        {
            handleChannelMessage (runningStatus, data[0], needed > 1 ? data[1] : 0);
            data.clear();
        }
    }

    void SimulatedSynth::handleChannelMessage (int status, int data1, int data2)
    {
        const std::lock_guard<std::mutex> sl (stateMutex);

        // Messages on other channels are ignored and not counted. On channel 1 the low nibble must
        // be 0.
        if ((status & 0x0f) != channel - 1)
            return;

        ++channelMessageCount;

        switch (status & 0xf0)
        {
            case 0x90:
                // A note-on with velocity 0 counts as a note-off and leaves lastNote and lastVel
                // unchanged.
                if (data2 > 0) { lastNote = data1; lastVel = data2; ++noteOnCount; }
                else           { ++noteOffCount; }
                break;

            case 0x80: ++noteOffCount; break;
            // Parsed data bytes are below 0x80, so the index stays in range.
            case 0xa0: polyAftertouch[(size_t) data1] = data2; break;
            case 0xd0: pressure = data1; break;
            case 0xe0: bend = data1 + 128 * data2; break;
            case 0xb0: handleController (data1, data2); break;

            case 0xc0:
                // The bank comes from the last accepted controller 32; values above 2 never reach
                // bankSelect.
                bank = bankSelect;
                programNumber = data1;
                // The edit buffer is replaced by the stored program; the NRPN selection is left as
                // it was.
                std::copy_n (banks.begin() + (bank * 128 + programNumber) * 256, 256, edit.begin());
                break;

            default: break;
        }
    }

    void SimulatedSynth::handleController (int controller, int value)
    {
        // Every controller value is stored, including the NRPN ones.
        controllers[(size_t) controller] = value;

        switch (controller)
        {
            case 32: if (value <= 2) bankSelect = value; break;
            case 99: nrpnNumberMsb = value; break;
            case 98: nrpnNumberLsb = value; break;
            case 6:  nrpnValueMsb = value; break;
            // Only controller 38 applies, so a lone 38 reuses the last number and value MSB.
            case 38: nrpnValueLsb = value; applyNrpn(); break;
            default: break;
        }
    }

    void SimulatedSynth::applyNrpn()
    {
        // 99:1 and 98:56 give number 184; 6:0 and 38:65 give value 65.
        const int number = nrpnNumberMsb * 128 + nrpnNumberLsb;
        const int value = nrpnValueMsb * 128 + nrpnValueLsb;

        // Program parameters are tried first; global numbers from 384 up always fail
        // parameterForNumber.
        if (const int p = parameterForNumber (number); p >= 0)
        {
            // edit keeps the low 8 bits of value, as globals do explicitly with 0xff.
            edit[(size_t) p] = (uint8) value;
            ++nrpnCount;
        }
        else if (const int g = globalForNumber (number); g >= 0)
        {
            globals[(size_t) g] = value & 0xff;
            ++nrpnCount;
        }
    }

    void SimulatedSynth::handleSysex (const std::vector<uint8>& message)
    {
        // The shortest accepted frame is F0 01 25, a command byte and F7; anything else is
        // ignored.
        if (message.size() < 5 || message[1] != 0x01 || message[2] != 0x25)
            return;

        std::vector<uint8> reply;

        {
            const std::lock_guard<std::mutex> sl (stateMutex);

            // Requests are recorded even when the bank is above 2 and so go unanswered. Parsed
            // SysEx data bytes are below 0x80, so message[5] is always 0-127.
            if (message[3] == 0x05 && message.size() == 7)
            {
                heard.push_back ({ 5, message[4], message[5] });

                if (message[4] <= 2)
                    reply = programDump (message[4], message[5], banks.data() + (message[4] * 128 + message[5]) * 256);
            }
            else if (message[3] == 0x06 && message.size() == 5)
            {
                heard.push_back ({ 6, 0, 0 });
                reply = editBufferDump (edit.data());
            }
            else if (message[3] == 0x0e && message.size() == 5)
            {
                heard.push_back ({ 14, 0, 0 });
                reply = globalDump (std::vector<int> (globals.begin(), globals.end()));
            }
            else if (message[3] == 0x02 && message.size() == 300)
            {
                // A program for one of its banks: stored there, nothing answered.
                if (message[4] <= 2 && message[5] <= 127)
                {
                    // The dump is written to the named bank slot only; the edit buffer is
                    // unchanged.
                    unpack (message.data() + 6, banks.data() + (message[4] * 128 + message[5]) * 256);
                    stored.push_back ({ message[4], message[5] });
                }

                // Storing is never answered, so sentCount and dropCountdown are untouched.
                return;
            }

            // A silent synth still records the request in heard.
            if (reply.empty() || silent)
                return;

            if (dropCountdown > 0 && --dropCountdown == 0)
                return;

            // sentCount counts only answers actually queued.
            ++sentCount;
        }

        // The answer is queued after stateMutex is released.
        queueOut (std::move (reply));
    }

    //==============================================================================
    void SimulatedSynth::pack (const uint8* record, std::vector<uint8>& out)
    {
        // Each group of up to 7 bytes is preceded by a flag byte whose bit n holds bit 7 of byte
        // n. A byte 0xC6 in position 2 sets flag bit 2 and is sent as 0x46.
        for (int start = 0; start < 256; start += 7)
        {
            const int count = jmin (7, 256 - start);
            uint8 flags = 0;

            for (int n = 0; n < count; ++n)
                if ((record[start + n] & 0x80) != 0)
                    flags = (uint8) (flags | (1 << n));

            out.push_back (flags);

            for (int n = 0; n < count; ++n)
                out.push_back ((uint8) (record[start + n] & 0x7f));
        }
    }

    void SimulatedSynth::unpack (const uint8* packed, uint8* record)
    {
        // Reads exactly 293 packed bytes; the 300-byte size check in handleSysex guarantees them.
        for (int start = 0, in = 0; start < 256; start += 7)
        {
            const int count = jmin (7, 256 - start);
            const uint8 flags = packed[in++];

            for (int n = 0; n < count; ++n)
                record[start + n] = (uint8) (packed[in++] | (((flags >> n) & 1) << 7));
        }
    }

    std::vector<uint8> SimulatedSynth::programDump (int bk, int slot, const uint8* record)
    {
        std::vector<uint8> dump { 0xf0, 0x01, 0x25, 0x02, (uint8) bk, (uint8) slot };
        pack (record, dump);
        dump.push_back (0xf7);
        return dump;
    }

    std::vector<uint8> SimulatedSynth::editBufferDump (const uint8* record)
    {
        std::vector<uint8> dump { 0xf0, 0x01, 0x25, 0x03 };
        pack (record, dump);
        dump.push_back (0xf7);
        return dump;
    }

    std::vector<uint8> SimulatedSynth::globalDump (const std::vector<int>& values)
    {
        std::vector<uint8> dump { 0xf0, 0x01, 0x25, 0x0f };

        for (auto value : values)
        {
            // Each value goes out as two 4-bit halves, low first: 22 gives 6, then 1. With 32
            // values the dump is 4 + 64 + 1 = 69 bytes.
            dump.push_back ((uint8) (value & 0x0f));
            dump.push_back ((uint8) ((value >> 4) & 0x0f));
        }

        dump.push_back (0xf7);
        return dump;
    }
}
