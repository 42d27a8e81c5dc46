#pragma once

#include "synth/SynthTypes.h"
#include "synth/Bank_Program.h"
#include "synth/MIDI_PORTS_Control.h"
#include "synth/MidiCntrStateListener.h"
#include "synth/stateListener.h"
#include "synth/ParDes.h"
#include "editor/QelResor.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <functional>

class MenuRunner;
class FileChooserRunner;
class HostRouting;

// The non-visual heart of the plug-in: the link to the synthesizer and
// everything more than one page needs. It owns the synthesizer banks, the MIDI
// ports, the parameter tables, the settings and the global values, and points
// to the host preset bank, whose current record is the edit buffer.
//
// Work begun on the MIDI input thread or a host thread reaches the message
// thread through two queues: messages for the editor (drained with
// takeMessages) and parameter changes for the processor (drained with
// takeChanges). One lock guards the queues, the listener lists, the host MIDI
// queue and the settings. A second, reentrant lock (portLock) guards the port
// objects and the NRPN send cache, so that no sender uses a port being replaced
// and no two edits interleave their controllers.
class MidiCntrState : public juce::MidiInputCallback,
                      public juce::ChangeBroadcaster
{
public:
    // backend: where the MIDI ports come from; null means the system's MIDI service.
    explicit MidiCntrState (std::unique_ptr<MidiBackend> backend = nullptr);
    ~MidiCntrState() override;

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* data,
                                    int numBytesSoFar, double timestamp) override;

    //==============================================================================
    // Life
    void initialise();
    void shutdown();
    void setPluginBank (Bank_Program* bank);
    Bank_Program* getPluginBank() const noexcept           { return pluginBank.load(); }
    Bank_Program* getSynthBank (int bank) const noexcept;

    // How the plug-in meets its host (VST3 behaviour until the processor
    // hands over another routing, which it does before the host preset bank).
    HostRouting& getHostRouting() const noexcept             { return *hostRouting; }
    void setHostRouting (std::unique_ptr<HostRouting> routing);

    //==============================================================================
    // Hand-over to the message thread. Posting editBufferReplaced (anything
    // that replaced the edit buffer or changed several of its parameters at
    // once) or hostProgramSelected also tells the processor, whether or not an
    // editor is there, so that it reports the new values to the host.
    void postMessage (int code, int a, int b, int c);
    void postCommand (int command);
    void addChange (int index, int value);
    juce::Array<juce::uint64> takeMessages();
    juce::Array<juce::uint32> takeChanges();
    bool takeEditBufferReplaced() noexcept;   // true once after each such post
    void addListener (MidiCntrStateListener* listener);
    void removeListener (MidiCntrStateListener* listener);
    void addStateListener (stateListener* listener);
    void removeStateListener (stateListener* listener);

    //==============================================================================
    // Edit buffer and banks
    int getEditBufferByte (int index) const;
    void setEditBufferByte (int index, int value);
    void chooseEditBufferByte (int index, const std::function<int (int)>& choose);   // see Bank_Program::chooseCurrentByte

    // Posts parameterChanged with the byte as the edit buffer holds it when
    // the message is queued: every writer stores a byte before it posts it, so
    // the editor never gets an older byte after a newer one from here.
    void postEditBufferByte (int index);
    void loadPluginProgram();
    void storeProgram (bool toSynthBank, int bank, int slot, const ByteArray& data);
    void setGlobalParameter (int index, int value);
    int readPluginProgramIndex();    // a negative index is replaced by 0 and stored

    //==============================================================================
    // HostMidiQueue
    void recordIncoming (const juce::MidiMessage& message);
    void recordNoteOn (int channel, int note, float velocity);
    void recordNoteOff (int channel, int note);
    void processNextMidiBuffer (juce::MidiBuffer& hostMidi, int startSample, int numSamples);
    void resetNoteStates();

    // Events the editor makes for the host (the VST2 module's routing):
    // channels 1-16; controllers and programs 0-127.
    void queueHostController (int channel, int controller, int value);
    void queueHostProgramChange (int channel, int program);
    // A pitch wheel event (14-bit value) for the host, then pitch bend to the synthesizer.
    void sendPitchWheel (int channel, int value);

    //==============================================================================
    // Parameter tables
    void buildParameterTables();
    void buildDisplayTypes();
    void buildMaxValues();
    void buildNrpnMap();
    int parameterForNrpn (int number) const;
    static int globalIndexForNrpn (int number);

    //==============================================================================
    // Ports
    void openDevice (bool isInput, int index);
    void selectInputPort (int choice);
    void selectOutputPort (int choice);
    int findInputDevice (const juce::String& name);
    int findOutputDevice (const juce::String& name);
    void openInputByChoice (int choice);
    void openOutputByChoice (int choice);
    void closeInputPort();
    void recreatePortControl();
    MIDI_PORTS_Control* getPortControl() const noexcept    { return portControl.get(); }
    void setMidiChannel (int channel);

    //==============================================================================
    // Messages to the synthesizer
    void sendNrpn (int number, int value);
    void sendGlobalNrpn (int number, int value);
    void setParameterAndSend (int index, int value);
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    void sendController (int hostIndex, int value);

    // The host's data entry (controller 38 = valueLsb) on the NRPN number it
    // selected, with the value's upper half (controller 6; -1 when the host
    // set none): the selection and the upper half go first where the
    // synthesizer does not hold them from the messages sent last.
    void sendDataEntry (int number, int valueMsb, int valueLsb);
    // keep, when given, chooses each byte the edit buffer takes from the program
    // (index, the program's byte), as the byte is stored: see Bank_Program::setCurrentChoosing.
    void selectBankProgram (int bank, int program, bool sendMidi, bool updateHost,
                            const std::function<int (int, int)>& keep = {});
    void sendBankAndProgram (int channel, int bank, int program, bool sendMidi, bool updateHost);
    void sendPitchBendController (int channel, int value);
    void sendModWheelController (int channel, int value);
    void sendChannelController (int channel, int controller, int value);   // to the synthesizer only
    void requestSysex (int type, int bank, int program);
    void checkConnection();
    static juce::MemoryBlock sysexHeader();
    void resetNrpnCache();
    void resetNrpnReceive();   // the last received controllers 99 and 98 become 255

    //==============================================================================
    // Messages from the synthesizer
    void dispatchSysex (const juce::uint8* message, int size);
    void receiveProgramDump (const juce::uint8* message, int size);
    void receiveGlobalDump (const juce::uint8* message, int size);
    void receiveIdentityReply (const juce::uint8* message, int size);
    void startBankReceive (int mode, int firstBank);

    // Ends or cancels a transfer. The answer to a program request still
    // outstanding at a cancel, when it arrives within cancelledAnswerMs, is
    // stored into its bank slot only: it never replaces the edit buffer.
    void endTransfer();
    static constexpr juce::uint32 cancelledAnswerMs = 2000;

    //==============================================================================
    // Settings and data files
    bool loadOrSaveSettings (int mode);        // false when a file could not be written
    void setDefaultSettings();
    static juce::String joinSettingsText (const juce::StringArray& values);
    static juce::StringArray splitSettingsText (const juce::String& text);
    // The integer value of a stored text; 0 when its digits would not fit an int.
    static int settingIntValue (const juce::String& text);
    static juce::String loadTextFile (const juce::File& file);
    static bool saveTextFile (const juce::File& file, const juce::String& text);
    static juce::MemoryBlock readFile (const juce::File& file);
    juce::MemoryBlock makeBankDataImage() const;
    bool saveBankDataFile();
    juce::MemoryBlock loadBankDataFile();
    bool loadOrSavePortSettings (int mode);    // false when the file could not be written
    void loadPortSettings();
    bool savePortSettings();
    juce::String getSetting (int slot) const;
    void setSetting (int slot, const juce::String& value);
    juce::StringArray copySettings() const;

    //==============================================================================
    // Seams for menus and file dialogs: null means JUCE's own asynchronous ones.
    void setMenuRunner (MenuRunner* runner) noexcept;
    MenuRunner* getMenuRunner() const noexcept                  { return menuRunner; }
    void setFileChooserRunner (FileChooserRunner* runner) noexcept { fileChooserRunner = runner; }
    FileChooserRunner* getFileChooserRunner() const noexcept    { return fileChooserRunner; }

    // The clock of the HostMidiQueue stamps (JUCE's millisecond counter); tests replace it.
    using MillisecondClock = juce::uint32 (*)();
    void setMillisecondClock (MillisecondClock clock) noexcept  { millisecondClock = clock; }

    //==============================================================================
    ParDes parDes;
    std::unique_ptr<QelResor> images;

    std::array<std::unique_ptr<Bank_Program>, ProgramLayout::numSynthBanks> synthBanks;

    std::array<juce::int16, ProgramLayout::numParameters> maxValues {};
    std::array<juce::int16, ProgramLayout::numParameters> displayTypes {};
    std::array<juce::int16, ProgramLayout::numParameters> nrpnNumbers {};
    std::array<juce::uint8, 256> nrpnToParam {};

    juce::StringArray portSettings;
    std::atomic<bool> settingsReset { false };
    std::atomic<int> midiChannel { 1 };
    std::array<std::atomic<juce::uint8>, 100> globals {};

    std::atomic<int> currentBank { 0 };
    std::atomic<int> currentProgram { 0 };
    std::atomic<int> pluginProgramIndex { -1 };
    std::atomic<bool> transferActive { false };
    std::atomic<bool> receivingBanks { false };
    std::atomic<int> transferMode { TransferMode::none };
    std::atomic<bool> synthOnline { false };
    std::atomic<bool> scanning { false };
    std::atomic<int> scanInputIndex { 0 };
    std::atomic<int> scanOutputIndex { 0 };
    std::atomic<int> keyOctave { 2 };
    std::atomic<int> keyVelocity { 100 };
    std::atomic<bool> editorOpen { false };
    std::atomic<bool> editorShownOnce { false };

    // The one lock of the queues, the listener lists, the HostMidiQueue and the settings.
    juce::CriticalSection lock;

