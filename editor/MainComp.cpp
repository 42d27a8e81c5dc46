/*
 * Serves as the editor's root component. It builds the pages, the top bar and the keyboard drawer,
 * creates and retires overlays on demand, and turns everything that reaches it into commands.
 * Button clicks arrive through qelbutClicked and qelbutStateChanged, children post change messages
 * whose pending fields changeListenerCallback reads, and the state's queued MIDI words are taken
 * in handleAsyncUpdate and decoded in handleMidiStateMessage. After opening, each resize runs
 * layoutPages, which scales the pages to the width, fits the overlays with PixelFit and then
 * restores the stacking order through bringKeyboardToFront. While a file dialog shows, the input
 * shields hold this editor and the librarian window.
 */
#include "editor/MainComp.h"
#include "editor/PixelFit.h"
#include "synth/RavlexAudioProcessor.h"
#include <algorithm>

using namespace juce;

MainComp::MainComp (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse),
      fileMan (processorToUse.getState().getFileChooserRunner(), this)
{
    auto& state = getState();

    // buildUi must come before layoutPages, which uses the pages and the keyboard drawer that
    // buildUi makes.
    buildUi();

    // The file dialogs of the menus give the keys back to the computer-keyboard strip.
    fileMan.setKeyboardHome (keyboardDrawer->computerKeys.get());

    state.addListener (this);
    layoutPages();

    // Without usable settings the connection check opens, unless an earlier
    // editor was closed while its check was open: then the mark is cleared.
    if (state.settingsReset.load() && ! state.synthOnline.load())
        showMidiScan (! state.scanning.load());

    // Until this flag is set, resized returns at once, so the setBounds inside buildUi neither
    // runs layoutPages nor stores a size in the settings.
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

    // deletePanels removes the state listeners first and cancelPendingUpdate then drops an update
    // already scheduled, so handleAsyncUpdate never reaches the deleted children.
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

    // Flags left by an earlier editor are cleared, so no transfer or bank reception is marked
    // active without an overlay.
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
    // Only the editor page starts visible; the other pages are added hidden.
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
    appBar->setBounds (0, 0, PageDesign::width, PageDesign::topBarHeight);

    // Each top-bar button reports its clicks to this component.
    for (auto* button : appBar->getButtons())
        button->addListener (this);

    appBar->getMenuButton().addChangeListener (this);
    appBar->getChannelLabel().addChangeListener (this);
    // The label shows the stored channel; a click on it opens the channel menu through
    // changeListenerCallback.
    appBar->getChannelLabel().setText ("Chan: " + String (state.midiChannel.load()));

    // No NRPN number selected before this editor opened completes an edit.
    state.resetNrpnReceive();

    inputShield = std::make_unique<InputShield>();
    addChildComponent (*inputShield);
    // A press on the shield while a dialog holds the editor brings that dialog forward.
    inputShield->onPress = [this] { bringDialogForward(); };

    // The editor page is the starting page; the LCD, the sequencer button and the program button
    // report back as change messages.
    pageCode = editorPageCode;
    editorPage->lcd->addChangeListener (this);
    editorPage->sequencerButton->addChangeListener (this);
    sequencerPage->programButton->addChangeListener (this);

    refreshFromEditBuffer();

    setBounds (getX(), getY(), PageDesign::width, PageDesign::height);

    // The about panel appears only at the first opening and closes itself after
    // firstOpeningAboutMs; it stays away while the write dialog is open.
    if (! state.editorShownOnce.load() && ! writeDialogOpen)
        showAboutPanel (true, firstOpeningAboutMs);

    state.editorShownOnce = true;

    // The global dump answers whether the synthesizer is on line.
    state.checkConnection();
}

