#include "synth/RavlexAudioProcessor.h"
#include "synth/FileMan.h"
#include "synth/DSI_Program.h"
#include "synth/Vst3HostRouting.h"
#include "synth/Vst3HostName.h"
#include "vst2/Vst2HostRouting.h"
#include "editor/RavlexAudioProcessorEditor.h"

using namespace juce;

// The index-based parameter interface of AudioProcessor is what this plug-in
// offers its hosts; JUCE 7 marks it deprecated.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    const char* const bankHeader    = "MophoPluginBank";
    const char* const programHeader = "MophoPluginSettings";
    const char* const chunkVersion  = "Version100";
    constexpr int bankHeaderSize    = 25;
    constexpr int programHeaderSize = 29;

    int nearestInt (double v) { return (int) std::nearbyint (v); }

    // Width of the main display's user area, -1 when no display is known. The
    // desktop belongs to the message thread, and a host may construct the
    // plug-in on a thread of its own (JUCE's Linux wrappers run their own
    // message thread beside the host's): there the message thread is held
    // still while the desktop is asked.
    int mainDisplayWidth()
    {
        const auto ask = []
        {
            const auto* display = Desktop::getInstance().getDisplays().getPrimaryDisplay();
            return display != nullptr ? display->userArea.getWidth() : -1;
        };

        auto* messageManager = MessageManager::getInstanceWithoutCreating();

        if (messageManager == nullptr || messageManager->isThisTheMessageThread())
            return ask();

        const MessageManagerLock lock;
        return ask();
    }

    // The one place where the client wrapper that creates the processor
    // decides how it meets its host: the VST2 wrapper gets the VST2 routing,
    // every other wrapper the VST3 one.
    std::unique_ptr<HostRouting> makeHostRouting (AudioProcessor::WrapperType wrapper, MidiCntrState& state)
    {
        if (wrapper == AudioProcessor::wrapperType_VST)
            return std::make_unique<Vst2HostRouting> (state);

        return std::make_unique<Vst3HostRouting> (state, wrapper == AudioProcessor::wrapperType_VST3);
    }
}

