/*
 * Builds the editor's pop-up menus and turns each chosen item id into an action on the host preset
 * bank (the edit buffer), on the link state's synth banks or on the file dialogs. Copy takes the
 * edit buffer into programClipboard. Paste puts it back into the edit buffer or into a bank slot
 * through storeProgram. Changes are announced by posting editBufferReplaced or bankChanged to the
 * link state. writeProgram and the bank transmission both send through sendProgramDump;
 * transmission keeps its position in transmitBankNumber and transmitSlot and its pacing in
 * lastTransmitTime, all set by beginTransmission before the first send.
 */
#include "editor/MainComp.h"
#include "synth/MenuRunner.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

// The main component's menus, the program clipboard, the write action and the
// transmission of banks. Every menu runs asynchronously through the link
// state's MenuRunner with the pop-up look; its answer arrives later on the
// message thread, when this component may already be gone, so every answer
// first checks that it still is there. File dialogs run the same way through
// the FileMan member.

namespace
{
    String bankLetter (int bank)
    {
        // jlimit keeps the letter inside A to Z: bank 1 gives "B", while -1 gives "A" and 30 gives
        // "Z".
        return String::charToString ((juce_wchar) ('A' + jlimit (0, 25, bank)));
    }

    // Every menu goes through here, so the link state's MenuRunner decides how it is shown;
    // onChoice receives the chosen item id, and each caller ignores ids outside its own ranges,
    // such as 0.
    void showMenu (MidiCntrState& state, const PopupMenu& menu, const PopupMenu::Options& options,
                   std::function<void (int)> onChoice)
    {
        ParDes::runMenu (state.getMenuRunner(), menu, options, std::move (onChoice));
    }

    PopupMenu::Options attachedTo (Component* target)
    {
        return PopupMenu::Options().withTargetComponent (target);
    }

    // A menu shown where the mouse is.
    PopupMenu::Options atTheMouse()
    {
        return PopupMenu::Options();
    }

    // One ProgramDump: the record packed for bank and slot.
    MemoryBlock makeProgramDump (const uint8* record, int bank, int slot)
    {
        // The block is zero-filled, so any byte that packRecord does not write stays 0.
        MemoryBlock dump ((size_t) ProgramLayout::programDumpSize, true);
        auto* out = static_cast<uint8*> (dump.getData());
        // 0xf0 here and 0xf7 at the last index open and close a MIDI system-exclusive message;
        // bytes 1 to 3 are a fixed header and bytes 4 and 5 address the slot.
        out[0] = 0xf0;
        out[1] = 0x01;
        out[2] = 0x25;
        out[3] = 0x02;
        // System-exclusive data bytes must keep the top bit clear, so bank and slot are cut to 7
        // bits: 2 stays 2, and 129 would become 1.
        out[4] = (uint8) (bank & 0x7f);
        out[5] = (uint8) (slot & 0x7f);
        DSI_Program::packRecord (record, out + 6);
        out[ProgramLayout::programDumpSize - 1] = 0xf7;
        return dump;
    }

    // Sends one ProgramDump through the open output; false when the output is closed.
    bool sendProgramDump (MidiCntrState& state, const uint8* record, int bank, int slot)
    {
        auto* ports = state.getPortControl();

        // The false result lets transmitNextProgram hold its position instead of advancing past a
        // program that never went out.
        if (ports == nullptr || ! ports->isOutputOpen())
            return false;

        ports->sendSysex (makeProgramDump (record, bank, slot));
        return true;
    }
}

//==============================================================================
FileMan& MainComp::fileDialogs()
{
    // Dialogs go wherever the link state sends them now.
    fileMan.setFileChooserRunner (getState().getFileChooserRunner());
    // Callers browse through this accessor rather than through fileMan, so each dialog picks up
    // the current runner; the answers then read fileMan directly.
    return fileMan;
}