//==============================================================================
void MainComp::layoutPages()
{
    const int w = getWidth();
    const float s = PageDesign::scaleFor (w);

    // The scale is stored in the processor so that later scaling of the drawer, as in
    // showBankPage, uses the same value.
    processor->guiScale = s;

    // The top bar keeps its pixels; an editor too narrow for them draws it smaller.
    PixelFit::place (*appBar, { appBar->getX(), appBar->getY(), w, PageDesign::topBarHeight }, PixelFit::factor (w, AppBar::neededWidth()));

    keyboardDrawer->setScale (s);
    // k is the top of the keyboard drawer, where the pages end.
    const int k = keyboardDrawer->getY();

    if (writeDialogOpen && writeDialog != nullptr)
        layoutWriteDialog();

    // false only resizes the page and leaves its children where they are.
    if (midiSetupShown && midiSetup != nullptr)
        layoutMidiSetup (false);

    if (bankPageShown)
    {
        // The strip of the editor page above the bank page follows every resize.
        editorPage->setBounds (0, PageDesign::topBarHeight, w, (int) (164.0f * s));
        editorPage->setScale (s);

        // The bank page gets the width and k - 24 as its area, fitted to BankComp::neededWidth.
        const float fit = PixelFit::factor (w, BankComp::neededWidth);
        PixelFit::layOut (*bankPage, w, k - 24, fit, [this] (int pw, int ph) { bankPage->layoutPage (pw, ph); });
    }
    else if (pageCode == editorPageCode)
    {
        // On the editor page the sequencer page is hidden and the editor page fills the space from
        // the top bar down to the drawer.
        sequencerPage->setVisible (false);
        editorPage->setBounds (0, PageDesign::topBarHeight, w, k - PageDesign::topBarHeight);
        editorPage->setScale (s);

        if (! editorPage->isVisible())
            editorPage->setVisible (true);
    }

    if (pageCode == sequencerPageCode)
    {
        sequencerPage->setBounds (0, PageDesign::topBarHeight, w, k - PageDesign::topBarHeight);
        sequencerPage->setScale (s);
        sequencerPage->setVisible (true);

        // The miniature of the editor page beside the four tracks.
        editorPage->setBounds ((int) (680.0f * s), (int) (200.0f * s + 23.0f), (int) (456.0f * s), (int) (264.0f * s));

        // At s = 1 the miniature sits at (680, 223), 456 by 264 pixels. In single-track mode it is
        // not shown, since sequencerCommand has moved the editor page away.
        if (! sequencerPage->singleTrack)
        {
            editorPage->setScale (s * miniatureScale);
            editorPage->toFront (false);
            editorPage->setVisible (true);
        }
    }

    // Overlays are fitted after the pages, and the stacking order is restored last.
    layoutOverlays();
    bringKeyboardToFront();
}

void MainComp::layoutOverlays()
{
    const int w = getWidth(), h = getHeight();

    // The magnified view covers the whole area, with its frame centred in it.
    if (magnifiedView->isVisible())
    {
        // A shown view is fitted for its section and its group is placed again at the new size; a
        // hidden view is only kept at full size with a fit of 1.
        placeMagnifiedView (magnifiedView->shownSection);
        magnifiedView->placeShownGroup (magnifiedView->getWidth(), magnifiedView->getHeight());
    }
    else
        PixelFit::place (*magnifiedView, { 0, 0, w, h }, 1.0f);

    // The smaller of the width fit and the height fit makes the whole panel fit both ways: fits of
    // 0.8 and 1 give 0.8.
    if (aboutPanel != nullptr)
        PixelFit::place (*aboutPanel, { 0, 0, w, h }, jmin (PixelFit::factor (w, AboutPanel::neededWidth),
                                                             PixelFit::factor (h, AboutPanel::neededHeight)));

    if (progressOverlay != nullptr)
    {
        const float fit = jmin (PixelFit::factor (w, ProgBar::neededWidth), PixelFit::factor (h, ProgBar::neededHeight));
        PixelFit::layOut (*progressOverlay, w, h, fit, [this] (int pw, int ph) { progressOverlay->layoutBox (pw, ph); });
    }

    // The check centres its own box in the new width.
    if (connectionCheck != nullptr)
        connectionCheck->layoutBox();
}

void MainComp::placeMagnifiedView (int section)
{
    // The view takes the whole area. Its frame keeps its 1.5 times magnified
    // pixels wherever they fit; in an editor too small for them the whole
    // view is drawn smaller, so that every control of the section stays inside
    // the editor and can be reached.
    const auto needed = magnifiedView->neededSize (section);
    const float fit = jmin (PixelFit::factor (getWidth(), needed.x), PixelFit::factor (getHeight(), needed.y));

    PixelFit::place (*magnifiedView, getLocalBounds(), fit);
}

void MainComp::layoutWriteDialog()
{
    const float fit = PixelFit::factor (getWidth(), WriteSnd::neededWidth);
    // The dialog's height runs from the top bar to the drawer, and only the width decides its fit.
    const int height = keyboardDrawer->getY() - PageDesign::topBarHeight;

    PixelFit::layOut (*writeDialog, getWidth(), height, fit, [this] (int pw, int ph) { writeDialog->layoutPage (pw, ph); });
}