RavlexAudioProcessor::RavlexAudioProcessor (std::unique_ptr<MidiBackend> backend)
    : AudioProcessor (BusesProperties().withInput ("Input", AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", AudioChannelSet::stereo(), true)),
      state (std::move (backend))
{
    for (int i = 0; i < HostParam::imageSize; ++i)
        valueImage[(size_t) i] = startImageValue (i);

    state.setHostRouting (makeHostRouting (wrapperType, state));
    state.addChangeListener (this);

    if (const int width = mainDisplayWidth(); width >= 0 && width <= 1147)
    {
        editorWidth = 975;
        editorHeight = 595;
    }

    setLatencySamples (0);

    // The host preset bank is filled before it is handed over, so incoming MIDI
    // never meets a half-made bank.
    hostPresetBank = std::make_unique<Bank_Program> ("Program Bank");
    hostPresetBank->initialise();
    setHostDefaults (hostPresetBank->copyCurrent());
    state.setPluginBank (hostPresetBank.get());
    markHostInSync();

    automation.startSending();
}

RavlexAudioProcessor::~RavlexAudioProcessor()
{
    automation.stopSending();
    stopTimer();

    for (int i = 0; i < HostParam::count; ++i)
        endGesture (i);

    state.removeChangeListener (this);
    state.setPluginBank (nullptr);
    state.shutdown();
}

//==============================================================================
const String RavlexAudioProcessor::getName() const      { return "Vantorel VST"; }
double RavlexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool RavlexAudioProcessor::acceptsMidi() const          { return true; }
bool RavlexAudioProcessor::producesMidi() const         { return true; }
bool RavlexAudioProcessor::hasEditor() const            { return true; }
int RavlexAudioProcessor::getNumPrograms()              { return ProgramLayout::numSlots; }
int RavlexAudioProcessor::getNumParameters()            { return numHostParameters(); }

int RavlexAudioProcessor::numHostParameters() const noexcept
{
    return state.getHostRouting().numHostParameters();
}

AudioProcessorEditor* RavlexAudioProcessor::createEditor()
{
    return new RavlexAudioProcessorEditor (*this);
}

bool RavlexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1
        && layouts.getMainInputChannelSet() == AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == AudioChannelSet::stereo();
}

const String RavlexAudioProcessor::getInputChannelName (int channelIndex) const  { return String (channelIndex + 1); }
const String RavlexAudioProcessor::getOutputChannelName (int channelIndex) const { return String (channelIndex + 1); }
bool RavlexAudioProcessor::isInputChannelStereoPair (int) const  { return true; }
bool RavlexAudioProcessor::isOutputChannelStereoPair (int) const { return true; }

//==============================================================================
void RavlexAudioProcessor::prepareToPlay (double, int)
{
    setLatencySamples (0);
    state.resetNoteStates();
}

void RavlexAudioProcessor::releaseResources()
{
    state.resetNoteStates();
}

void RavlexAudioProcessor::processBlock (AudioBuffer<float>& buffer, MidiBuffer& midi)
{
    state.processNextMidiBuffer (midi, 0, buffer.getNumSamples());

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
int RavlexAudioProcessor::getCurrentProgram()
{
    return state.readPluginProgramIndex();
}

void RavlexAudioProcessor::setCurrentProgram (int index)
{
    if (! Bank_Program::isValidSlot (index))
        return;

    // Selecting the program that is already current keeps its unsaved edits:
    // hosts select it again after restoring a project (the edit buffer came
    // back with the bank chunk), and JUCE's VST3 wrapper never passes such a
    // selection on at all.
    if (index != state.readPluginProgramIndex())
    {
        state.pluginProgramIndex = index;
        state.loadPluginProgram();
    }

    state.postMessage (MidiStateCode::hostProgramSelected, 0, 0, 0);
}

const String RavlexAudioProcessor::getProgramName (int index)
{
    return hostPresetBank->getProgramName (index);
}

void RavlexAudioProcessor::changeProgramName (int index, const String& newName)
{
    if (! Bank_Program::isValidSlot (index))
        return;

    hostPresetBank->setProgramName (index, newName);

    if (index == state.readPluginProgramIndex())
    {
        // Renaming the current program keeps its unsaved edits.
        hostPresetBank->setCurrentName (newName);
        state.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
        return;
    }

    state.pluginProgramIndex = index;
    state.loadPluginProgram();
}

//==============================================================================
int RavlexAudioProcessor::hostRange (int index, const MidiCntrState& s) noexcept
{
    if (index >= 0 && index < HostParam::numProgramParams)
        return s.maxValues[(size_t) index];

    if (index == HostParam::bank)
        return 2;

    if (index == HostParam::pitchBend)
        return 16363;

    if (index >= HostParam::program && index < HostParam::count)
        return 127;

    return 0;
}

int RavlexAudioProcessor::startImageValue (int index) noexcept
{
    return index == HostParam::volume ? 100 : 0;
}

int RavlexAudioProcessor::getHostValue (int index) const noexcept
{
    return isPositiveAndBelow (index, HostParam::imageSize) ? valueImage[(size_t) index].load() : 0;
}

int RavlexAudioProcessor::offeredRange (int index) const noexcept
{
    return index >= 0 && index < numHostParameters() ? hostRange (index, state) : 0;
}

void RavlexAudioProcessor::setHostDefaults (const Bank_Program::Record& freshProgram) noexcept
{
    // Hosts start their own copy of each value at its default (JUCE's VST3
    // wrapper starts its controller there) and reset a parameter to it, so the
    // default is what a fresh instance holds: the default program's bytes and
    // the value image's start values, scaled as getParameter scales them. The
    // edit buffer may change from the moment the bank is handed over, so this
    // is taken from the freshly filled bank, once.
    for (int i = 0; i < HostParam::count; ++i)
    {
        const int value = i < HostParam::numProgramParams ? (int) freshProgram[(size_t) i] : startImageValue (i);
        hostDefaults[(size_t) i] = offeredRange (i) > 0 ? hostValueOf (i, value) : 0.0f;
    }
}

float RavlexAudioProcessor::getParameterDefaultValue (int index)
{
    return isPositiveAndBelow (index, HostParam::count) ? hostDefaults[(size_t) index] : 0.0f;
}

// Every parameter takes whole values 0..range. A parameter without a range
// (none has one today) reads 0 whatever the host sets: it is left as JUCE's
// default, a continuous parameter, rather than declared with a single step.
int RavlexAudioProcessor::getParameterNumSteps (int index)
{
    const int range = offeredRange (index);
    return range > 0 ? range + 1 : AudioProcessor::getDefaultNumParameterSteps();
}

bool RavlexAudioProcessor::isParameterDiscrete (int index) const
{
    return offeredRange (index) > 0;
}

float RavlexAudioProcessor::getParameter (int index)
{
    if (offeredRange (index) <= 0)
        return 0.0f;

    return hostValueOf (index, index < HostParam::numProgramParams ? state.getEditBufferByte (index) : getHostValue (index));
}

const String RavlexAudioProcessor::getParameterName (int index)
{
    if (index >= 0 && index < HostParam::numProgramParams)
    {
        auto name = ParDes::parameterShortName (index);

        // VST3 wants a title for every parameter: the rows without a host
        // name (the knob assignments and the reserved bytes) use their long name.
        if (name.isEmpty() && state.getHostRouting().titlesEveryParameter())
            name = ParDes::parameterLongName (index).trim();

        return name;
    }

    if (index >= numHostParameters())
        return {};

    switch (index)
    {
        case HostParam::program:         return "PROGRAM";
        case HostParam::modWheel:        return "MOD WHEEL";
        case HostParam::volume:          return "VOLUME";
        case HostParam::bank:            return "BANK";
        case HostParam::pitchBend:       return "PITCHBEND";
        case HostParam::channelPressure: return "CHANNELPRESS";
        default: break;
    }

    if (index >= HostParam::firstController && index < HostParam::firstAftertouch)
        return "CC# " + String (index - HostParam::firstController);

    if (index >= HostParam::firstAftertouch && index < HostParam::pitchBend)
        return "AT# " + String (index - HostParam::firstAftertouch);

    return {};
}

String RavlexAudioProcessor::programText() const
{
    const int bank = getHostValue (HostParam::bank);
    const int program = getHostValue (HostParam::program);
    auto text = String::charToString ((juce_wchar) (65 + bank)) + ":" + String (program + 1).paddedLeft ('0', 3) + " ";

    // Only banks A, B and C exist; a larger bank value shows no name.
    if (auto* synthBank = state.getSynthBank (bank))
        text += synthBank->getProgramName (program);

    return text;
}

const String RavlexAudioProcessor::getParameterText (int index)
{
    if (index >= 0 && index < HostParam::numProgramParams)
        return ParDes::valueText (state.displayTypes[(size_t) index], state.getEditBufferByte (index));

    if (index >= numHostParameters())
        return {};

    if (index == HostParam::program)
        return programText();

    if (index == HostParam::bank)
        return String::charToString ((juce_wchar) (65 + getHostValue (index)));

    if (index > HostParam::program && index < HostParam::count)
        return String (getHostValue (index));

    return {};
}

void RavlexAudioProcessor::setParameter (int index, float value)
{
    if (index < 0 || index >= numHostParameters())
        return;

    const bool onMessageThread = MessageManager::existsAndIsCurrentThread();

    // The host calling back while we report a value to it changes nothing.
    if (onMessageThread && index == reportingIndex)
        return;

    const int range = hostRange (index, state);
    const int v = nearestInt ((double) range * (double) jlimit (0.0f, 1.0f, value));

    // The message thread sends at once, unless automation from another
    // thread is still on its way: then it goes out after it.
    const bool sendNow = onMessageThread && automation.isIdle();

    if (index < HostParam::numProgramParams)
    {
        // The host holds this value now, whether or not it changes the byte.
        hostKnownValues[(size_t) index] = v;

        // A value equal to the byte is no change only when nothing on its way
        // (this parameter's own older value, a program change) can still
        // move it away from that byte.
        if (! automation.byteMayChange (index) && v == state.getEditBufferByte (index))
            return;

        // Pushed, the value is stored in the edit buffer by the sender.
        if (! sendNow)
        {
            automation.push (index, v);
            return;
        }

        state.setEditBufferByte (index, v);
        state.sendNrpn (state.nrpnNumbers[(size_t) index], v);
        state.postMessage (MidiStateCode::parameterChanged, 0, index, v);
        return;
    }

    if (v == valueImage[(size_t) index].load())
        return;

    valueImage[(size_t) index] = v;

    if (! sendNow)
        automation.push (index, v);
    else
        state.sendController (index, v);
}

//==============================================================================
void RavlexAudioProcessor::beginGesture (int index)
{
    if (! isPositiveAndBelow (index, HostParam::imageSize) || gestureFlags[(size_t) index] != 0)
        return;

    gestureFlags[(size_t) index] = 1;

    if (index < numHostParameters())
        beginParameterChangeGesture (index);
}

void RavlexAudioProcessor::endGesture (int index)
{
    if (! isPositiveAndBelow (index, HostParam::imageSize) || gestureFlags[(size_t) index] == 0)
        return;

    gestureFlags[(size_t) index] = 0;

    if (index < numHostParameters())
        endParameterChangeGesture (index);
}

bool RavlexAudioProcessor::isGestureOpen (int index) const
{
    return isPositiveAndBelow (index, HostParam::imageSize) && gestureFlags[(size_t) index] != 0;
}

void RavlexAudioProcessor::reportToHost (int index, int value, bool queueGesture)
{
    beginGesture (index);

    if (index < numHostParameters())
    {
        const int previous = reportingIndex;
        reportingIndex = index;
        setParameterNotifyingHost (index, hostValueOf (index, value));
        reportingIndex = previous;
    }

    if (queueGesture)
        queueGestureEnd (index);
}

void RavlexAudioProcessor::queueGestureEnd (int index)
{
    gestureQueue.addIfNotAlreadyThere ((int16) index);

    // Open gestures end 200 ms after the last edit. JUCE's timer thread may
    // fire a freshly restarted timer early, so the deadline is kept here and
    // checked on a short tick.
    gestureDeadline = Time::getMillisecondCounter() + gestureHoldMs;

    if (! isTimerRunning())
        startTimer (gestureTickMs);
}

void RavlexAudioProcessor::timerCallback()
{
    if ((int) (Time::getMillisecondCounter() - gestureDeadline) < 0)
        return;

    stopTimer();

    for (auto index : gestureQueue)
        endGesture (index);

    gestureQueue.clearQuick();
}

void RavlexAudioProcessor::setProgramParameter (int index, int value, bool endGestureNow, bool sendToSynth)
{
    if (index < 0)
        return;

    if (index < ProgramLayout::recordSize)
        state.setEditBufferByte (index, value);

    // Only the 184 program parameters are host parameters of the same number:
    // the name characters (184-199) must not move the host's program parameter.
    const bool isHostParameter = index < HostParam::numProgramParams;

    if (isHostParameter)
    {
        hostKnownValues[(size_t) index] = value;
        reportToHost (index, value, false);
    }

    if (sendToSynth && index < ProgramLayout::numParameters)
        state.sendNrpn (state.nrpnNumbers[(size_t) index], value);

    state.postMessage (MidiStateCode::parameterChanged, 0, index, value);

    if (! isHostParameter)
        return;

    if (endGestureNow)
        endGesture (index);
    else
        queueGestureEnd (index);
}

void RavlexAudioProcessor::setControllerValue (int index, int value)
{
    if (index < HostParam::program || index >= numHostParameters())
        return;

    valueImage[(size_t) index] = value;
    reportToHost (index, value, true);
}

void RavlexAudioProcessor::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source != &state)
        return;

    const int numHost = numHostParameters();

    for (const auto word : state.takeChanges())
    {
        const int index = ParameterChange::index (word);
        const int value = ParameterChange::value (word);

        if (index < HostParam::numProgramParams)
        {
            setProgramParameter (index, value, false, false);
        }
        else if (index < numHost)
        {
            setControllerValue (index, value);
        }
        else if (index < ProgramLayout::recordSize)
        {
            // A byte of the record that is no host parameter here (received
            // NRPN numbers reach indices up to 455): stored, shown, not
            // reported. Indices beyond the record are dropped.
            state.setEditBufferByte (index, value);
            state.postMessage (MidiStateCode::parameterChanged, 0, index, value & 0xff);
        }
    }

    if (state.takeEditBufferReplaced())
        reportEditBufferToHost();
}

