#include "editor/MainComp.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

MainComp::MainComp (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse),
      fileMan (processorToUse.getState().getFileChooserRunner())
{
    auto& state = getState();

    buildUi();

    state.addListener (this);
    layoutPages();

    // Without usable settings the connection check opens, unless an earlier
    // editor was closed while its check was open: then the mark is cleared.
    if (state.settingsReset.load() && ! state.synthOnline.load())
        showMidiScan (! state.scanning.load());

    state.editorOpen = true;

    // Messages queued before this editor listened for them (the off-line
    // notice of the connection check in buildUi among them) are routed by the
    // first update.
    triggerAsyncUpdate();
}

MainComp::~MainComp()
{
    // A transfer cannot outlive its progress overlay: the next program dump
    // must not be taken for part of a bank.
    getState().endTransfer();

    deletePanels();
    cancelPendingUpdate();
    stopTimer();
}

MidiCntrState& MainComp::getState() const noexcept
{
    return processor->getState();
}

//==============================================================================
void MainComp::buildUi()
{
    auto& state = getState();

    state.addStateListener (this);

    state.transferActive = false;
    state.receivingBanks = false;

    bankPage = std::make_unique<BankComp> (*processor);
    addChildComponent (*bankPage);
    bankPage->okButton->addChangeListener (this);
    bankPage->addChangeListener (this);

    editorPage = std::make_unique<EditorPanel> (*processor);
    addChildComponent (*editorPage);
    sequencerPage = std::make_unique<SeqPanel> (*processor);
    addChildComponent (*sequencerPage);
    editorPage->addChangeListener (this);
    sequencerPage->addChangeListener (this);
    editorPage->setVisible (true);

    magnifiedView = std::make_unique<FlashPanel> (*processor);
    addChildComponent (*magnifiedView);
    magnifiedView->addChangeListener (this);

    keyboardDrawer = std::make_unique<KeyBrd> (state);
    addChildComponent (*keyboardDrawer);
    keyboardDrawer->addChangeListener (this);
    keyboardDrawer->setAlwaysOnTop (true);
    keyboardDrawer->setVisible (true);

    appBar = std::make_unique<AppBar> (state);
    appBar->setVisible (true);
    addAndMakeVisible (*appBar);
    appBar->setBounds (0, 0, designWidth, topBarHeight);

    for (auto* button : appBar->getButtons())
        button->addListener (this);

    appBar->getMenuButton().addChangeListener (this);
    appBar->getChannelLabel().addChangeListener (this);
    appBar->getChannelLabel().setText ("Chan: " + String (state.midiChannel.load()));

    // No NRPN number selected before this editor opened completes an edit.
    state.resetNrpnReceive();

    pageCode = editorPageCode;
    editorPage->lcd->addChangeListener (this);
    editorPage->sequencerButton->addChangeListener (this);
    sequencerPage->programButton->addChangeListener (this);

    refreshFromEditBuffer();

    setBounds (getX(), getY(), designWidth, designHeight);

    if (! state.editorShownOnce.load() && ! writeDialogOpen)
        showAboutPanel (true, firstOpeningAboutMs);

    state.editorShownOnce = true;

    // The global dump answers whether the synthesizer is on line.
    state.checkConnection();
}