void MainComp::layoutMidiSetup (bool placeChildren)
{
    const int w = getWidth(), h = getHeight();
    // The height fit leaves out the top bar, below which the page sits.
    const float fit = jmin (PixelFit::factor (w, MIDI_Setup::neededWidth),
                            PixelFit::factor (h - PageDesign::topBarHeight, MIDI_Setup::neededHeight));

    PixelFit::layOut (*midiSetup, w, h, fit, [this, placeChildren] (int pw, int ph)
    {
        // true only when the page is created: layoutPage places the children and shows the page,
        // which has to follow the lists and flags set in showMidiSetup. On a resize only the size
        // changes, at the page's present position.
        if (placeChildren)
            midiSetup->layoutPage (pw, ph);
        else
            midiSetup->setBounds (midiSetup->getX(), midiSetup->getY(), pw, ph);
    });
}

void MainComp::resized()
{
    auto& state = getState();

    if (! state.editorOpen.load())
        return;

    layoutPages();
    // The size is stored as text in settings 6 and 7.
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
    // The write dialog is opened or closed first; while it is open, every other overlay request,
    // closing included, is ignored.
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

    // The bank page sits under a strip of the editor page, so the sequencer page is left first,
    // and single-track mode is undone so the editor page comes back.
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
        // The page starts from the processor's switch, the current bank and the current program's
        // row.
        bankPage->useLoadedDataSwitch->onState = processor->useLoadedData.load();
        bankPage->useLoadedDataSwitch->repaint();
        bankPage->grid->setContent (0, state.currentBank.load());
        bankPage->grid->showSelectedRow (state.currentProgram.load());
    }
    else
    {
        // A hidden bank page is shrunk to 10 by 10 below the top bar.
        bankPage->setBounds (0, PageDesign::topBarHeight, 10, 10);
    }

    bankPage->setVisible (show);
    layoutPages();
}

void MainComp::showAboutPanel (bool show, int autoCloseMs)
{
    auto& state = getState();

    aboutShown = show;

    // A connection check still searching the ports goes on: the first
    // opening's about panel closes itself after two seconds, long before a
    // search over several devices ends.
    const bool checkSearching = connectionCheck != nullptr && connectionCheck->isSearching();

    // Closing the about panel also retires a check that has ended, together with its box; a check
    // still searching is kept.
    if (! show && state.scanning.load() && ! checkSearching)
    {
        state.scanning = false;
        retire (connectionCheck);
    }

    if (show)
    {
        // An earlier panel is retired first, so only one exists at a time.
        retire (aboutPanel);

        aboutPanel = std::make_unique<AboutPanel> (autoCloseMs);
        addChildComponent (*aboutPanel);
        aboutPanel->setBounds (0, 0, getWidth(), getHeight());
        aboutPanel->addChangeListener (this);
        aboutPanel->show();
        layoutOverlays();
    }
    else if (aboutPanel != nullptr)
    {
        aboutPanel->close();
        retire (aboutPanel);
    }

    bringKeyboardToFront();
}

void MainComp::showMidiSetup (bool show)
{
    auto& state = getState();

    midiSetupShown = show;

    if (show)
    {
        // Each showing gets a fresh page, and the old one is retired.
        retire (midiSetup);

        midiSetup = std::make_unique<MIDI_Setup> (&state);
        addChildComponent (*midiSetup);
        midiSetup->addChangeListener (this);

        if (auto* ports = state.getPortControl())
        {
            // Names are refreshed before the lists are handed over. Selections are device indices
            // plus one, because position 0 of each list is "NONE".
            ports->refreshOutputNames();
            ports->refreshInputNames();
            midiSetup->setPortLists (ports->inputNames, ports->outputNames);
            midiSetup->selectedInput = ports->inputIndex.load() + 1;
            midiSetup->selectedOutput = ports->outputIndex.load() + 1;
            midiSetup->inputOpen = ports->inputOpen.load();
            midiSetup->outputOpen = ports->outputOpen.load();
        }

        layoutMidiSetup (true);
        bringKeyboardToFront();

        // The answer reaches the page's status label through handleMidiStateMessage.
        state.checkConnection();
    }
    else if (midiSetup != nullptr)
    {
        // Port settings are saved before the page goes.
        state.loadOrSavePortSettings (1);
        retire (midiSetup);
        bringKeyboardToFront();
    }
}

