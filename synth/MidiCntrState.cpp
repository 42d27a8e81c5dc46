/*
 * Holds the controller's shared state: global bytes, the settings strings, the three synthesizer
 * banks, the host's preset bank that backs the edit buffer, the MIDI ports, and three queues.
 * Messages for the editor and parameter changes are queued under lock and drained by takeMessages
 * and takeChanges. Recent note and controller events are stamped in milliseconds and spread over
 * the next audio block by processNextMidiBuffer. The constructor loads settings, banks and ports;
 * shutdown must stop input and wait for running callbacks before it saves and deletes banks and
 * ports. lock guards the queues, listeners, settings and recorded events, and portLock guards the
 * port object.
 */
#include "synth/MidiCntrState.h"
#include "synth/MenuRunner.h"
#include "synth/Vst3HostRouting.h"

using namespace juce;

// A null backend falls back to the system's JUCE backend. The VST3 routing is a default that
// setHostRouting may replace before the preset bank is set.
MidiCntrState::MidiCntrState (std::unique_ptr<MidiBackend> backendToUse)
    : images (std::make_unique<QelResor>()),
      backend (backendToUse != nullptr ? std::move (backendToUse) : std::make_unique<JuceMidiBackend>()),
      hostRouting (std::make_unique<Vst3HostRouting> (*this, false))
{
    portSettings = { "NONE", "NONE", "NONE", "0" };
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    shutdown();
    removeAllChangeListeners();
    images.reset();
}

//==============================================================================
void MidiCntrState::initialise()
{
    for (auto& g : globals)
        g = 0;

    loadOrSaveSettings (0);

    {
        const ScopedLock sl (lock);

        // Thirty-two "0" strings are appended before entry 42 is read. A value outside 1..16 there
        // resets the channel to 1 and writes "1" back.
        for (int i = 0; i < 32; ++i)
            settings.add ("0");

        const int channel = settingIntValue (settings[42]);

        if (channel >= 1 && channel <= 16)
        {
            midiChannel = channel;
        }
        else
        {
            midiChannel = 1;
            settings.set (42, "1");
        }
    }

    buildParameterTables();

    const char* names[] = { "Program Bank A", "Program Bank B", "Program Bank C" };
    const auto image = loadBankDataFile();

    for (int n = 0; n < ProgramLayout::numSynthBanks; ++n)
    {
        auto bank = std::make_unique<Bank_Program> (names[n]);

        // Banks the data file does not hold in full keep the factory programs.
        bank->loadFactoryBank (n);

        // The data image is overlaid only when it holds more than 1000 bytes; a smaller or empty
        // file leaves all three banks with their factory contents.
        if (image.getSize() > 1000)
            bank->overlayDataImage (n, image);

        synthBanks[(size_t) n] = std::move (bank);
    }

    // The port object must exist before the saved port settings are read and the saved devices
    // reopened.
    portControl = std::make_unique<MIDI_PORTS_Control> (*backend);
    loadOrSavePortSettings (0);
    reopenSavedPorts();
}

void MidiCntrState::shutdown()
{
    // The input goes first: from here on nothing the synthesizer sends is acted
    // on, and no callback still running can meet a bank being deleted.
    acceptingInput = false;

    if (portControl != nullptr)
        closeInputPort();

    // Sleeps in 1 ms steps until every MIDI callback that had already started has returned.
    while (callbacksInFlight.load() > 0)
        Thread::sleep (1);

    // With the ports and the first bank already gone, the state was shut down before, so a
    // repeated call saves and deletes nothing.
    if (portControl == nullptr && synthBanks[0] == nullptr)
        return;

    loadOrSaveSettings (1);
    saveBankDataFile();

    {
        // portLock is held so that a sender such as sendPitchWheel never reaches the port object
        // while it is being deleted.
        const ScopedLock sl (portLock);
        portControl.reset();
    }

    for (auto& bank : synthBanks)
        bank.reset();
}

void MidiCntrState::resetNrpnReceive()
{
    nrpnNumberMsb = 255;
    nrpnNumberLsb = 255;
}