//==============================================================================
// Clipboard
void MainComp::copyEditBuffer()
{
    // A fresh DSI_Program each time, so the previous clipboard program is released when this one
    // replaces it.
    auto program = std::make_unique<DSI_Program>();
    program->setData (processor->getHostPresetBank().getCurrentData());
    programClipboard = std::move (program);
    clipboardHasProgram = true;
    // After the copy the edit buffer is re-applied and editBufferReplaced is posted, as
    // refreshEditBuffer does.
    refreshEditBuffer();
}

void MainComp::pasteProgram (bool toSynthBank, int bank, int slot)
{
    // With nothing copied yet this does nothing; toSynthBank, bank and slot are handed unchanged
    // to storeProgram.
    if (clipboardHasProgram && programClipboard != nullptr)
        getState().storeProgram (toSynthBank, bank, slot, programClipboard->getData());
}

void MainComp::refreshEditBuffer()
{
    auto& presetBank = processor->getHostPresetBank();
    // The current bytes are set again from themselves, so whatever setCurrent updates is redone
    // before listeners hear editBufferReplaced.
    presetBank.setCurrent (presetBank.getCurrentData());
    getState().postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
}

//==============================================================================
// Files
void MainComp::loadBankFromSysexFile (int bank, std::function<void (bool)> done)
{
    SafePointer<MainComp> safeThis (this);

    fileDialogs().browseProgramBankFile ([safeThis, bank, done] (bool loaded)
    {
        if (safeThis == nullptr)
            return;

        auto* program = safeThis->fileMan.getProgram();
        auto* target = safeThis->getState().getSynthBank (bank);
        // A file that loaded but holds no dump, for example one with getDumpCount() of 0, reports
        // false and leaves the target bank untouched.
        const bool ok = loaded && program != nullptr && program->getDumpCount() >= 1 && target != nullptr;

        if (ok)
            target->loadSysexImage (program->getData());

        // done is optional, and it is not called at all when the component is gone before the
        // answer.
        if (done)
            done (ok);
    });
}

void MainComp::saveProgramToFile (const ByteArray& editBufferDump, const String& name)
{
    SafePointer<MainComp> safeThis (this);

    // editBufferDump is captured by copy, so its bytes outlive the caller's array until the dialog
    // answers; the trimmed name is what the dialog is given.
    fileDialogs().browse (FileMan::saveMode, 101, name.trim(), [safeThis, editBufferDump] (bool chosen)
    {
        if (safeThis != nullptr && chosen)
            FileMan::replaceFileSafely (File (safeThis->fileMan.getChosenPath()),
                                        editBufferDump.begin(), (size_t) editBufferDump.size());
    });
}

void MainComp::saveBankToFile (int bank)
{
    // A missing bank opens no dialog; the callback looks the bank up again because it answers
    // later.
    auto* source = getState().getSynthBank (bank);

    if (source == nullptr)
        return;

    SafePointer<MainComp> safeThis (this);

    fileDialogs().browse (FileMan::saveMode, 103, source->getBankName(), [safeThis, bank] (bool chosen)
    {
        if (safeThis == nullptr || ! chosen)
            return;

        // The bank as it is when the file is written.
        if (auto* toSave = safeThis->getState().getSynthBank (bank))
            FileMan::saveProgramBankFile (safeThis->fileMan.getChosenPath(), *toSave, bank);
    });
}

//==============================================================================
// Top bar and program display menus
void MainComp::chooseChannel (int channel)
{
    auto& state = getState();

    // Slot 42 of the settings holds the channel; setMidiChannel pads a short list first.
    state.setMidiChannel (channel);
    // The label reads midiChannel back from the state after the change, so it shows what was
    // stored, for example "Chan: 5".
    appBar->getChannelLabel().setText ("Chan: " + String (state.midiChannel.load()));
}

void MainComp::showChannelMenu()
{
    PopupMenu menu;

    // Item ids equal channel numbers, so the choice maps straight to a channel, and the 1 to 16
    // test below rejects everything else, 0 included.
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, "Channel " + String (channel));

    SafePointer<MainComp> safeThis (this);

    showMenu (getState(), menu, attachedTo (&appBar->getChannelLabel()), [safeThis] (int chosen)
    {
        if (safeThis != nullptr && chosen >= 1 && chosen <= 16)
            safeThis->chooseChannel (chosen);
    });
}