private:
    void applyNrpn();
    int findDevice (bool isInput, const juce::String& name) const;
    void storeChosenPortName (bool isInput, int choice);
    void reopenSavedPorts();
    void sysexStep (const juce::MidiMessage& message);
    void storeDumpInEditBuffer (const juce::uint8* record);
    void insertIntoHostQueue (const juce::MidiMessage& message);
    bool hasAnyListener() const noexcept;

    std::unique_ptr<MidiBackend> backend;
    std::unique_ptr<HostRouting> hostRouting;
    std::unique_ptr<MIDI_PORTS_Control> portControl;
    juce::CriticalSection portLock;

    std::atomic<Bank_Program*> pluginBank { nullptr };
    std::atomic<bool> editBufferReplacedPending { false };

    // Bank receive: the program requested and not yet answered, and after a
    // cancel the one still awaited with the time of the cancel (bank * 128 +
    // program; -1 for none).
    bool isAnswerToCancelledRequest (int bank, int program);
    std::atomic<int> awaitedDump { -1 }, cancelledDump { -1 };
    std::atomic<juce::uint32> cancelTime { 0 };
    std::atomic<bool> acceptingInput { true };
    std::atomic<int> callbacksInFlight { 0 };

    juce::StringArray settings;
    juce::CriticalSection settingsFileLock;   // serialises writers of the settings file

    // NRPN send cache (under portLock)
    int cachedNrpnNumber = -1, cachedNrpnMsb = 0, cachedNrpnLsb = 0;
    int cachedNrpnChannel = 0;   // channel the cached sequence went out on

    // The synthesizer's NRPN selection (controllers 99 and 98) and data entry
    // MSB (6) as the messages sent last set them on a channel; -1 where
    // unknown (under portLock).
    struct SentSelection
    {
        int channel = 0, numberMsb = -1, numberLsb = -1, valueMsb = -1;
    };

    SentSelection sentSelection;
    void noteControllerSent (int channel, int number, int value);   // under portLock
    void addController (juce::MidiBuffer& buffer, int channel, int number, int value);   // and notes it
    void forgetSentSelection()                                          { sentSelection = {}; }

    // NRPN receive bytes: last values of controllers 99, 98, 6 and 38 (MIDI input thread)
    std::atomic<int> nrpnNumberMsb { 0 }, nrpnNumberLsb { 0 }, nrpnValueMsb { 0 }, nrpnValueLsb { 0 };

    juce::MemoryBlock sysexBuffer;

    juce::Array<juce::uint32> changeQueue;
    juce::Array<juce::uint64> messageQueue;
    juce::MidiBuffer recordedEvents;
    juce::uint32 recordedBase = 0;   // millisecond stamp of position 0 in recordedEvents
    juce::Array<MidiCntrStateListener*> stateListeners;
    juce::Array<stateListener*> commandListeners;

    MenuRunner* menuRunner = nullptr;
    FileChooserRunner* fileChooserRunner = nullptr;
    MillisecondClock millisecondClock = &juce::Time::getMillisecondCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