void MainComp::showWriteDialog (bool show)
{
    auto& state = getState();

    keyboardDrawer->setScale (processor->guiScale.load());
    writeDialogOpen = show;

    if (show)
    {
        // Each opening builds a fresh dialog from the current bank and program and the preset's
        // name and category byte.
        retire (writeDialog);

        const auto& presetBank = processor->getHostPresetBank();
        const int bank = state.currentBank.load();
        const int program = state.currentProgram.load();

        writeDialog = std::make_unique<WriteSnd> (state, bank, program, presetBank.getCurrentName(),
                                                  presetBank.getCurrentByte (ProgramLayout::categoryByte));
        addChildComponent (*writeDialog);
        writeDialog->grid->setContent (0, bank);
        writeDialog->addChangeListener (this);
        writeDialog->writeButton->addChangeListener (this);
        writeDialog->cancelButton->addChangeListener (this);
        // The grid shows the current bank with the current program's row selected.
        writeDialog->grid->showSelectedRow (program);
        layoutWriteDialog();
        writeDialog->setVisible (true);
    }
    else
    {
        retire (writeDialog);
    }

    bringKeyboardToFront();
}

void MainComp::showMidiScan (bool show)
{
    // The flag is set before the check exists and cleared even when no check exists, so it follows
    // each request.
    getState().scanning = show;

    if (show)
    {
        // An old check is retired before a new one starts its search.
        retire (connectionCheck);

        connectionCheck = std::make_unique<MIDI_scan> (&getState());
        addChildComponent (*connectionCheck);
        connectionCheck->addChangeListener (this);
        connectionCheck->setVisible (true);
    }
    else
    {
        retire (connectionCheck);
    }

    bringKeyboardToFront();
}

void MainComp::openLibrarian()
{
    // The window is made once; hiding only makes it invisible, and the same window is shown again
    // later.
    if (librarian == nullptr)
    {
        librarian = std::make_unique<Lib_Manager_Win> (*processor);

        auto& content = librarian->getContent();
        // Its window buttons arrive at windowButtonPressed.
        content.getWindowButtons().addListener (this);
        content.setSize (1000, 620);
        librarian->centreWithSize (1000, 620);

        // Set once: where JUCE cannot change the flag of a native window (X11)
        // it builds a new one for every change.
        librarian->setAlwaysOnTop (true);

        // A dialog of the librarian's pages holds this editor still too.
        librarian->setWindowsOnHold (this);
        content.getInputShield().onPress = [this] { bringDialogForward(); };
        // The new window's shield takes the current hold at once.
        holdWindows();
    }

    // A window that shows comes up in front; one already showing is brought there.
    if (librarian->isVisible())
        librarian->toFront (false);
    else
        librarian->setVisible (true);

    librarianWatch.start();
}

void MainComp::hideLibrarian()
{
    librarianWatch.stop();

    if (librarian != nullptr)
        librarian->setVisible (false);
}

// Stacking from back to front: the bank page (when shown), the MIDI setup page, the write dialog,
// the drawer, the magnified view (when visible), the connection check, the progress overlay, the
// about panel and the input shield. Children that do not exist are skipped.
void MainComp::bringKeyboardToFront()
{
    // Clearing and setting a child's always-on-top flag brings it in front of
    // its siblings; raised in this order, each ends in front of the one before.
    const auto raise = [] (Component* child)
    {
        if (child != nullptr)
        {
            child->setAlwaysOnTop (false);
            child->setAlwaysOnTop (true);
        }
    };

    // What the drawer covers when it is used.
    if (bankPageShown)
        raise (bankPage.get());

    raise (midiSetup.get());
    raise (writeDialog.get());   // "WRITE" stays reachable above the bank page and the MIDI setup page
    raise (keyboardDrawer.get());

    // What stays in front of the drawer.
    if (magnifiedView->isVisible())
        raise (magnifiedView.get());

    raise (connectionCheck.get());
    raise (progressOverlay.get());
    raise (aboutPanel.get());
    raise (inputShield.get());
}

//==============================================================================
void MainComp::holdForDialog (FileMan& dialogs)
{
    // The same dialog set may be listed more than once; releaseAfterDialog removes all its
    // entries.
    dialogsShown.push_back (&dialogs);
    holdWindows();
}

void MainComp::releaseAfterDialog (FileMan& dialogs)
{
    // Null entries are dropped in the same pass.
    dialogsShown.erase (std::remove_if (dialogsShown.begin(), dialogsShown.end(),
                                        [&dialogs] (const auto& shown) { return shown == nullptr || shown == &dialogs; }),
                        dialogsShown.end());
    holdWindows();
}

bool MainComp::isHeldByDialog() const
{
    // The editor is held while any entry is non-null.
    return std::any_of (dialogsShown.begin(), dialogsShown.end(), [] (const auto& shown) { return shown != nullptr; });
}