//==============================================================================
void MainComp::layoutPages()
{
    const int w = getWidth(), h = getHeight();
    const float s = (float) ((double) w / (double) designWidth);

    processor->guiScale = s;

    appBar->setBounds (appBar->getX(), appBar->getY(), w, topBarHeight);

    keyboardDrawer->setScale (s);
    const int k = keyboardDrawer->getY();

    if (writeDialogOpen && writeDialog != nullptr)
        writeDialog->layoutPage (w, k - topBarHeight);

    if (midiSetupShown && midiSetup != nullptr)
        midiSetup->setBounds (midiSetup->getX(), midiSetup->getY(), w, h);

    if (bankPageShown)
    {
        editorPage->setBounds (0, topBarHeight, w, (int) (164.0f * s));
        bankPage->layoutPage (w, k - 24);
        bankPage->setAlwaysOnTop (false);
        bankPage->setAlwaysOnTop (true);
    }
    else if (pageCode == editorPageCode)
    {
        sequencerPage->setVisible (false);
        editorPage->setBounds (0, topBarHeight, w, k - topBarHeight);
        editorPage->setScale (s);

        if (! editorPage->isVisible())
            editorPage->setVisible (true);
    }

    if (pageCode == sequencerPageCode)
    {
        sequencerPage->setBounds (0, topBarHeight, w, k - topBarHeight);
        sequencerPage->setScale (s);
        sequencerPage->setVisible (true);

        // The miniature of the editor page beside the four tracks.
        editorPage->setBounds ((int) (680.0f * s), (int) (200.0f * s + 23.0f), (int) (456.0f * s), (int) (264.0f * s));

        if (! sequencerPage->singleTrack)
        {
            editorPage->setScale (s * miniatureScale);
            editorPage->toFront (false);
            editorPage->setVisible (true);
        }
    }
}

void MainComp::resized()
{
    auto& state = getState();

    if (! state.editorOpen.load())
        return;

    layoutPages();
    state.setSetting (6, String (getWidth()));
    state.setSetting (7, String (getHeight()));
}

void MainComp::setPage (int newPageCode)
{
    pageCode = newPageCode;
    layoutPages();
}

//==============================================================================
void MainComp::showOverlay (int which, bool show, int arg)
{
    if (which == writeDialogOverlay)
        showWriteDialog (show);

    if (writeDialogOpen)
        return;

    if (which == bankPageOverlay)
        showBankPage (show);
    else if (which == aboutOverlay)
        showAboutPanel (show, arg);
    else if (which == midiSetupOverlay)
        showMidiSetup (show);
}

void MainComp::showBankPage (bool show)
{
    auto& state = getState();

    keyboardDrawer->setScale (processor->guiScale.load());

    if (pageCode != editorPageCode)
    {
        if (sequencerPage->singleTrack)
        {
            sequencerPage->showAllTracks();
            layoutPages();
            editorPage->setVisible (true);
        }

        pageCode = editorPageCode;
        layoutPages();
    }

    bankPageShown = show;

    if (show)
    {
        bankPage->useLoadedDataSwitch->onState = processor->useLoadedData.load();
        bankPage->useLoadedDataSwitch->repaint();
        bankPage->grid->setContent (0, state.currentBank.load());
        bankPage->grid->showSelectedRow (state.currentProgram.load());
    }
    else
    {
        bankPage->setBounds (0, topBarHeight, 10, 10);
    }

    bankPage->setVisible (show);
    layoutPages();
}

void MainComp::showAboutPanel (bool show, int autoCloseMs)
{
    auto& state = getState();

    aboutShown = show;

    if (! show && state.scanning.load())
    {
        state.scanning = false;
        retire (connectionCheck);
    }

    if (show)
    {
        retire (aboutPanel);

        aboutPanel = std::make_unique<AboutPanel> (autoCloseMs);
        addChildComponent (*aboutPanel);
        aboutPanel->setBounds (0, 0, getWidth(), getHeight());
        aboutPanel->setAlwaysOnTop (true);
        aboutPanel->addChangeListener (this);
        aboutPanel->enterModalStateWhileShown();
    }
    else if (aboutPanel != nullptr)
    {
        aboutPanel->close();
        retire (aboutPanel);
    }
}

