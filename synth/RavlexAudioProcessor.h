#pragma once

#include "synth/MidiCntrState.h"
#include "synth/AutomationSender.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

// The object the host creates. Audio passes through; the block's MIDI is
// replaced by the host MIDI queue; the host sees 128 programs, the host preset
// bank, whose current record is the edit buffer, and the parameters its
// routing offers (HostRouting, chosen from the client wrapper): in the VST3
// module 443 (the edit buffer's 184 program parameters, program number,
// controllers, poly aftertouch, pitch bend and channel pressure), in the VST2
// module the 184 program parameters alone.
class RavlexAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeListener,
                             public juce::Timer,
                             public juce::ChangeBroadcaster,
                             public juce::VSTCallbackHandler,
                             public juce::VST3ClientExtensions
{
public:
    // backend: where the MIDI ports come from; null means the system's MIDI service.
    explicit RavlexAudioProcessor (std::unique_ptr<MidiBackend> backend = nullptr);
    ~RavlexAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& dest) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& dest) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // The index-based parameter interface the host sees.
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float value) override;

    // What a host is told of each parameter besides its value: as default the
    // value it has in a fresh instance, and, where it has a range, range + 1
    // discrete steps (a range of 1 is a switch).
    float getParameterDefaultValue (int index) override;
    int getParameterNumSteps (int index) override;
    bool isParameterDiscrete (int index) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    // JUCE's VST2 wrapper hands over the host's callback here.
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32, juce::pointer_sized_int, void*, float) override;
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;

    // JUCE's VST3 wrapper hands over the host's context here: the routing
    // learns the host's name.
    void setIHostApplication (Steinberg::FUnknown* host) override;

    //==============================================================================
    // The editing entry of every page (message thread).
    void setProgramParameter (int index, int value, bool endGestureNow, bool sendToSynth);
    void setControllerValue (int index, int value);
    void beginGesture (int index);
    void endGesture (int index);
    bool isGestureOpen (int index) const;

    // Tells the host of an edit-buffer replacement the way its routing does
    // (message thread, after every replacement); returns how many values were
    // sent.
    int reportEditBufferToHost();

    // The two ways of telling it: the values of the program parameters that
    // differ from what the host was last told, without gestures, and the
    // current program when it changed; or, for a host that re-reads every value
    // when it refreshes its display, only noting that it holds them all.
    int sendChangedValuesToHost (bool programChanged);
    void markHostInSync() noexcept;

    // Host parameters offered (the routing's choice).
    int numHostParameters() const noexcept;

    // Host state chunks
    static juce::String bankStateHeader();
    static juce::String programStateHeader();
    static void appendStringBytes (juce::MemoryBlock& block, const juce::String& text);
    void writeBankState (juce::MemoryBlock& dest);
    void loadBankState (const juce::uint8* data, int offset);
    static void makeProgramState (const ByteArray& program, juce::MemoryBlock& out);
    bool loadBankStateFile (const juce::String& path);
    bool loadProgramStateFile (const juce::String& path);
    bool saveBankStateFile (const juce::String& path);
    bool saveProgramStateFile (const juce::String& path);

    static constexpr int bankStateSize = 33050;
    static constexpr int programStateSize = 285;

    //==============================================================================
    MidiCntrState& getState() noexcept              { return state; }
    Bank_Program& getHostPresetBank() noexcept      { return *hostPresetBank; }
    int getHostValue (int index) const noexcept;
    static int hostRange (int index, const MidiCntrState& state) noexcept;
    static int startImageValue (int index) noexcept;   // a fresh instance's value image
    AutomationSender& getAutomationSender() noexcept { return automation; }

    std::atomic<int> editorWidth { 1148 };
    std::atomic<int> editorHeight { 700 };
    std::atomic<float> guiScale { 1.0f };
    std::atomic<bool> useLoadedData { false };

private:
    void reportToHost (int index, int value, bool queueGesture);

    // A value in a host parameter's own units as the host takes it, 0..1.
    float hostValueOf (int index, int value) const noexcept;
    int offeredRange (int index) const noexcept;
    void setHostDefaults (const Bank_Program::Record& freshProgram) noexcept;
    void restoreBankState (const void* data, int sizeInBytes, bool hostKnowsValues);
    void queueGestureEnd (int index);
    juce::String programText() const;

    std::unique_ptr<Bank_Program> hostPresetBank;   // deleted after the link state
    MidiCntrState state;
    AutomationSender automation { state };

    std::array<std::atomic<int>, HostParam::imageSize> valueImage {};
    std::array<juce::uint8, HostParam::imageSize> gestureFlags {};

    // Each host parameter's value in a fresh instance, normalised; set once
    // while the processor is built.
    std::array<float, HostParam::count> hostDefaults {};

    juce::Array<juce::int16> gestureQueue;
    int reportingIndex = -1;   // message thread: the host parameter being reported
    juce::uint32 gestureDeadline = 0;
    static constexpr int gestureHoldMs = 200, gestureTickMs = 10;

    // What the host was last told of each program parameter (edit-buffer
    // bytes), and of the current program (message thread).
    std::array<std::atomic<int>, HostParam::numProgramParams> hostKnownValues {};
    int reportedProgram = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavlexAudioProcessor)
};
