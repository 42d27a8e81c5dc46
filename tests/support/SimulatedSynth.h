#pragma once

#include "support/VirtualMidiBackend.h"
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support
{
    // A desktop synthesizer on the virtual MIDI devices, as far as the plug-in
    // relies on one. It hears what the plug-in sends on one output device (a
    // byte stream: SysEx may arrive in pieces) and answers on one input device,
    // from a thread of its own, as a real MIDI input thread would deliver it.
    //
    // What it does:
    // - holds three banks of 128 programs of its own, with distinct,
    //   deterministic content (patternByte), an edit buffer (its current sound)
    //   and a set of global values;
    // - answers the program, edit-buffer and global dump requests with
    //   ProgramDump (300 bytes), EditBufferDump (298 bytes) and GlobalDump;
    // - applies NRPN sequences on its channel: it keeps the last values of
    //   controllers 99, 98, 6 and 38 and applies on controller 38, so a lone
    //   controller 38 lands on the last selected parameter; program parameter
    //   numbers change the edit buffer, global numbers change a global value;
    // - controller 32 selects the bank of the next program change;
    // - keeps what it was played (notes, controllers, pitch bend, pressure);
    // - from its front panel: NRPN edits, renaming, notes, program selection
    //   and the two wheels, sent to the plug-in;
    // - stores a ProgramDump it is sent (300 bytes) into the bank and slot the
    //   dump names, and keeps the order of the dumps it stored;
    // - can stay silent, drop one answer, or pace everything it sends at the
    //   MIDI wire rate (31,250 baud, 10 bits a byte: 320 microseconds a byte);
    //   it can also take what it hears at that rate (a message is handled once
    //   its last byte is through the wire).
    //
    // Where the instrument's behaviour is not pinned down it is kept simple:
    // - the global dump carries 32 values (enough for every global the plug-in
    //   edits, the highest of which is value 21);
    // - a request for a bank above 2 or a program above 127, a bank select
    //   above 2, an NRPN number it does not know and any other SysEx are
    //   ignored without an answer;
    // - received NRPN numbers are mapped back to program parameters through its
    //   own copy of the numbers the plug-in sends for parameters 0-108, and
    //   through the number itself for 109-199; where a number is used twice
    //   (111-116), the parameter of 0-108 wins;
    // - a program change does not move the NRPN selection.
    class SimulatedSynth
    {
    public:
        SimulatedSynth (VirtualMidiBackend& backend, const juce::String& listensOnOutput,
                        const juce::String& answersOnInput);
        ~SimulatedSynth();

        static constexpr int numGlobals = 32;

        // The synthesizer's own bank contents.
        static juce::uint8 patternByte (int bank, int slot, int index);
        static juce::String patternName (int bank, int slot);
        static int globalPattern (int index);

        // Its NRPN number of a program parameter (0-199).
        static int nrpnNumberOf (int parameter);

        // The dumps it sends, built from any content (its own 7-bit packing).
        static std::vector<juce::uint8> programDump (int bank, int slot, const juce::uint8* record);
        static std::vector<juce::uint8> editBufferDump (const juce::uint8* record);
        static std::vector<juce::uint8> globalDump (const std::vector<int>& values);

        //==============================================================================
        // Its state (any thread).
        std::vector<juce::uint8> program (int bank, int slot) const;
        std::vector<juce::uint8> bankImage (int bank) const;
        std::vector<juce::uint8> editBuffer() const;
        int editByte (int index) const;
        int globalValue (int index) const;
        int currentBank() const;
        int currentProgram() const;
        int controllerValue (int controller) const;
        int pitchBend() const;
        int channelPressure() const;
        int polyPressure (int note) const;
        int lastNoteOn() const;          // -1 before any
        int lastVelocity() const;
        int notesOn() const;
        int notesOff() const;
        int channelMessages() const;     // every channel message on its channel
        int nrpnsApplied() const;

        struct Request
        {
            int type = 0, bank = 0, program = 0;
            bool operator== (const Request& other) const { return type == other.type && bank == other.bank && program == other.program; }
        };

        std::vector<Request> requests() const;
        int answersSent() const;

        // The bank and slot of every ProgramDump stored, in the order they came.
        struct StoredDump
        {
            int bank = 0, slot = 0;
            bool operator== (const StoredDump& other) const { return bank == other.bank && slot == other.slot; }
        };

        std::vector<StoredDump> storedDumps() const;

        //==============================================================================
        // Settings
        void setChannel (int channel);        // 1-16, the channel it listens and sends on
        void setSilent (bool silent);         // hears requests, answers none
        void dropAnswer (int n = 1);          // the n-th answer from now is not sent
        void setPaced (bool paced);           // real-time wire rate for what it sends
        void setListeningPaced (bool paced);  // real-time wire rate for what it hears

        //==============================================================================
        // Front panel: each changes its own state and sends the matching MIDI.
        void frontPanelEdit (int parameter, int value);
        void frontPanelGlobalEdit (int nrpnNumber, int value);
        void frontPanelRename (const juce::String& name);
        void selectProgram (int bank, int program);
        void playNote (int note, int velocity);
        void releaseNote (int note);
        void movePitchWheel (int value);
        void moveModWheel (int value);

        // Sends any message as it is (after whatever is queued).
        void sendRaw (const juce::MidiMessage& message);

        // Waits until everything heard is handled and everything queued is sent.
        bool waitUntilIdle (int timeoutMilliseconds = 20000) const;

    private:
        void receiveWire (const juce::uint8* bytes, int size);
        void run();
        void parse (juce::uint8 byte);
        void handleChannelMessage (int status, int data1, int data2);
        void handleController (int controller, int value);
        void handleSysex (const std::vector<juce::uint8>& message);
        void applyNrpn();
        void answer (std::vector<juce::uint8> bytes);
        void queueOut (std::vector<juce::uint8> bytes);
        void queueController (int controller, int value);
        void queueNrpn (int number, int value);
        static void pack (const juce::uint8* record, std::vector<juce::uint8>& out);
        static void unpack (const juce::uint8* packed, juce::uint8* record);

        VirtualMidiBackend& backend;
        const juce::String outputId, inputId;

        // State (stateMutex)
        mutable std::mutex stateMutex;
        std::vector<juce::uint8> banks;   // 3 x 128 x 256
        std::array<juce::uint8, 256> edit {};
        std::array<int, numGlobals> globals {};
        std::array<int, 128> controllers {};
        std::array<int, 128> polyAftertouch {};
        int bankSelect = 0, bank = 0, programNumber = 0;
        int bend = 8192, pressure = 0, lastNote = -1, lastVel = 0, noteOnCount = 0, noteOffCount = 0;
        int channelMessageCount = 0, nrpnCount = 0;
        int nrpnNumberMsb = 0, nrpnNumberLsb = 0, nrpnValueMsb = 0, nrpnValueLsb = 0;
        int channel = 1;
        std::vector<Request> heard;
        bool silent = false;
        int dropCountdown = 0;
        bool paced = false, listeningPaced = false;
        int sentCount = 0;
        std::vector<StoredDump> stored;

        // Parser (synth thread only)
        int runningStatus = 0;
        std::vector<juce::uint8> data, sysex;
        bool inSysex = false;

        // Work (queueMutex)
        mutable std::mutex queueMutex;
        mutable std::condition_variable queueChanged;
        std::vector<juce::uint8> inbox;
        std::deque<std::vector<juce::uint8>> outbox;
        bool working = false, quitting = false;
        std::thread thread;
    };
}