void MainComp::showMidiSetup (bool show)
{
    auto& state = getState();

    midiSetupShown = show;

    if (show)
    {
        retire (midiSetup);

        midiSetup = std::make_unique<MIDI_Setup> (&state);
        addChildComponent (*midiSetup);
        midiSetup->addChangeListener (this);

        if (auto* ports = state.getPortControl())
        {
            ports->refreshOutputNames();
            ports->refreshInputNames();
            midiSetup->setPortLists (ports->inputNames, ports->outputNames);
            midiSetup->selectedInput = ports->inputIndex.load() + 1;
            midiSetup->selectedOutput = ports->outputIndex.load() + 1;
            midiSetup->inputOpen = ports->inputOpen.load();
            midiSetup->outputOpen = ports->outputOpen.load();
        }

        midiSetup->toFront (false);
        midiSetup->layoutPage (getWidth(), getHeight());

        state.checkConnection();
    }
    else if (midiSetup != nullptr)
    {
        state.loadOrSavePortSettings (1);
        retire (midiSetup);
    }
}

void MainComp::showWriteDialog (bool show)
{
    auto& state = getState();

    keyboardDrawer->setScale (processor->guiScale.load());
    writeDialogOpen = show;

    if (show)
    {
        retire (writeDialog);

        const auto& presetBank = processor->getHostPresetBank();
        const int bank = state.currentBank.load();
        const int program = state.currentProgram.load();

        writeDialog = std::make_unique<WriteSnd> (state, bank, program, presetBank.getCurrentName(),
                                                  presetBank.getCurrentByte (ProgramLayout::categoryByte));
        addChildComponent (*writeDialog);
        writeDialog->grid->setContent (0, bank);
        writeDialog->toFront (false);
        writeDialog->addChangeListener (this);
        writeDialog->writeButton->addChangeListener (this);
        writeDialog->cancelButton->addChangeListener (this);
        writeDialog->grid->showSelectedRow (program);
        writeDialog->layoutPage (getWidth(), keyboardDrawer->getY() - topBarHeight);
        writeDialog->setVisible (true);
    }
    else
    {
        retire (writeDialog);
    }
}

void MainComp::showMidiScan (bool show)
{
    getState().scanning = show;

    if (show)
    {
        retire (connectionCheck);

        connectionCheck = std::make_unique<MIDI_scan> (&getState());
        addChildComponent (*connectionCheck);
        connectionCheck->addChangeListener (this);
        connectionCheck->setAlwaysOnTop (true);
        connectionCheck->setVisible (true);
    }
    else
    {
        retire (connectionCheck);
    }
}

void MainComp::openLibrarian()
{
    if (librarian == nullptr)
    {
        librarian = std::make_unique<Lib_Manager_Win> (*processor);

        auto& content = librarian->getContent();
        content.getWindowButtons().addListener (this);
        content.setSize (1000, 620);
        librarian->centreWithSize (1000, 620);
    }

    librarian->setAlwaysOnTop (false);
    librarian->setAlwaysOnTop (true);
    librarian->setVisible (true);
}

void MainComp::bringKeyboardToFront()
{
    keyboardDrawer->setAlwaysOnTop (false);
    keyboardDrawer->setAlwaysOnTop (true);
}

//==============================================================================
void MainComp::startTransfer (int transferMode, int bank)
{
    auto& state = getState();

    retire (progressOverlay);

    progressOverlay = std::make_unique<ProgBar> (getWidth(), getHeight());
    addChildComponent (*progressOverlay);

    state.transferActive = true;
    state.transferMode = transferMode;

    progressOverlay->setAlwaysOnTop (true);
    progressOverlay->getCancelButton().addChangeListener (this);
    progressOverlay->enterModalState (true);

    if (transferMode == TransferMode::receiveBank || transferMode == TransferMode::receiveAllBanks)
    {
        state.receivingBanks = true;
        state.requestSysex (SysexRequest::programDump, bank, 0);
    }
}

void MainComp::endTransfer()
{
    getState().endTransfer();

    if (progressOverlay != nullptr)
    {
        progressOverlay->setVisible (false);

        if (progressOverlay->isCurrentlyModal (false))
            progressOverlay->exitModalState (0);

        // Often called from inside the overlay's own "CANCEL" click.
        retire (progressOverlay);
    }
}