void MainComp::showEditMenu()
{
    const auto& presetBank = processor->getHostPresetBank();
    auto* clipboard = getClipboardProgram();

    PopupMenu menu;
    menu.addItem (1, "Copy Program: " + presetBank.getCurrentName());
    // With an empty clipboard the item reads just "Paste " and is still enabled; the answer checks
    // the clipboard again.
    menu.addItem (2, "Paste " + (clipboard != nullptr ? clipboard->getName() : String()));

    SafePointer<MainComp> safeThis (this);

    showMenu (getState(), menu, attachedTo (appBar->findButton (EditorButtonId::edit)), [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        auto& self = *safeThis;

        if (chosen == 1)
        {
            self.copyEditBuffer();
        }
        else if (chosen == 2)
        {
            // Pasting from this menu replaces the edit buffer and not a bank slot; the clipboard
            // is re-read because it may have changed while the menu was open.
            if (auto* program = self.getClipboardProgram())
            {
                self.processor->getHostPresetBank().setCurrent (program->getData());
                self.getState().postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
            }
        }
    });
}

void MainComp::showFileMenu()
{
    const auto& presetBank = processor->getHostPresetBank();

    PopupMenu menu;
    menu.addItem (1, "Load Single Program");
    menu.addItem (2, "Save " + presetBank.getCurrentName());
    menu.addSeparator();
    menu.addItem (3, "About");

    SafePointer<MainComp> safeThis (this);

    showMenu (getState(), menu, attachedTo (appBar->findButton (EditorButtonId::file)), [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        auto& self = *safeThis;

        // Whatever was chosen, the host's program index is made valid.
        self.getState().readPluginProgramIndex();

        if (chosen == 1)
        {
            // safeThis is captured again because this second answer arrives later still, after the
            // file dialog closes.
            self.fileDialogs().browseProgramFile ([safeThis] (bool loaded)
            {
                if (safeThis == nullptr || ! loaded)
                    return;

                if (auto* program = safeThis->fileMan.getProgram())
                {
                    safeThis->processor->getHostPresetBank().setCurrent (program->getData());
                    safeThis->getState().postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
                }
            });
        }
        else if (chosen == 2)
        {
            auto& bank = self.processor->getHostPresetBank();
            DSI_Program program;
            // The file gets an edit-buffer dump of the current data, and the current name is
            // offered as the file name.
            const auto dump = program.makeEditBufferDump (bank.getCurrentData());
            self.saveProgramToFile (dump, bank.getCurrentName());
        }
        else if (chosen == 3)
        {
            // Passing the negation of aboutShown makes the item toggle the panel; nothing happens
            // while the write dialog is open.
            if (! self.writeDialogOpen)
                self.showAboutPanel (! self.aboutShown, 0);
        }
    });
}

void MainComp::showPresetMenu()
{
    auto& state = getState();
    // The index is read before the menu is built, so item 2 names the program at that index.
    const int index = state.readPluginProgramIndex();
    const auto& presetBank = processor->getHostPresetBank();

    PopupMenu menu;
    menu.addItem (1, "Current Preset: " + presetBank.getCurrentName());
    menu.addItem (2, "FX Bank Preset: " + presetBank.getProgramName (index));

    SafePointer<MainComp> safeThis (this);

    showMenu (state, menu, attachedTo (appBar->findButton (EditorButtonId::send)), [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        if (chosen == 1)
            safeThis->refreshEditBuffer();
        else if (chosen == 2)
            safeThis->getState().loadPluginProgram();
    });
}