void MainComp::holdWindows()
{
    const bool dialogShows = isHeldByDialog();

    // The librarian is also held during a transfer, since the progress overlay is a child of this
    // editor only.
    if (librarian != nullptr)
        librarian->getContent().getInputShield().setHeld (dialogShows || progressOverlay != nullptr);

    if (inputShield != nullptr)
    {
        // The editor's own shield follows only the dialogs and is then raised to the very front.
        inputShield->setHeld (dialogShows);
        bringKeyboardToFront();
    }
}

void MainComp::bringDialogForward()
{
    // The search runs newest first, so the dialog listed last is the one brought forward.
    for (auto shown = dialogsShown.rbegin(); shown != dialogsShown.rend(); ++shown)
    {
        if (*shown != nullptr)
        {
            (*shown)->bringDialogToFront();
            return;
        }
    }
}

void MainComp::focusOfChildComponentChanged (FocusChangeType)
{
    if (inputShield != nullptr)
        inputShield->keysEntered();
}

//==============================================================================
void MainComp::startTransfer (int transferMode, int bank)
{
    auto& state = getState();

    // An earlier progress overlay is replaced.
    retire (progressOverlay);

    progressOverlay = std::make_unique<ProgBar> (getWidth(), getHeight());
    addChildComponent (*progressOverlay);

    // The state learns the mode before the first request goes out.
    state.transferActive = true;
    state.transferMode = transferMode;

    progressOverlay->getCancelButton().addChangeListener (this);
    progressOverlay->show();
    layoutOverlays();
    // The librarian is held while the overlay shows.
    holdWindows();

    if (transferMode == TransferMode::receiveBank || transferMode == TransferMode::receiveAllBanks)
    {
        state.receivingBanks = true;
        // Reception starts with program 0 of the given bank.
        state.requestSysex (SysexRequest::programDump, bank, 0);
    }
    else if (transferMode == TransferMode::transmitBank || transferMode == TransferMode::transmitAllBanks)
    {
        // Sending all banks starts from bank 0; sending one bank starts from the given bank.
        beginTransmission (transferMode == TransferMode::transmitAllBanks ? 0 : bank);
    }
}

void MainComp::endTransfer()
{
    // The state's transfer ends even when no overlay exists.
    getState().endTransfer();

    if (progressOverlay != nullptr)
    {
        // Often called from inside the overlay's own "CANCEL" click.
        retire (progressOverlay);
        holdWindows();
    }
}

//==============================================================================
void MainComp::refreshFromEditBuffer()
{
    auto& state = getState();
    const auto& presetBank = processor->getHostPresetBank();
    // The category comes from the host preset bank's current program and is shown on the LCD by
    // name.
    const int category = presetBank.getCurrentByte (ProgramLayout::categoryByte);

    editorPage->lcd->setProgram (state.currentBank.load(), state.currentProgram.load(), category,
                                 presetBank.getCurrentName(), ParDes::categoryName (category));
    editorPage->refreshFromEditBuffer();
    magnifiedView->refreshShownGroup();
    sequencerPage->refreshFromEditBuffer();
}

void MainComp::handleMidiStateMessage (uint64 word)
{
    auto& state = getState();

    // Word layout: the code from bit 44 up, the index or bank in bits 16 to 23 and the value or
    // program in bits 0 to 7. Example: (c << 44) | (3 << 16) | 100 gives code c, index 3 and value
    // 100.
    const int code = (int) (word >> 44);
    const int indexOrBank = (int) ((word >> 16) & 0xff);
    const int valueOrProgram = (int) (word & 0xff);

    switch (code)
    {
        case MidiStateCode::modWheel:
            // Only an index whose low seven bits are 1 moves the wheel, which takes the word's low
            // seven bits.
            if (((word >> 16) & 0x7f) == 1 && keyboardDrawer->modWheel != nullptr)
                keyboardDrawer->modWheel->setValue ((int) (word & 0x7f), false);
            break;

        case MidiStateCode::parameterChanged:
            showParameterValue (indexOrBank, valueOrProgram);
            break;

        case MidiStateCode::globalChanged:
            // Acts only while the MIDI setup page shows its global panel; the word's low seven
            // bits pick the control to repaint.
            if (midiSetupShown && midiSetup != nullptr)
                if (auto* panel = midiSetup->getGlobalPanel())
                    if (auto* control = panel->getControl ((int) (word & 0x7f)))
                        control->repaint();
            break;

        case MidiStateCode::transferFinished:
            endTransfer();
            break;

        case MidiStateCode::hostProgramSelected:
            // The librarian's preset list scrolls to the host's current program.
            if (librarian != nullptr)
                if (auto* presetPage = librarian->getContent().getPresetBankPage())
                    presetPage->getPresetList().showRow (state.readPluginProgramIndex());
            break;

        case MidiStateCode::editBufferReplaced:
            refreshFromEditBuffer();
            break;

        case MidiStateCode::synthOnline:
        case MidiStateCode::synthOffline:
        {
            // The same text goes to the top bar and to the MIDI setup page; on line, the global
            // panel is repainted as well.
            const String status (code == MidiStateCode::synthOnline ? StatusText::online : StatusText::offline);
            appBar->getStatusLabel().setText (status);

            if (midiSetupShown && midiSetup != nullptr)
            {
                midiSetup->statusLabel->setText (status);

                if (code == MidiStateCode::synthOnline)
                    if (auto* panel = midiSetup->getGlobalPanel())
                        panel->repaint();
            }
            break;
        }

        case MidiStateCode::transferProgress:
            if (progressOverlay != nullptr)
            {
                // Banks show as letters clamped to A to Z and programs count from 1: bank 2,
                // program 9 reads "C:10".
                const auto letter = String::charToString ((juce_wchar) ('A' + jlimit (0, 25, indexOrBank)));
                progressOverlay->setValue (valueOrProgram, letter + ":" + String (valueOrProgram + 1));
            }
            break;

        case MidiStateCode::bankChanged:
            // The grid reloads in its present mode.
            bankPage->grid->setContent (bankPage->grid->getMode(), bankPage->grid->getModeValue());
            break;

        case MidiStateCode::pitchBend:
            if (keyboardDrawer->pitchWheel != nullptr)
                keyboardDrawer->pitchWheel->setValue ((int) ((word >> 7) & 0x7f), false);
            break;

        default:   // notes and key commands change nothing here
            break;
    }
}