void MidiCntrState::setHostRouting (std::unique_ptr<HostRouting> routing)
{
    // Incoming MIDI uses the routing once the host preset bank is there: the
    // routing is replaced only before that.
    jassert (pluginBank.load() == nullptr);

    // A null routing leaves the current one in place.
    if (routing != nullptr)
        hostRouting = std::move (routing);
}

void MidiCntrState::setPluginBank (Bank_Program* bank)
{
    pluginBank = bank;
}

Bank_Program* MidiCntrState::getSynthBank (int bank) const noexcept
{
    // Any bank outside 0..numSynthBanks-1 gives null.
    return isPositiveAndBelow (bank, ProgramLayout::numSynthBanks) ? synthBanks[(size_t) bank].get() : nullptr;
}

void MidiCntrState::setMenuRunner (MenuRunner* runner) noexcept
{
    menuRunner = runner;
    // The runner is passed on to parDes as well, so its menus use it too.
    parDes.setMenuRunner (runner);
}

//==============================================================================
bool MidiCntrState::hasAnyListener() const noexcept
{
    return ! stateListeners.isEmpty() || ! commandListeners.isEmpty();
}

void MidiCntrState::postMessage (int code, int a, int b, int c)
{
    // These two codes also raise a flag and a change broadcast even with no listener, so the
    // processor hears of them when no editor is open.
    if (code == MidiStateCode::editBufferReplaced || code == MidiStateCode::hostProgramSelected)
    {
        // The processor hears of it on the message thread (changeListenerCallback).
        editBufferReplacedPending = true;
        sendChangeMessage();
    }

    // The lock is re-entrant, which matters because postEditBufferByte calls in with it already
    // held.
    const ScopedLock sl (lock);

    // Without an editor nobody drains the queue, so nothing is kept.
    if (! hasAnyListener())
        return;

    messageQueue.add (MidiStateMessage::make (code, a, b, c));

    // Listeners are called under lock on the posting thread, the most recently added first.
    for (int i = stateListeners.size(); --i >= 0;)
        stateListeners.getUnchecked (i)->midiStateChanged (this);
}

void MidiCntrState::postCommand (int command)
{
    const ScopedLock sl (lock);

    if (! hasAnyListener())
        return;

    // A key command travels in the c slot, with a and b set to zero.
    messageQueue.add (MidiStateMessage::make (MidiStateCode::keyCommand, 0, 0, command));

    for (int i = commandListeners.size(); --i >= 0;)
        commandListeners.getUnchecked (i)->commandPosted();
}

void MidiCntrState::addChange (int index, int value)
{
    {
        const ScopedLock sl (lock);
        changeQueue.add (ParameterChange::make (index, value));
    }

    // The broadcast goes out after the lock is released. Change messages are coalesced, so one
    // callback may drain several changes with takeChanges.
    sendChangeMessage();
}

Array<uint64> MidiCntrState::takeMessages()
{
    const ScopedLock sl (lock);
    // Copying and clearing happen in one locked step, so a message posted concurrently lands in
    // this batch or the next. clearQuick keeps the allocation.
    Array<uint64> taken (messageQueue);
    messageQueue.clearQuick();
    return taken;
}

Array<uint32> MidiCntrState::takeChanges()
{
    const ScopedLock sl (lock);
    Array<uint32> taken (changeQueue);
    changeQueue.clearQuick();
    return taken;
}

bool MidiCntrState::takeEditBufferReplaced() noexcept
{
    // exchange reads and clears in one step: three replacements before a take yield one true, then
    // false.
    return editBufferReplacedPending.exchange (false);
}

void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    const ScopedLock sl (lock);
    stateListeners.addIfNotAlreadyThere (listener);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const ScopedLock sl (lock);
    stateListeners.removeAllInstancesOf (listener);

    // With no listener of either kind left, nothing will drain the queue, so pending messages are
    // dropped.
    if (! hasAnyListener())
        messageQueue.clearQuick();
}

void MidiCntrState::addStateListener (stateListener* listener)
{
    const ScopedLock sl (lock);
    commandListeners.addIfNotAlreadyThere (listener);
}