void MainComp::showProgramMenu()
{
    auto& state = getState();
    const int currentBank = state.currentBank.load();

    PopupMenu menu;

    for (int i = 0; i < ProgramLayout::numSynthBanks; ++i)
        if (auto* bank = state.getSynthBank (i))
            menu.addItem (100000 + i, bank->getBankName(), true, i == currentBank);

    menu.addSeparator();

    // No bank beyond C is read: after a malformed bank select the list stays empty.
    if (auto* bank = state.getSynthBank (currentBank))
        for (int p = 0; p < ProgramLayout::numSlots; ++p)
            menu.addItem (1000 + p, bank->getProgramName (p));

    SafePointer<MainComp> safeThis (this);

    showMenu (state, menu, atTheMouse(), [safeThis] (int chosen)
    {
        if (safeThis == nullptr || chosen < 1)
            return;

        auto& linkState = safeThis->getState();

        // For example, 100001 selects bank 1 and keeps the current program, while 1005 selects
        // program 5 in the current bank.
        if (chosen > 99999)
            linkState.currentBank = chosen - 100000;
        else
            linkState.currentProgram = chosen - 1000;

        // Both kinds of choice end in one selection of the current bank and program together.
        linkState.selectBankProgram (linkState.currentBank.load(), linkState.currentProgram.load(), true, true);
    });
}

//==============================================================================
// Bank page menus
void MainComp::showMidiMenu()
{
    PopupMenu receive, transmit;

    for (int i = 0; i < ProgramLayout::numSynthBanks; ++i)
    {
        // Receive ids start at 1 and transmit ids at 100, one per bank letter.
        receive.addItem (1 + i, "Bank " + bankLetter (i));
        transmit.addItem (100 + i, "Bank " + bankLetter (i));
    }

    PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", receive);
    menu.addItem (200, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", transmit);
    menu.addItem (300, "Transmit All Banks");

    SafePointer<MainComp> safeThis (this);

    showMenu (getState(), menu, attachedTo (bankPage->midiButton.get()), [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        // For example, 2 receives bank 1 (B) and 101 transmits bank 1; the all-bank choices start
        // from bank 0.
        if (chosen >= 1 && chosen <= 3)
            safeThis->startTransfer (TransferMode::receiveBank, chosen - 1);
        else if (chosen == 200)
            safeThis->startTransfer (TransferMode::receiveAllBanks, 0);
        else if (chosen >= 100 && chosen <= 102)
            safeThis->startTransfer (TransferMode::transmitBank, chosen - 100);
        else if (chosen == 300)
            safeThis->startTransfer (TransferMode::transmitAllBanks, 0);
    });
}

void MainComp::showBankMenu()
{
    auto& state = getState();

    PopupMenu factory;

    for (int i = 0; i < ProgramLayout::numSynthBanks; ++i)
        factory.addItem (100 + i, "Bank " + bankLetter (i));

    PopupMenu menu;
    menu.addSubMenu ("Factory Presets ", factory);
    menu.addSeparator();
    // The letter is the current bank at the time the menu is built.
    menu.addItem (99, "Initialize Program Bank " + bankLetter (state.currentBank.load()));

    SafePointer<MainComp> safeThis (this);

    showMenu (state, menu, attachedTo (bankPage->presetsButton.get()), [safeThis] (int chosen)
    {
        if (safeThis == nullptr || chosen == 0)
            return;

        // The target is the current bank at answer time, and the factory set comes from the id:
        // 101 loads factory bank 1 into it.
        auto* bank = safeThis->getState().getSynthBank (safeThis->getState().currentBank.load());

        if (bank == nullptr)
            return;

        // Unknown ids return before the grid refresh, so the grid only redraws after an actual
        // change.
        if (chosen >= 100 && chosen <= 102)
            bank->loadFactoryBank (chosen - 100);
        else if (chosen == 99)
            bank->initialise();
        else
            return;

        auto& grid = *safeThis->bankPage->grid;
        // Setting the grid's own mode and value again redraws it from the changed bank.
        grid.setContent (grid.getMode(), grid.getModeValue());
    });
}

void MainComp::showBankFileMenu()
{
    PopupMenu menu;

    for (int i = 0; i < ProgramLayout::numSynthBanks; ++i)
        menu.addItem (100 + i, "Load Program Bank To Bank " + bankLetter (i));

    menu.addSeparator();

    for (int i = 0; i < ProgramLayout::numSynthBanks; ++i)
        menu.addItem (200 + i, "Save Program Bank " + bankLetter (i));

    SafePointer<MainComp> safeThis (this);

    showMenu (getState(), menu, attachedTo (bankPage->fileButton.get()), [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        if (chosen >= 100 && chosen <= 102)
        {
            // The result is ignored; the grid is redrawn after any load attempt, but only while
            // the bank page is shown.
            safeThis->loadBankFromSysexFile (chosen - 100, [safeThis] (bool)
            {
                if (safeThis != nullptr && safeThis->bankPageShown)
                {
                    auto& grid = *safeThis->bankPage->grid;
                    grid.setContent (grid.getMode(), grid.getModeValue());
                }
            });
        }
        else if (chosen >= 200 && chosen <= 202)
        {
            safeThis->saveBankToFile (chosen - 200);
        }
    });
}

void MainComp::showProgramCellMenu (int bank, int program)
{
    auto& state = getState();
    auto* source = state.getSynthBank (bank);

    // An invalid bank or slot shows no menu at all.
    if (source == nullptr || ! Bank_Program::isValidSlot (program))
        return;

    auto* clipboard = getClipboardProgram();
    const auto slotName = source->getProgramName (program);

    PopupMenu menu;
    menu.addItem (1, "Copy Program: " + slotName);
    menu.addItem (2, "Paste " + (clipboard != nullptr ? clipboard->getName() : String()));
    menu.addSeparator();
    menu.addItem (3, "Save " + slotName);
    menu.addItem (4, "Load Program ");

    SafePointer<MainComp> safeThis (this);

    showMenu (state, menu, atTheMouse(), [safeThis, bank, program] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        auto& self = *safeThis;
        // The bank is fetched again because the answer arrives after the menu closes; slotName in
        // the labels came from build time.
        auto* slotBank = self.getState().getSynthBank (bank);

        if (slotBank == nullptr)
            return;

        switch (chosen)
        {
            case 1:
                // The right click has already taken this program into the edit buffer.
                self.copyEditBuffer();
                break;

            case 2:
                // true sends the paste into the synth bank slot that was clicked, not into the
                // edit buffer.
                self.pasteProgram (true, bank, program);
                break;

            case 3:
                // The file gets this slot's program as an edit-buffer dump, named after the slot
                // at answer time.
                self.saveProgramToFile (slotBank->makeEditBufferDump (program), slotBank->getProgramName (program));
                break;

            case 4:
                self.fileDialogs().browseProgramFile ([safeThis, bank, program] (bool loaded)
                {
                    if (safeThis == nullptr || ! loaded)
                        return;

                    auto& linkState = safeThis->getState();
                    auto* loadedProgram = safeThis->fileMan.getProgram();
                    auto* target = linkState.getSynthBank (bank);

                    if (loadedProgram == nullptr || target == nullptr)
                        return;

                    // The loaded program replaces the slot; the grid is redrawn, and then both the
                    // bank and the edit buffer are announced.
                    target->setProgram (program, loadedProgram->getData());

                    auto& grid = *safeThis->bankPage->grid;
                    grid.setContent (grid.getMode(), grid.getModeValue());

                    linkState.postMessage (MidiStateCode::bankChanged, 0, 0, 0);
                    linkState.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
                });
                break;

            default:
                break;
        }
    });
}

