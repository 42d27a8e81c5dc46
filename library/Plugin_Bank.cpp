/*
 * Runs the PRESET BANK page: a two-column list of the host preset bank beside LOAD, SAVE, RENAME,
 * SET CURRENT and DONE, plus a text dialog for renames and messages and a set-current panel, each
 * laid over the page. Selecting a row makes its slot the host's current program at once. File work
 * goes through a popup menu, then an asynchronous FileMan dialog; while one runs,
 * fileDialogRunning makes every button but DONE do nothing. The menu and dialog callbacks hold a
 * SafePointer, so an answer that arrives after the page is deleted is dropped. refresh recomputes
 * which buttons show after each change to the rows or the selection.
 */
#include "library/Plugin_Bank.h"
#include "library/FxBankFile.h"
#include "library/FxPresetFile.h"
#include "library/PresetBankCodes.h"
#include "synth/DSI_Program.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    // One button of the page: the id its listeners receive, its caption and its hover hint.
    // buttons is filled in table order and indexed by ButtonOrder.
    struct ButtonEntry
    {
        int id;
        const char* caption;
        const char* hint;
    };

    // In Plugin_Bank::ButtonOrder.
    constexpr ButtonEntry buttonTable[] =
    {
        { PresetBankButtonId::load,       "LOAD",        "Load preset or preset bank from files." },
        { PresetBankButtonId::save,       "SAVE",        "Save th current preset or preset bank." },
        { PresetBankButtonId::apply,      "APPLY",       "Apply the current preset from the preset bank." },
        { PresetBankButtonId::rename,     "RENAME",      "Rename the current preset." },
        { PresetBankButtonId::setCurrent, "SET CURRENT", "Import current preset to the preset bank." },
        { PresetBankButtonId::done,       "DONE",        "" },
    };

    // Fifteen rows of 34 pixels make the list 510 pixels high.
    constexpr int visibleRows = 15;
    // Hidden overlays are moved here, off the page.
    const Rectangle<int> parkedPanel (-100, -100, 50, 50);
}