//==============================================================================
void MainComp::refreshFromEditBuffer()
{
    auto& state = getState();
    const auto& presetBank = processor->getHostPresetBank();
    const int category = presetBank.getCurrentByte (ProgramLayout::categoryByte);

    editorPage->lcd->setProgram (state.currentBank.load(), state.currentProgram.load(), category,
                                 presetBank.getCurrentName(), ParDes::categoryName (category));
    editorPage->refreshFromEditBuffer();
    magnifiedView->refreshShownGroup();
    sequencerPage->refreshFromEditBuffer();
}

void MainComp::handleMidiStateMessage (uint64 word)
{
    // Routing of the synthesizer's messages to the pages (status texts,
    // parameter values, transfer progress, wheels) goes here.
    ignoreUnused (word);
}

void MainComp::handleAsyncUpdate()
{
    const auto words = getState().takeMessages();

    for (const auto word : words)
        handleMidiStateMessage (word);
}

void MainComp::midiStateChanged (MidiCntrState*)
{
    // Called on the posting thread with the state's lock held: only schedule.
    triggerAsyncUpdate();
}

void MainComp::commandPosted()
{
    triggerAsyncUpdate();
}

void MainComp::auxiliaryChanged() {}

//==============================================================================
void MainComp::qelbutClicked (int buttonId)
{
    // The actions of the top bar's and the pages' buttons by id ("MIDI",
    // "BANK", "FILE", "EDIT", "Send", "Recv", "WRITE", "PROGRAM",
    // "SEQUENCER") go here.
    ignoreUnused (buttonId);
}

void MainComp::qelbutStateChanged (QelBut* button)
{
    // Tested in this order; the first match acts. Still to come in front of
    // these: the bank page's "OK" and the page buttons "SEQUENCER" and
    // "PROGRAM" (handed on by id); after the transfer: the write dialog's "WRITE".
    auto& state = getState();

    if (state.transferActive.load() && progressOverlay != nullptr
         && button == &progressOverlay->getCancelButton())
    {
        endTransfer();
        return;
    }

    if (writeDialogOpen && writeDialog != nullptr && button == writeDialog->cancelButton.get())
    {
        keyboardDrawer->setScale (processor->guiScale.load());
        writeDialogOpen = false;
        retire (writeDialog);
    }
}

void MainComp::changeListenerCallback (ChangeBroadcaster* source)
{
    // Tested in this order; the first match acts. Still to come: the menu
    // button (librarian window), the channel label (channel menu), the
    // program display's zones, the sequencer page's and the editor page's
    // commands (before the about panel); the MIDI setup page's and the bank
    // page's commands (before the connection check); the keyboard drawer and
    // the magnified view (after it).
    if (source == nullptr)
        return;

    if (aboutPanel != nullptr && source == aboutPanel.get())
    {
        if (aboutShown && ! writeDialogOpen)
            showAboutPanel (false, 0);

        return;
    }

    if (connectionCheck != nullptr && source == connectionCheck.get())
    {
        if (getState().scanning.load())
            showMidiScan (false);

        return;
    }
}

void MainComp::windowButtonPressed (Component* sender, int code)
{
    // The librarian window's minimise, full-screen and hide buttons go here.
    ignoreUnused (sender, code);
}

void MainComp::timerCallback() {}

//==============================================================================
void MainComp::deletePanels()
{
    auto& state = getState();

    // From here on no message or key command reaches this component.
    state.removeListener (this);
    state.removeStateListener (this);

    const auto discard = [] (auto& component)
    {
        if (component != nullptr && component->isCurrentlyModal (false))
            component->exitModalState (0);

        component.reset();
    };

    discard (appBar);
    discard (editorPage);
    discard (sequencerPage);
    discard (bankPage);
    discard (keyboardDrawer);
    discard (midiSetup);
    discard (connectionCheck);
    discard (aboutPanel);
    discard (writeDialog);
    discard (progressOverlay);
    programClipboard.reset();
    clipboardHasProgram = false;
    discard (magnifiedView);
    discard (librarian);

    deferredDeleter.deleteAllNow();
    removeAllChildren();
}