//==============================================================================
// The write dialog's "WRITE": the edit buffer, with the name and category the
// dialog's display shows, goes to the synthesizer as one ProgramDump for the
// bank and slot the display shows, and into that slot of the local bank, which
// reaches the bank data file at shut-down. Then the dialog closes.
void MainComp::writeProgram()
{
    // Only an open dialog can write; otherwise it is left as it is.
    if (! writeDialogOpen || writeDialog == nullptr)
        return;

    auto& state = getState();
    const auto& display = *writeDialog->display;
    const int bank = display.bank, slot = display.program;
    auto* target = state.getSynthBank (bank);

    if (target != nullptr && Bank_Program::isValidSlot (slot))
    {
        uint8 record[ProgramLayout::recordSize];
        // The edit buffer is copied into a local record, so the name and category from the display
        // change only the written copy.
        DSI_Program::copyRecord (processor->getHostPresetBank().getCurrentData(), record);
        DSI_Program::writeName (record, display.name);
        record[ProgramLayout::categoryByte] = (uint8) display.category;

        // The send result is not checked, so the local slot is stored even when the output is
        // closed.
        sendProgramDump (state, record, bank, slot);
        target->setProgramBytes (slot, record, ProgramLayout::recordSize);
        state.postMessage (MidiStateCode::bankChanged, 0, 0, 0);
    }

    // Once the dialog is open it closes here in every case, including when the bank or slot was
    // invalid and nothing was written.
    showWriteDialog (false);
}

