#include "editor/MainComp.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

// The main component's menus, the program clipboard, the write action and the
// pacing of bank transmission. The menus are not built yet: each opens nothing.

void MainComp::showChannelMenu() {}
void MainComp::showEditMenu() {}
void MainComp::showFileMenu() {}
void MainComp::showPresetMenu() {}
void MainComp::showProgramMenu() {}
void MainComp::showMidiMenu() {}
void MainComp::showBankMenu() {}
void MainComp::showBankFileMenu() {}
void MainComp::showProgramCellMenu (int, int) {}

void MainComp::refreshEditBuffer()
{
    auto& presetBank = processor->getHostPresetBank();
    presetBank.setCurrent (presetBank.getCurrentData());
    getState().postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
}

void MainComp::writeProgram() {}
void MainComp::timerCallback() {}