pointer_sized_int RavlexAudioProcessor::handleVstManufacturerSpecific (int32, pointer_sized_int, void*, float)
{
    return 0;
}

void RavlexAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    state.getHostRouting().setHostCallback (std::move (callback));
}

void RavlexAudioProcessor::setIHostApplication (Steinberg::FUnknown* host)
{
    state.getHostRouting().setHostName (vst3HostName (host));
}

//==============================================================================
float RavlexAudioProcessor::hostValueOf (int index, int value) const noexcept
{
    // The synthesizer may hold values above a parameter's range; the host only takes 0..1.
    const int range = hostRange (index, state);
    return range > 0 ? jlimit (0.0f, 1.0f, (float) value / (float) range) : 0.0f;
}

void RavlexAudioProcessor::markHostInSync() noexcept
{
    for (int i = 0; i < HostParam::numProgramParams; ++i)
        hostKnownValues[(size_t) i] = state.getEditBufferByte (i);
}

int RavlexAudioProcessor::reportEditBufferToHost()
{
    const int program = jmax (0, state.pluginProgramIndex.load());
    const bool programChanged = program != reportedProgram;
    reportedProgram = program;

    return state.getHostRouting().reportEditBuffer (*this, programChanged);
}

int RavlexAudioProcessor::sendChangedValuesToHost (bool programChanged)
{
    int reported = 0;

    for (int i = 0; i < HostParam::numProgramParams; ++i)
    {
        const int value = state.getEditBufferByte (i);
        const int known = hostKnownValues[(size_t) i].exchange (value);

        if (hostValueOf (i, value) == hostValueOf (i, known))
            continue;

        // No gesture: a whole program arriving is not an edit to record.
        // JUCE's VST3 wrapper sets its controller's value and the host's.
        sendParamChangeMessageToListeners (i, hostValueOf (i, value));
        ++reported;
    }

    if (programChanged)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));

    return reported;
}