void MainComp::showParameterValue (int index, int value)
{
    // Indexes outside the program's parameters are ignored.
    if (index < 0 || index >= ProgramLayout::numParameters)
        return;

    // 0 to 114 are control values; 115 to 119 change nothing here.
    if (index <= 114)
    {
        editorPage->setControlValue (editorPage->controls[index], value);
        magnifiedView->setControlValue (magnifiedView->controls[index], value);

        // The sequencer page mirrors some of the controls from 95 on.
        if (index >= 95)
            sequencerPage->setControlValue (editorPage->controls[index], value);

        return;
    }

    // 120 to 183 are sequencer steps, 16 per track: 137 gives track 1, step 1.
    if (index >= 120 && index <= 183)
        if (auto* track = sequencerPage->getTrack ((index - 120) / 16))
            track->setStep ((index - 120) % 16, value);
}

void MainComp::requestEditBuffer()
{
    getState().requestSysex (SysexRequest::editBufferDump, 0, 0);
}

void MainComp::lcdClicked (int zone)
{
    if (zone == LcdClickZone::programNumber)
    {
        showProgramMenu();
    }
    else if (zone == LcdClickZone::category)
    {
        // The menu runs asynchronously. The safe pointer drops a choice made after this editor is
        // gone, and only categories 0 to 25 are set.
        getState().parDes.showCategoryMenu ([safeThis = SafePointer<MainComp> (this)] (int category)
        {
            if (safeThis == nullptr || ! isPositiveAndBelow (category, 26))
                return;

            auto& self = *safeThis;
            self.processor->setProgramParameter (ProgramLayout::categoryByte, category, true, true);

            // The LCD shows the byte read back from the preset bank rather than the choice itself.
            const int stored = self.processor->getHostPresetBank().getCurrentByte (ProgramLayout::categoryByte);
            self.editorPage->lcd->setCategory (stored, ParDes::categoryName (stored));
        });
    }
}

void MainComp::openSection (int code)
{
    // Section codes start at 100, so 103 opens section 3.
    const int section = code - 100;

    // The editor page's controls are hidden while the magnified view shows its own.
    editorPage->setControlsShowing (false);
    magnifiedView->setControlsShowing (true);
    placeMagnifiedView (section);
    magnifiedView->showGroup (section, magnifiedView->getWidth(), magnifiedView->getHeight());

    // The view starts from what the editor page's controls of the section show.
    for (int i = 0; i < editorPage->controls.size(); ++i)
    {
        auto* source = editorPage->controls[i];
        auto* target = magnifiedView->controls[i];

        // Only controls of the opened section are copied.
        if (source != nullptr && target != nullptr && source->section == section)
        {
            target->invalidateValue();
            magnifiedView->setControlValue (target, source->displayedValue);
        }
    }

    magnifiedView->setVisible (true);
    bringKeyboardToFront();
}

void MainComp::closeSection()
{
    magnifiedView->setVisible (false);
    magnifiedView->setControlsShowing (false);
    editorPage->setControlsShowing (true);
    bringKeyboardToFront();
}

