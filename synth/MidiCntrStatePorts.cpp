/*
 * Opens, closes and replaces the MIDI ports of the port control, and keeps the port names in
 * portSettings fields 0 (input) and 1 (output) in step with the user's choices. A choice is
 * 1-based, with 0 meaning no port, and becomes a device index by subtracting one. Whenever the
 * output or the whole control changes, the NRPN send cache and the remembered synthesizer
 * selection are dropped under portLock, so the next send assumes nothing about the synthesizer.
 */
#include "synth/MidiCntrState.h"

using namespace juce;

void MidiCntrState::openDevice (bool isInput, int index)
{
    if (portControl == nullptr)
        return;

    if (isInput)
    {
        // Another input may lead to another synthesizer: its NRPN state is unknown.
        portControl->openInputAt (index, this);
        resetNrpnCache();
        return;
    }

    const ScopedLock sl (portLock);
    portControl->openOutputAt (index);
    cachedNrpnNumber = -1;
    forgetSentSelection();
}

int MidiCntrState::findDevice (bool isInput, const String& name) const
{
    // Names shorter than three characters, the empty name among them, never match; 0 means not
    // found.
    if (name.length() < 3 || portControl == nullptr)
        return 0;

    const auto devices = portControl->getAvailableDevices (isInput);

    // A match returns its 1-based choice, so the first device is 1.
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return i + 1;

    return 0;
}

int MidiCntrState::findInputDevice (const String& name)   { return findDevice (true, name); }
int MidiCntrState::findOutputDevice (const String& name)  { return findDevice (false, name); }

void MidiCntrState::storeChosenPortName (bool isInput, int choice)
{
    const auto devices = portControl->getAvailableDevices (isInput);
    const int field = isInput ? 0 : 1;

    // A choice past the device list leaves the stored name unchanged. This method uses portControl
    // unchecked, so callers check it first.
    if (choice == 0)
        portSettings.set (field, "NONE");
    else if (choice >= 1 && choice <= devices.size())
        portSettings.set (field, devices[choice - 1].name);
}

void MidiCntrState::selectInputPort (int choice)
{
    if (portControl == nullptr)
        return;

    storeChosenPortName (true, choice);
    openInputByChoice (choice);
}

void MidiCntrState::selectOutputPort (int choice)
{
    if (portControl == nullptr)
        return;

    storeChosenPortName (false, choice);
    openOutputByChoice (choice);
}

void MidiCntrState::openInputByChoice (int choice)
{
    if (portControl == nullptr)
        return;

    closeInputPort();

    if (choice > 0)
    {
        // The list is refreshed before the index is applied, so the index is taken against the
        // devices present now.
        portControl->updateDeviceList (true);
        openDevice (true, choice - 1);
    }
}

void MidiCntrState::openOutputByChoice (int choice)
{
    if (portControl == nullptr)
        return;

    {
        // The output being replaced is closed first, as on the input side.
        const ScopedLock sl (portLock);

        // Closing the old output and clearing the cache happen under one lock, so no sender sees
        // the old cache on a new port.
        if (portControl->outputIndex.load() >= 0)
            portControl->closeDevice (false, portControl->outputIndex.load());

        cachedNrpnNumber = -1;
        forgetSentSelection();
    }

    if (choice > 0)
    {
        portControl->updateDeviceList (false);
        openDevice (false, choice - 1);
    }
}

void MidiCntrState::closeInputPort()
{
    if (portControl != nullptr && portControl->inputIndex.load() >= 0)
        portControl->closeDevice (true, portControl->inputIndex.load());
}

void MidiCntrState::recreatePortControl()
{
    // The input stops before the lock is taken: its callback may be waiting
    // for the lock to send a request.
    closeInputPort();

    std::unique_ptr<MIDI_PORTS_Control> old;

    {
        const ScopedLock sl (portLock);
        // Senders holding portLock see either the old control or the new one. The old one is
        // destroyed only after the lock is released.
        old = std::move (portControl);
        portControl = std::make_unique<MIDI_PORTS_Control> (*backend);
        cachedNrpnNumber = -1;
        forgetSentSelection();
    }

    old.reset();

    // The new control takes the saved sysexSizeMode and then reopens the ports saved by name.
    loadOrSavePortSettings (0);
    reopenSavedPorts();
}

void MidiCntrState::reopenSavedPorts()
{
    // The name is looked up before the input is closed; a name no longer present leaves the input
    // closed.
    const int in = findInputDevice (portSettings[0]);
    closeInputPort();

    if (in > 0)
    {
        portControl->updateDeviceList (true);
        openDevice (true, in - 1);
    }

    if (const int out = findOutputDevice (portSettings[1]); out > 0)
    {
        portControl->updateDeviceList (false);
        openDevice (false, out - 1);
    }
}