//==============================================================================
String RavlexAudioProcessor::bankStateHeader()    { return String (bankHeader) + chunkVersion; }
String RavlexAudioProcessor::programStateHeader() { return String (programHeader) + chunkVersion; }

void RavlexAudioProcessor::appendStringBytes (MemoryBlock& block, const String& text)
{
    for (int i = 0; i < text.length(); ++i)
    {
        const auto byte = (uint8) text[i];
        block.append (&byte, 1);
    }
}

void RavlexAudioProcessor::getStateInformation (MemoryBlock& dest)
{
    appendStringBytes (dest, bankStateHeader());
    writeBankState (dest);
}

void RavlexAudioProcessor::writeBankState (MemoryBlock& dest)
{
    hostPresetBank->appendBankTo (dest);

    if (state.pluginProgramIndex.load() == -1)
    {
        state.pluginProgramIndex = 0;
        hostPresetBank->storeCurrentInto (0);
    }

    const int index = state.readPluginProgramIndex();

    // The current program travels as the edit buffer, so unsaved edits are kept.
    dest.append (hostPresetBank->copyCurrent().data(), (size_t) ProgramLayout::recordSize);

    const auto indexByte = (uint8) jlimit (0, 127, index);
    dest.append (&indexByte, 1);
}

void RavlexAudioProcessor::loadBankState (const uint8* data, int offset)
{
    for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        hostPresetBank->setProgramBytes (slot, data + offset + slot * ProgramLayout::recordSize, ProgramLayout::recordSize);
}

void RavlexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host re-reads every value after giving its own state back (JUCE's
    // VST3 wrapper does it in setComponentState), so the restored values are
    // not sent to it again: that would look like edits right after a project
    // opens. A change of the current program is still reported.
    restoreBankState (data, sizeInBytes, true);
}

void RavlexAudioProcessor::restoreBankState (const void* data, int sizeInBytes, bool hostKnowsValues)
{
    if (data == nullptr || sizeInBytes < bankHeaderSize + ProgramLayout::bankSize)
        return;

    const auto* bytes = static_cast<const uint8*> (data);
    loadBankState (bytes, bankHeaderSize);

    // A whole chunk also brings back the current program and the edit buffer.
    if (sizeInBytes < bankStateSize)
        return;

    state.pluginProgramIndex = jlimit (0, 127, (int) bytes[bankStateSize - 1]);
    hostPresetBank->setCurrentBytes (bytes + bankHeaderSize + ProgramLayout::bankSize, ProgramLayout::recordSize);

    if (hostKnowsValues)
        markHostInSync();

    state.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
}

void RavlexAudioProcessor::getCurrentProgramStateInformation (MemoryBlock& dest)
{
    appendStringBytes (dest, programStateHeader());
    const auto record = hostPresetBank->storeCurrentInto (state.readPluginProgramIndex());
    dest.append (record.getData(), record.getSize());
}

void RavlexAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < programStateSize)
        return;

    const auto* record = static_cast<const uint8*> (data) + programHeaderSize;
    const int index = state.readPluginProgramIndex();
    hostPresetBank->setProgramBytes (index, record, ProgramLayout::recordSize);
    hostPresetBank->copySlotToCurrent (index);
    state.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
}

void RavlexAudioProcessor::makeProgramState (const ByteArray& program, MemoryBlock& out)
{
    out.reset();
    appendStringBytes (out, programStateHeader());

    uint8 record[ProgramLayout::recordSize];
    DSI_Program::copyRecord (program, record);

    out.append (record, sizeof (record));
}

namespace
{
    bool readWholeFile (const String& path, MemoryBlock& block)
    {
        if (path.isEmpty() || ! File::isAbsolutePath (path))
            return false;

        const File file (path);
        return ! file.isDirectory() && file.existsAsFile() && file.loadFileAsData (block);
    }
}

bool RavlexAudioProcessor::loadBankStateFile (const String& path)
{
    MemoryBlock block;

    if (! readWholeFile (path, block))
        return false;

    // A bank file the user loads is news to the host: its values are reported.
    restoreBankState (block.getData(), (int) block.getSize(), false);
    return true;
}

bool RavlexAudioProcessor::loadProgramStateFile (const String& path)
{
    MemoryBlock block;

    if (! readWholeFile (path, block))
        return false;

    setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    return true;
}

bool RavlexAudioProcessor::saveBankStateFile (const String& path)
{
    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return false;

    MemoryBlock chunk;
    getStateInformation (chunk);
    return FileMan::replaceFileSafely (File (path), chunk.getData(), chunk.getSize());
}

bool RavlexAudioProcessor::saveProgramStateFile (const String& path)
{
    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return false;

    MemoryBlock chunk;
    getCurrentProgramStateInformation (chunk);
    return FileMan::replaceFileSafely (File (path), chunk.getData(), chunk.getSize());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