void MainComp::sequencerCommand (int command, int track)
{
    // Single-track mode moves the editor page 2000 pixels to the left and hides it; the all-tracks
    // command lays the pages out again, which puts the page back.
    if (command == SeqPanelCommand::allTracks)
    {
        layoutPages();
        editorPage->setVisible (true);
    }
    else if (command == SeqPanelCommand::singleTrack)
    {
        editorPage->setTopLeftPosition (-2000, PageDesign::topBarHeight);
        editorPage->setVisible (false);
        sequencerPage->showSingleTrack (track);
    }
}

void MainComp::midiSetupCommand (int command, int index)
{
    auto& state = getState();

    switch (command)
    {
        case MidiSetupCommand::checkConnection:
            state.checkConnection();
            break;

        case MidiSetupCommand::ok:
            state.checkConnection();
            state.loadOrSaveSettings (1);
            showOverlay (midiSetupOverlay, false, 0);
            break;

        case MidiSetupCommand::restartScan:
            // A running check is stopped first, so the new check records the ports as they are
            // now.
            if (state.scanning.load())
                showMidiScan (false);

            showMidiScan (true);
            break;

        case MidiSetupCommand::inputChosen:
        case MidiSetupCommand::outputChosen:
        {
            const bool input = command == MidiSetupCommand::inputChosen;

            // index is the list position, with 0 meaning "NONE".
            if (input)
                state.selectInputPort (index);
            else
                state.selectOutputPort (index);

            if (midiSetup != nullptr)
            {
                auto* ports = state.getPortControl();

                if (input)
                {
                    midiSetup->selectedInput = index;
                    // The page's flag is read back from the port control, so a device that failed
                    // to open shows as closed.
                    midiSetup->inputOpen = ports != nullptr && ports->inputOpen.load();
                }
                else
                {
                    midiSetup->selectedOutput = index;
                    midiSetup->outputOpen = ports != nullptr && ports->outputOpen.load();
                }

                // Only the port box area is repainted.
                midiSetup->repaint (40, 20, 750, 250);
            }

            // Every port change asks again whether the synthesizer answers, and saves the
            // settings.
            state.checkConnection();
            state.loadOrSaveSettings (1);
            break;
        }

        case MidiSetupCommand::saveSettings:
            state.checkConnection();
            state.loadOrSaveSettings (1);
            break;

        default:
            break;
    }
}

void MainComp::bankPageCommand (int command)
{
    switch (command)
    {
        case BankPageCommand::programCellMenu:
            showProgramCellMenu (bankPage->grid->getSelectedBank(), bankPage->grid->getSelectedProgram());
            break;

        case BankPageCommand::bankMenu:          showBankMenu(); break;
        case BankPageCommand::toggleUseLoadedData:
            processor->useLoadedData = ! processor->useLoadedData.load();
            break;
        case BankPageCommand::bankFileMenu:      showBankFileMenu(); break;
        case BankPageCommand::midiMenu:          showMidiMenu(); break;
        default:                                 break;
    }
}

void MainComp::handleAsyncUpdate()
{
    // Every word posted since the last update is handled in order on the message thread.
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
    switch (buttonId)
    {
        case EditorButtonId::recallEditBuffer:  refreshEditBuffer(); break;
        case EditorButtonId::receive:           requestEditBuffer(); break;
        case EditorButtonId::edit:              showEditMenu(); break;
        case EditorButtonId::file:              showFileMenu(); break;

        case EditorButtonId::midi:
            // While the write dialog is open the MIDI button does nothing; otherwise each press
            // opens or closes the setup page.
            if (! writeDialogOpen)
                showMidiSetup (! midiSetupShown);
            break;

        case EditorButtonId::program:           setPage (editorPageCode); break;
        case EditorButtonId::sequencer:         setPage (sequencerPageCode); break;
        // The request goes through showOverlay, so the write dialog blocks the bank page too.
        case EditorButtonId::bank:              showOverlay (bankPageOverlay, ! bankPageShown, 0); break;
        case EditorButtonId::send:              showPresetMenu(); break;
        case EditorButtonId::write:             showWriteDialog (! writeDialogOpen); break;
        default:                                break;   // "PREF" among them
    }
}