//==============================================================================
// Bank transmission: one ProgramDump per tick of the timer, each naming its
// bank and slot, A then B then C for all banks. The transfer's flags in the link
// state decide: once "CANCEL" has ended the transfer nothing more is sent.
void MainComp::beginTransmission (int firstBank)
{
    // Position is set before the timer starts and before the first send, which goes out at once
    // instead of one tick later.
    transmitBankNumber = firstBank;
    transmitSlot = 0;
    startTimer (transmitIntervalMs);
    transmitNextProgram();
}

bool MainComp::isTransmitting() const
{
    auto& state = getState();
    const int mode = state.transferMode.load();

    // The overlay must exist too, because each send updates it.
    return state.transferActive.load() && progressOverlay != nullptr
            && (mode == TransferMode::transmitBank || mode == TransferMode::transmitAllBanks);
}

void MainComp::timerCallback()
{
    // The timer stops itself here once the transfer has ended, for example after "CANCEL".
    if (! isTransmitting())
    {
        stopTimer();
        return;
    }

    // A timer may come a little early (JUCE counts a new timer's first period
    // from its own last round); the programs never follow each other sooner
    // than the interval.
    const double sinceLast = Time::getMillisecondCounterHiRes() - lastTransmitTime;

    if (sinceLast < (double) transmitIntervalMs)
    {
        // If the interval were 50 ms and 38.2 ms had passed, the timer restarts for ceil(11.8) =
        // 12 ms; jmax keeps the delay at 1 ms or more.
        startTimer (jmax (1, (int) std::ceil ((double) transmitIntervalMs - sinceLast)));
        return;
    }

    // After a shortened wait the normal period is restored.
    if (getTimerInterval() != transmitIntervalMs)
        startTimer (transmitIntervalMs);

    transmitNextProgram();
}

void MainComp::transmitNextProgram()
{
    auto& state = getState();
    // The mode is read once here and decides below whether to move on to the next bank.
    const int mode = state.transferMode.load();

    if (! isTransmitting())
    {
        stopTimer();
        return;
    }

    auto* bank = state.getSynthBank (transmitBankNumber);

    // A bank or slot that does not exist ends the whole transfer.
    if (bank == nullptr || ! Bank_Program::isValidSlot (transmitSlot))
    {
        stopTimer();
        endTransfer();
        return;
    }

    // With the output closed nothing goes out and nothing moves: the overlay
    // stays until "CANCEL", as a receive from a silent synthesizer does.
    if (! sendProgramDump (state, bank->copyProgram (transmitSlot).data(), transmitBankNumber, transmitSlot))
        return;

    // The time is recorded only after an actual send, so the pacing in timerCallback measures from
    // real sends.
    lastTransmitTime = Time::getMillisecondCounterHiRes();

    // The label shows the bank letter and the slot counted from 1: bank 1, slot 4 shows "B:5".
    progressOverlay->setValue (transmitSlot, bankLetter (transmitBankNumber) + ":" + String (transmitSlot + 1));

    // The slot advances after each send; the code below runs only once a bank's last slot has gone
    // out.
    if (++transmitSlot < ProgramLayout::numSlots)
        return;

    // For all banks, the last slot of bank 0 moves on to slot 0 of bank 1; after the last bank, or
    // after a single bank, the transfer ends.
    if (mode == TransferMode::transmitAllBanks && transmitBankNumber < ProgramLayout::numSynthBanks - 1)
    {
        ++transmitBankNumber;
        transmitSlot = 0;
        return;
    }

    stopTimer();
    endTransfer();
}