Plugin_Bank::Plugin_Bank (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse),
      presetList (processorToUse),
      files (std::make_unique<FileMan> (processorToUse.getState().getFileChooserRunner(), this))
{
    // The list is added hidden and made visible once its columns and fonts are set.
    addChildComponent (presetList);
    presetList.addListener (this);

    // Only the first two columns show, 50 and 180 pixels wide; the remaining widths are zero and
    // the column count is two.
    Array<int> widths { 50, 180, 0, 0 };
    presetList.setColumnWidths (widths);
    presetList.setRowHeight (34);
    presetList.setFontHeights (14.0f, 15.0f, 12.0f);
    presetList.setColumnCount (2);
    presetList.setBackgroundColour (Colour (0xff373535));
    presetList.setVisible (true);

    for (const auto& entry : buttonTable)
    {
        auto* button = buttons.add (new LibBut (entry.caption, entry.id, 12.0f));
        button->setHint (entry.hint);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // APPLY stays hidden, and refresh keeps it so; selecting a row already applies it.
    buttons[applyButton]->setVisible (false);

    setSize (500, 600);
    refresh();

    hintLabel.setFont (Font (15.0f));
    hintLabel.setJustificationType (Justification::centredLeft);
    hintLabel.setEditable (false, false, false);
    hintLabel.setColour (Label::textColourId, Colour (0xffcebdbd));
    hintLabel.setSize (400, 24);
    addAndMakeVisible (hintLabel);
}

Plugin_Bank::~Plugin_Bank()
{
    // A menu or file dialog still open goes first, while every part of the
    // window is still there to hear the mouse that it lets go; its answer
    // finds nobody.
    if (menuOpen)
        PopupMenu::dismissAllActiveMenus();

    // The FileMan goes first, then the list closes its own file dialogs, and only then do the
    // overlays and the buttons go.
    files.reset();
    presetList.closeFileDialogs();
    dialog.reset();
    setCurrentPanel.reset();
    buttons.clear();
}

//==============================================================================
void Plugin_Bank::setButtonVisible (int order, bool visible)
{
    // The state is compared first, so refresh, which runs after every event, changes only what
    // differs.
    auto& button = *buttons[order];

    if (button.isVisible() != visible)
        button.setVisible (visible);
}

void Plugin_Bank::refresh()
{
    // SAVE needs at least one row and RENAME needs a selected row. With an empty list, only LOAD,
    // SET CURRENT and DONE show.
    const bool hasRows = presetList.getNumRows() > 0;
    const bool hasSelection = hasRows && presetList.getSelectedRow() >= 0;

    setButtonVisible (loadButton, true);
    setButtonVisible (setCurrentButton, true);
    setButtonVisible (doneButton, true);
    setButtonVisible (saveButton, hasRows);
    setButtonVisible (renameButton, hasSelection);
    setButtonVisible (applyButton, false);
}

void Plugin_Bank::showCurrentProgram()
{
    presetList.showRow (processor->getState().readPluginProgramIndex());
    presetList.repaint();
}

void Plugin_Bank::reloadEditBuffer()
{
    // Through the processor's own road: the host and every page hear of it.
    processor->getState().loadPluginProgram();
}

String Plugin_Bank::proposedPresetFileName (const String& programName)
{
    // If nothing legal is left of the program's name, the file is proposed as "Untitled".
    const auto name = FileMan::legalFileName (programName);
    return name.isEmpty() ? String ("Untitled") : name;
}

//==============================================================================
void Plugin_Bank::addMenuItem (int id, const String& text)
{
    // The ids and texts are parallel arrays; an id of zero or less becomes a separator in
    // showMenu.
    menuIds.add (id);
    menuTexts.add (text);
}

void Plugin_Bank::showMenu (Component* target, std::function<void (int)> chosen)
{
    PopupMenu menu;

    for (int i = 0; i < menuIds.size(); ++i)
    {
        if (menuIds[i] <= 0)
            menu.addSeparator();
        else
            menu.addItem (menuIds[i], menuTexts[i]);
    }

    // menuOpen stays true until the menu answers, so the destructor knows to dismiss a menu that
    // is still open.
    menuOpen = true;
    SafePointer<Plugin_Bank> safeThis (this);

    ParDes::runMenu (processor->getState().getMenuRunner(), menu,
                     PopupMenu::Options().withTargetComponent (target),
                     [safeThis, chosen = std::move (chosen)] (int itemId)
                     {
                         // If the page was deleted while the menu was open, the answer is dropped
                         // and menuOpen is not touched.
                         if (safeThis == nullptr)
                             return;

                         safeThis->menuOpen = false;
                         chosen (itemId);
                     });
}

void Plugin_Bank::showLoadMenu()
{
    // The menu is rebuilt on every opening, so the bank names are always the current ones.
    menuIds.clearQuick();
    menuTexts.clearQuick();

    addMenuItem (PresetBankMenu::loadPresetFile, "Load Single Preset File");
    addMenuItem (PresetBankMenu::loadBankFile, "Load Preset Bank File");
    addMenuItem (0, {});
    addMenuItem (PresetBankMenu::loadProgramBankFile, "Load Program Bank From File");
    addMenuItem (0, {});

    // There is one item per synth bank that exists, with the id loadSynthBankA plus the bank
    // index: bank 2 gives loadSynthBankA + 2. A null bank is left out.
    for (int bank = 0; bank < ProgramLayout::numSynthBanks; ++bank)
        if (auto* synthBank = processor->getState().getSynthBank (bank))
            addMenuItem (PresetBankMenu::loadSynthBankA + bank, "Load From " + synthBank->getBankName());

    showMenu (buttons[loadButton], [this] (int itemId) { loadMenuChosen (itemId); });
}

void Plugin_Bank::loadMenuChosen (int itemId)
{
    auto& state = processor->getState();

    if (itemId == PresetBankMenu::loadPresetFile)
    {
        loadPresetFile();
    }
    else if (itemId == PresetBankMenu::loadBankFile)
    {
        loadBankFile();
    }
    else if (itemId == PresetBankMenu::loadProgramBankFile)
    {
        // The list runs this dialog itself rather than through runFileDialog, so the flag is set
        // and cleared here.
        fileDialogRunning = true;
        SafePointer<Plugin_Bank> safeThis (this);

        presetList.loadProgramBankFile ([safeThis] (int slotsReplaced)
        {
            if (safeThis == nullptr)
                return;

            safeThis->fileDialogRunning = false;

            // The edit buffer must not hold a program the bank no longer has.
            if (safeThis->processor->getState().readPluginProgramIndex() < slotsReplaced)
                safeThis->reloadEditBuffer();

            safeThis->presetList.repaint();
            safeThis->refresh();
        });
    }
    else if (itemId >= PresetBankMenu::loadSynthBankA && itemId < PresetBankMenu::loadSynthBankA + ProgramLayout::numSynthBanks)
    {
        if (auto* bank = state.getSynthBank (itemId - PresetBankMenu::loadSynthBankA))
        {
            // All numSlots slots are copied. The current slot changes with them, so the edit
            // buffer is reloaded from it.
            presetList.copyBankToHostBank (*bank, ProgramLayout::numSlots);
            reloadEditBuffer();
        }
    }

    // This runs for every answer, including the file items, whose dialogs are still open at this
    // point; their callbacks refresh again when they end.
    presetList.repaint();
    refresh();
}

void Plugin_Bank::showSaveMenu()
{
    const int slot = processor->getState().readPluginProgramIndex();
    // Trailing spaces are dropped, so the item reads "Save <name> Preset as".
    const auto name = processor->getHostPresetBank().getProgramName (slot).trimEnd();

    menuIds.clearQuick();
    menuTexts.clearQuick();

    addMenuItem (PresetBankMenu::savePresetFile, "Save " + name + " Preset as");
    addMenuItem (PresetBankMenu::saveBankFile, "Save Preset Bank as");

    showMenu (buttons[saveButton], [this] (int itemId) { saveMenuChosen (itemId); });
    // This refresh runs as soon as the menu opens; saveMenuChosen refreshes again after the
    // choice.
    refresh();
}

void Plugin_Bank::saveMenuChosen (int itemId)
{
    if (itemId == PresetBankMenu::savePresetFile)
        savePresetFile();
    else if (itemId == PresetBankMenu::saveBankFile)
        saveBankFile();

    refresh();
}

//==============================================================================
void Plugin_Bank::runFileDialog (int mode, int type, const String& suggestedName,
                                 std::function<void (const File&)> chosen)
{
    // The flag stays set until the dialog answers; libButClicked ignores everything but DONE
    // meanwhile.
    fileDialogRunning = true;
    SafePointer<Plugin_Bank> safeThis (this);

    // The callback is called with false when the dialog gave no file. In that case chosen is
    // skipped, but the flag is still cleared and the buttons refreshed.
    files->browse (mode, type, suggestedName, [safeThis, chosen = std::move (chosen)] (bool ok)
    {
        if (safeThis == nullptr)
            return;

        safeThis->fileDialogRunning = false;

        // The chosen path is read from the FileMan after the browse ends.
        if (ok)
            chosen (File (safeThis->files->getChosenPath()));

        safeThis->presetList.repaint();
        safeThis->refresh();
    });
}

void Plugin_Bank::savePresetFile()
{
    const int slot = processor->getState().readPluginProgramIndex();
    const auto name = proposedPresetFileName (processor->getHostPresetBank().getProgramName (slot));

    runFileDialog (FileMan::saveMode, 111, name, [this] (const File& file)
    {
        // A failed write shows a message panel; a failed load further down shows nothing.
        if (! FxPresetFile::save (*processor, file))
            showMessage (presetSaveFailedText);
    });
}

void Plugin_Bank::saveBankFile()
{
    runFileDialog (FileMan::saveMode, 110, "Mopho Preset Bank", [this] (const File& file)
    {
        if (! FxBankFile::save (*processor, file))
            showMessage (bankSaveFailedText);
    });
}

void Plugin_Bank::loadPresetFile()
{
    runFileDialog (FileMan::openMode, 11, {}, [this] (const File& file)
    {
        FxPresetFile::load (*processor, file);
    });
}

void Plugin_Bank::loadBankFile()
{
    runFileDialog (FileMan::openMode, 10, {}, [this] (const File& file)
    {
        // A whole bank file brings its own current program.
        if (FxBankFile::load (*processor, file))
            showCurrentProgram();
    });
}

//==============================================================================
void Plugin_Bank::showDialog()
{
    // The dialog is built on first use and then kept, hidden or parked, between questions.
    if (dialog == nullptr)
    {
        dialog = std::make_unique<TextInputCont>();
        dialog->setMenuRunner (processor->getState().getMenuRunner());
        dialog->addListener (this);
        addChildComponent (*dialog);
    }

    // The panel covers the whole page and is brought to the front without taking the focus;
    // askText gives the focus to the editor.
    dialog->setBounds (getLocalBounds());
    dialog->setVisible (true);
    dialog->toFront (false);
}

void Plugin_Bank::askText (const String& title, const String& text, int category, int tag, int detail)
{
    showDialog();
    dialog->getEditor().setVisible (true);
    dialog->setup (title, text, "CANCEL", "OK", {}, category, tag, detail);
    dialog->getEditor().grabKeyboardFocus();
}

void Plugin_Bank::showMessage (const String& text)
{
    showDialog();
    dialog->getEditor().setVisible (false);
    // The text field is hidden and the message tag is used, so textAccepted only closes the panel.
    dialog->setup (text, {}, {}, "OK", {}, -1, PresetBankQuestion::message, 0);
}

void Plugin_Bank::hideDialog()
{
    if (dialog == nullptr)
        return;

    dialog->setVisible (false);
    // The panel is hidden and parked, as the set-current panel is.
    dialog->setBounds (parkedPanel);
}

void Plugin_Bank::renamePreset()
{
    const int slot = presetList.getSelectedSlot();

    // Renaming needs a selected row whose slot is valid; otherwise the button does nothing.
    if (presetList.getNumRows() == 0 || presetList.getSelectedRow() < 0 || ! Bank_Program::isValidSlot (slot))
        return;

    const auto& bank = processor->getHostPresetBank();
    const auto name = bank.getProgramName (slot).trimEnd();
    // The slot travels as the detail, so the answer renames the slot that was asked about even if
    // the selection has moved since.
    askText ("Rename " + name + ":", name, bank.getCategory (slot), PresetBankQuestion::rename, slot);
}

void Plugin_Bank::textAccepted (int tag, int detail)
{
    // Every answer closes the panel first; only a rename answer for a valid slot changes anything
    // after that.
    hideDialog();

    if (tag != PresetBankQuestion::rename || ! Bank_Program::isValidSlot (detail) || dialog == nullptr)
        return;

    auto& bank = processor->getHostPresetBank();
    auto& state = processor->getState();
    const auto text = dialog->getText();
    const int category = dialog->getCategory();

    // An empty text keeps the name; the category is stored all the same.
    if (text.isNotEmpty())
        bank.setProgramName (detail, text);

    // A negative category is not stored.
    if (category >= 0)
        bank.setCategory (detail, category);

    // The current slot's program is also the edit buffer: it takes the new
    // name and category, so that the next preset save or host chunk keeps them.
    if (detail == state.readPluginProgramIndex())
    {
        if (text.isNotEmpty())
            bank.setCurrentName (text);

        if (category >= 0)
            bank.setCurrentByte (ProgramLayout::categoryByte, category);

        // The posted code tells the rest of the plug-in that the edit buffer was replaced.
        state.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
    }

    presetList.repaint();
    refresh();
}

void Plugin_Bank::textDeclined (int, int)
{
    hideDialog();
}

void Plugin_Bank::textCancelled (int, int)
{
    hideDialog();
}

//==============================================================================
void Plugin_Bank::openSetCurrent()
{
    if (setCurrentPanel == nullptr)
    {
        setCurrentPanel = std::make_unique<TextSetCurCont> (*processor);
        setCurrentPanel->addListener (this);
        addChildComponent (*setCurrentPanel);
    }

    setCurrentPanel->getEditor().setVisible (true);
    setCurrentPanel->setBounds (getLocalBounds());
    setCurrentPanel->setVisible (true);
    setCurrentPanel->toFront (false);
    setCurrentPanel->fill();
    setCurrentPanel->getEditor().grabKeyboardFocus();
}

void Plugin_Bank::hideSetCurrent()
{
    if (setCurrentPanel == nullptr)
        return;

    setCurrentPanel->setVisible (false);
    setCurrentPanel->setBounds (parkedPanel);
}

void Plugin_Bank::setCurrentAccepted (int slot)
{
    // The text is read before the panel is hidden.
    const auto text = setCurrentPanel != nullptr ? setCurrentPanel->getText() : String();
    hideSetCurrent();

    if (! Bank_Program::isValidSlot (slot))
        return;

    auto& bank = processor->getHostPresetBank();
    auto& state = processor->getState();

    // The current edit buffer is copied, the name typed in is written into the copy, and the copy
    // is stored into the chosen slot.
    auto record = bank.getCurrentBlock();
    DSI_Program::writeName (static_cast<uint8*> (record.getData()), text);
    bank.setProgramBlock (slot, record);

    // Storing into the current slot changes the edit buffer's name: a
    // selection of the current program would keep the edit buffer as it was.
    if (slot == state.readPluginProgramIndex())
    {
        bank.setCurrentBytes (static_cast<const uint8*> (record.getData()), (int) record.getSize());
        state.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
    }

    // The stored slot then becomes the host's current program and is scrolled into view.
    processor->setCurrentProgram (slot);
    presetList.showRow (slot);
    presetList.repaint();
    refresh();
}

void Plugin_Bank::setCurrentCancelled()
{
    hideSetCurrent();
}

//==============================================================================
void Plugin_Bank::libButClicked (LibBut* button, int id)
{
    if (button == nullptr)
        return;

    // DONE is checked first, so it acts even while a file dialog runs.
    if (id == PresetBankButtonId::done)
    {
        // The window, which hears DONE too, closes itself.
        changeCode = PresetBankQuestion::doneChangeCode;
        sendChangeMessage();
        return;
    }

    // A file dialog of the page is open: only DONE acts.
    if (fileDialogRunning)
        return;

    switch (id)
    {
        case PresetBankButtonId::rename:
            renamePreset();
            break;

        case PresetBankButtonId::apply:
            // APPLY is hidden, but its id is still handled the way a row selection is.
            if (presetList.getNumRows() > 0 && presetList.getSelectedRow() >= 0)
                processor->setCurrentProgram (presetList.getSelectedRow());
            break;

        case PresetBankButtonId::save:
            showSaveMenu();
            break;

        case PresetBankButtonId::load:
            showLoadMenu();
            break;

        case PresetBankButtonId::setCurrent:
            openSetCurrent();
            break;

        default:
            break;
    }
}

void Plugin_Bank::libButEntered (LibBut* button, int)
{
    if (button != nullptr)
        hintLabel.setText (button->getHint(), dontSendNotification);
}

void Plugin_Bank::libButExited (LibBut*, int)
{
    hintLabel.setText ({}, dontSendNotification);
}

//==============================================================================
void Plugin_Bank::presetRowSelected (int, int)
{
    // The buttons are refreshed first, so RENAME and SAVE match the new selection, and then the
    // slot is applied.
    refresh();

    // A click on a row applies it at once: the slot becomes the host's
    // current program and the edit buffer.
    if (presetList.getNumRows() > 0 && presetList.getSelectedRow() >= 0)
        processor->setCurrentProgram (presetList.getSelectedRow());
}

void Plugin_Bank::presetRowDoubleClicked (int, int)
{
    // A double-click acts as a click on DONE, which both this page and the window component hear.
    buttons[doneButton]->notifyClicked();
}

//==============================================================================
void Plugin_Bank::paint (Graphics& g)
{
    g.fillAll (Colour (0xff373535));
    g.setColour (Colour (0xff0a0a0a));
    // A 2-pixel dark line runs along the top of the page.
    g.fillRect (0, 4, getWidth(), 2);
}

void Plugin_Bank::resized()
{
    const int w = getWidth(), h = getHeight();
    // The button column starts 120 pixels from the right edge, at x 380 when the page is 500 wide.
    const int x = w - 120;

    presetList.setListWidth (302);
    // The list is 334 wide and fifteen rows high: 510 pixels with the 34-pixel rows.
    presetList.setBounds (20, 10, 334, visibleRows * presetList.getRowHeight());

    buttons[loadButton]->setBounds (x, 10, 100, 34);
    buttons[saveButton]->setBounds (x, 50, 100, 34);
    // The lower buttons hang from the bottom edge. On a 528-high page, SET CURRENT is at y 358 and
    // DONE at y 488.
    buttons[setCurrentButton]->setBounds (x, h - 170, 100, 34);
    buttons[renameButton]->setBounds (x, h - 130, 100, 34);
    buttons[doneButton]->setBounds (x, h - 40, 100, 34);
    buttons[applyButton]->setBounds (-x, h - 90, 100, 34);
    refresh();
    hintLabel.setBounds (400, h - 30, 400, 24);

    // An overlay that is showing keeps covering the whole page when the page is resized.
    if (isDialogShown())
        dialog->setBounds (getLocalBounds());

    if (isSetCurrentShown())
        setCurrentPanel->setBounds (getLocalBounds());
}
