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
}

int MidiCntrState::findInputDevice (const String& name)
{
    if (name.length() < 3 || portControl == nullptr)
        return 0;

    const auto devices = portControl->getAvailableDevices (true);

    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return i + 1;

    return 0;
}

int MidiCntrState::findOutputDevice (const String& name)
{
    if (name.length() < 3 || portControl == nullptr)
        return 0;

    const auto devices = portControl->getAvailableDevices (false);

    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return i + 1;

    return 0;
}

void MidiCntrState::selectInputPort (int choice)
{
    if (portControl == nullptr)
        return;

    const auto devices = portControl->getAvailableDevices (true);

    if (choice == 0)
        portSettings.set (0, "NONE");
    else if (choice >= 1 && choice <= devices.size())
        portSettings.set (0, devices[choice - 1].name);

    openInputByChoice (choice);
}

void MidiCntrState::selectOutputPort (int choice)
{
    if (portControl == nullptr)
        return;

    const auto devices = portControl->getAvailableDevices (false);

    if (choice == 0)
        portSettings.set (1, "NONE");
    else if (choice >= 1 && choice <= devices.size())
        portSettings.set (1, devices[choice - 1].name);

    openOutputByChoice (choice);
}

void MidiCntrState::openInputByChoice (int choice)
{
    if (portControl == nullptr)
        return;

    closeInputPort();

    if (choice > 0)
    {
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

        if (portControl->outputIndex.load() >= 0)
            portControl->closeDevice (false, portControl->outputIndex.load());

        cachedNrpnNumber = -1;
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
        old = std::move (portControl);
        portControl = std::make_unique<MIDI_PORTS_Control> (*backend);
        cachedNrpnNumber = -1;
    }

    old.reset();

    loadOrSavePortSettings (0);

    if (const int in = findInputDevice (portSettings[0]); in > 0)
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