void MidiCntrState::removeStateListener (stateListener* listener)
{
    const ScopedLock sl (lock);
    commandListeners.removeAllInstancesOf (listener);

    if (! hasAnyListener())
        messageQueue.clearQuick();
}

//==============================================================================
int MidiCntrState::getEditBufferByte (int index) const
{
    // With no preset bank, reads give 0, and the writes below are dropped.
    if (auto* bank = pluginBank.load())
        return bank->getCurrentByte (index);

    return 0;
}

void MidiCntrState::setEditBufferByte (int index, int value)
{
    if (auto* bank = pluginBank.load())
        bank->setCurrentByte (index, value);
}

void MidiCntrState::chooseEditBufferByte (int index, const std::function<int (int)>& choose)
{
    if (auto* bank = pluginBank.load())
        bank->chooseCurrentByte (index, choose);
}

void MidiCntrState::postEditBufferByte (int index)
{
    const ScopedLock sl (lock);
    // The byte's index goes in b and its current value in c.
    postMessage (MidiStateCode::parameterChanged, 0, index, getEditBufferByte (index));
}

int MidiCntrState::readPluginProgramIndex()
{
    int index = pluginProgramIndex.load();

    // A negative index is pinned to 0 and stored, so later reads agree.
    if (index < 0)
    {
        index = 0;
        pluginProgramIndex = 0;
    }

    return index;
}

void MidiCntrState::loadPluginProgram()
{
    const int index = readPluginProgramIndex();

    if (auto* bank = pluginBank.load())
        bank->copySlotToCurrent (index);

    // This is posted even without a preset bank, so listeners and the processor still hear of it.
    postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
}

void MidiCntrState::storeProgram (bool toSynthBank, int bank, int slot, const ByteArray& data)
{
    if (toSynthBank)
    {
        if (auto* target = getSynthBank (bank))
        {
            target->setProgram (slot, data);
            // bankChanged is posted only when the bank exists. editBufferReplaced below is posted
            // on every path, including an unknown bank.
            postMessage (MidiStateCode::bankChanged, 0, 0, 0);
        }
    }
    else if (auto* plugin = pluginBank.load())
    {
        plugin->setCurrent (data);
    }

    postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
}

void MidiCntrState::setGlobalParameter (int index, int value)
{
    if (! isPositiveAndBelow (index, (int) globals.size()))
        return;

    // The value is truncated to a byte, so 300 is stored as 44; the index travels in c.
    globals[(size_t) index] = (uint8) value;
    postMessage (MidiStateCode::globalChanged, 0, 0, index);
}

//==============================================================================
// HostMidiQueue. Event positions in recordedEvents are milliseconds since
// recordedBase, so the queue keeps its order across the 32-bit counter's wrap.
void MidiCntrState::insertIntoHostQueue (const MidiMessage& message)
{
    const ScopedLock sl (lock);
    // Unsigned arithmetic keeps now - recordedBase correct across the counter's wrap: a base of
    // 0xFFFFFF00 and now of 0x100 give 512.
    const uint32 now = millisecondClock();

    // The first event after the queue empties sets the base, so that event sits at position 0.
    if (recordedEvents.isEmpty())
        recordedBase = now;

    // Once positions pass 0x3fffffff, events older than 500 ms are dropped, and the rest are
    // restamped against a base 1000 ms back, so they land at 500..1000.
    if (now - recordedBase > 0x3fffffffu)
    {
        // Keep the positions small: move the base up to just before the window.
        const uint32 newBase = now - 1000;
        MidiBuffer rebased;

        for (const auto meta : recordedEvents)
        {
            const uint32 stamp = recordedBase + (uint32) meta.samplePosition;

            if (now - stamp <= 500)
                rebased.addEvent (meta.data, meta.numBytes, (int) (stamp - newBase));
        }

        recordedEvents.swapWith (rebased);
        recordedBase = newBase;
    }

    recordedEvents.addEvent (message, (int) (now - recordedBase));

    // Keep the last 500 ms: drop every event stamped at or before now - 501.
    const int64 lastDropped = (int64) (now - recordedBase) - 501;

    // For example, with base 0 and now 2000, lastDropped is 1499, so positions 0..1499 are cleared
    // and those from 1500 to 2000 stay.
    if (lastDropped >= 0)
        recordedEvents.clear (0, (int) lastDropped + 1);
}