void MainComp::qelbutStateChanged (QelBut* button)
{
    // Tested in this order; the first match acts.
    auto& state = getState();

    if (button == nullptr)
        return;

    // The bank page's OK acts only while the page is shown.
    if (bankPageShown && button == bankPage->okButton.get())
    {
        qelbutClicked (EditorButtonId::bank);   // closes the bank page
        return;
    }

    if (button == editorPage->sequencerButton.get() || button == sequencerPage->programButton.get())
    {
        // These two buttons carry top-bar ids, so they switch pages just as the top bar does.
        qelbutClicked (button->getId());
        return;
    }

    // CANCEL acts only during a transfer.
    if (state.transferActive.load() && progressOverlay != nullptr
         && button == &progressOverlay->getCancelButton())
    {
        endTransfer();
        return;
    }

    if (writeDialogOpen && writeDialog != nullptr && button == writeDialog->writeButton.get())
    {
        writeProgram();
        return;
    }

    if (writeDialogOpen && writeDialog != nullptr && button == writeDialog->cancelButton.get())
        showWriteDialog (false);
}

void MainComp::changeListenerCallback (ChangeBroadcaster* source)
{
    // Tested in this order; the first match acts.
    if (source == nullptr)
        return;

    if (source == &appBar->getMenuButton())
    {
        openLibrarian();
        return;
    }

    if (source == &appBar->getChannelLabel())
    {
        showChannelMenu();
        return;
    }

    if (source == editorPage->lcd.get())
    {
        lcdClicked (editorPage->lcd->clickZone);
        return;
    }

    if (source == sequencerPage.get())
    {
        sequencerCommand (sequencerPage->pendingCommand, sequencerPage->pendingTrack);
        return;
    }

    if (source == editorPage.get())
    {
        if (editorPage->popupRequest > 99)
            openSection (editorPage->popupRequest);

        return;
    }

    if (aboutPanel != nullptr && source == aboutPanel.get())
    {
        if (aboutShown && ! writeDialogOpen)
            showAboutPanel (false, 0);

        return;
    }

    if (midiSetup != nullptr && source == midiSetup.get())
    {
        // Commands are taken only while the page is marked shown.
        if (midiSetupShown)
            midiSetupCommand (midiSetup->pendingCommand, midiSetup->pendingIndex);

        return;
    }

    if (source == bankPage.get())
    {
        if (bankPageShown)
            bankPageCommand (bankPage->pendingCommand);

        return;
    }

    if (connectionCheck != nullptr && source == connectionCheck.get())
    {
        // The check's message closes it only while the scan mark is set.
        if (getState().scanning.load())
            showMidiScan (false);

        return;
    }

    if (source == keyboardDrawer.get())
    {
        // The drawer asks to be raised again.
        bringKeyboardToFront();
        return;
    }

    // Any other message from the magnified view closes it.
    if (source == magnifiedView.get())
        closeSection();
}

void MainComp::windowButtonPressed (Component* sender, int code)
{
    // Only the librarian's own window buttons act.
    if (librarian == nullptr || sender != &librarian->getContent().getWindowButtons())
        return;

    if (code == WindowButtonCode::minimise)
        librarian->setMinimised (true);
    else if (code == WindowButtonCode::fullScreen)
        librarian->setFullScreen (! librarian->isFullScreen());
    else if (code == WindowButtonCode::hide)
        hideLibrarian();
}

//==============================================================================
void MainComp::deletePanels()
{
    auto& state = getState();

    // From here on no message or key command reaches this component, and
    // no dialog still open tells it of its end.
    state.removeListener (this);
    state.removeStateListener (this);

    // Each dialog still open is told to forget this editor.
    for (auto& shown : dialogsShown)
        if (shown != nullptr)
            shown->forgetWindowsOnHold();

    dialogsShown.clear();

    // The librarian's pages stop holding this editor.
    if (librarian != nullptr)
        librarian->setWindowsOnHold (nullptr);

    // An editor deleted before it ever reached the screen leaves the first
    // opening's about panel to the next one: JUCE's VST2 wrapper makes an
    // editor to learn its size and deletes it as the host opens the editor.
    if (aboutPanel != nullptr && aboutPanel->isAutoClosing() && ! aboutPanel->hasBeenOnScreen())
        state.editorShownOnce = false;

    // Children are dropped only after the listeners are gone, so no message reaches a deleted
    // child.
    appBar.reset();
    editorPage.reset();
    sequencerPage.reset();
    bankPage.reset();
    keyboardDrawer.reset();
    midiSetup.reset();
    connectionCheck.reset();
    aboutPanel.reset();
    writeDialog.reset();
    progressOverlay.reset();
    programClipboard.reset();
    // The copied program is dropped together with the editor.
    clipboardHasProgram = false;
    magnifiedView.reset();
    librarianWatch.stop();
    librarian.reset();
    inputShield.reset();

    deferredDeleter.deleteAllNow();
    removeAllChildren();
}