void MidiCntrState::recordIncoming (const MidiMessage& message)
{
    // Notes join the host queue, and other channel messages become parameter changes at HostParam
    // offsets; controller 7, for example, becomes firstController + 7. SysEx and any other kind
    // are ignored.
    if (message.isNoteOnOrOff())
        insertIntoHostQueue (message);
    else if (message.isController())
        addChange (HostParam::firstController + message.getControllerNumber(), message.getControllerValue());
    else if (message.isAftertouch())
        addChange (HostParam::firstAftertouch + message.getNoteNumber(), message.getAfterTouchValue());
    else if (message.isChannelPressure())
        addChange (HostParam::channelPressure, message.getChannelPressureValue());
    else if (message.isPitchWheel())
        addChange (HostParam::pitchBend, message.getPitchWheelValue());
    else if (message.isProgramChange())
        addChange (HostParam::program, message.getProgramChangeNumber());
}

void MidiCntrState::recordNoteOn (int channel, int note, float velocity)
{
    // Velocity 0..1 is scaled to 0..127 and clamped, so 1.2 gives 152 and is clamped to 127. The
    // channel is clamped to 1..16.
    const auto v = (uint8) jlimit (0, 127, roundToInt (velocity * 127.0f));
    insertIntoHostQueue (MidiMessage::noteOn (jlimit (1, 16, channel), note & 0x7f, v));
}

void MidiCntrState::recordNoteOff (int channel, int note)
{
    insertIntoHostQueue (MidiMessage::noteOff (jlimit (1, 16, channel), note & 0x7f, (uint8) 0));
}

void MidiCntrState::queueHostController (int channel, int controller, int value)
{
    // An out-of-range channel or controller is dropped rather than clamped, unlike in
    // recordNoteOn.
    if (channel < 1 || channel > 16 || (unsigned int) controller > 127u)
        return;

    insertIntoHostQueue (MidiMessage::controllerEvent (channel, controller, value & 0x7f));
}

void MidiCntrState::queueHostProgramChange (int channel, int program)
{
    if (channel < 1 || channel > 16 || (unsigned int) program > 127u)
        return;

    insertIntoHostQueue (MidiMessage::programChange (channel, program));
}

void MidiCntrState::sendPitchWheel (int channel, int value)
{
    // The host queue takes the value only on channels 1..16, clamped to 0..16383. The port gets
    // the raw value and applies its own checks.
    if (channel >= 1 && channel <= 16)
        insertIntoHostQueue (MidiMessage::pitchWheel (channel, jlimit (0, 16383, value)));

    const ScopedLock sl (portLock);

    if (portControl != nullptr)
        portControl->sendPitchBend (channel, value);
}

void MidiCntrState::processNextMidiBuffer (MidiBuffer& hostMidi, int startSample, int numSamples)
{
    const ScopedLock sl (lock);
    hostMidi.clear();

    // A block without samples has nowhere to place events: they wait for the next one.
    if (recordedEvents.isEmpty() || numSamples <= 0)
        return;

    const int first = recordedEvents.getFirstEventTime();
    const int last = recordedEvents.getLastEventTime();
    const double span = (double) last - (double) first + 1.0;

    for (const auto meta : recordedEvents)
    {
        // Events keep their relative timing, scaled from their millisecond span onto the block.
        // Events at 100, 150 and 200 ms with 512 samples give a span of 101 and positions 0, 253
        // and 507; a lone event lands at 0.
        const double exact = (double) numSamples * ((double) meta.samplePosition - (double) first) / span;
        const int position = jlimit (0, numSamples - 1, (int) std::nearbyint (exact));
        hostMidi.addEvent (meta.data, meta.numBytes, startSample + position);
    }

    // The queue is cleared after copying, so each event reaches the host once.
    recordedEvents.clear();
}

void MidiCntrState::resetNoteStates()
{
    const ScopedLock sl (lock);
    // Pending host events are dropped; the change and message queues are left untouched.
    recordedEvents.clear();
}
