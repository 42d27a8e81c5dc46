/*
 * Runs the library page: a QelFile list of records, a CatContainer filter, eight LibBut buttons
 * with a hint line, and one TextInputCont dialog reused for every question. Each question carries
 * a tag and a detail, and textAccepted and textDeclined use them to continue the flow that
 * askQuestion or askText started. Imports go into the list's staging area first and are committed,
 * appended or replacing, only after the questions in offerStaged. Menus and file dialogs answer
 * later, through SafePointers, and set flags that block the buttons and let the destructor close
 * them first.
 */
#include "library/LibClass.h"
#include "library/LibraryCodes.h"
#include "library/ProgramLibrary.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    // One button's id, caption and hint. The buttons are built in the array's order, so a button's
    // index in buttons is its place here.
    struct ButtonSpec
    {
        int id;
        const char* caption;
        const char* hint;
    };

    // In LibClass::ButtonOrder.
    constexpr ButtonSpec buttonSpecs[] =
    {
        { LibButtonId::load,       "LOAD",        "Load Library or Bank Files" },
        { LibButtonId::save,       "SAVE",        "Save Library File" },
        { LibButtonId::clearAll,   "CLEAR ALL",   "Remove all items from Library" },
        { LibButtonId::apply,      "APPLY",       "Apply selected program and set as the current program" },
        { LibButtonId::rename,     "RENAME",      "Rename selected program in the Library" },
        { LibButtonId::remove,     "DELETE",      "Delete selected program from the Library" },
        { LibButtonId::addCurrent, "ADD CURRENT", "Add the current program to the Library" },
        { LibButtonId::done,       "DONE",        "" },
    };

    // The list's height is 15 rows: 510 pixels at the 34-pixel rows set in the constructor.
    constexpr int visibleRows = 15;
}

LibClass::LibClass (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse),
      files (std::make_unique<FileMan> (processorToUse.getState().getFileChooserRunner(), this)),
      defaultLibrary (LibraryFile::defaultLibraryFile())
{
    auto& state = processor->getState();

    list = std::make_unique<QelFile> (state.getFileChooserRunner());
    list->setRowHeight (34);
    list->setRowWidth (302);
    list->addListener (this);
    addAndMakeVisible (*list);

    categories = std::make_unique<CatContainer>();
    categories->addListener (this);
    addAndMakeVisible (*categories);

    filterLabel = std::make_unique<SimpleLabel> (16.0f, background, 1, Justification::centredLeft);
    addAndMakeVisible (*filterLabel);

    hintLabel = std::make_unique<Label>();
    hintLabel->setFont (Font (15.0f));
    hintLabel->setJustificationType (Justification::centredLeft);
    hintLabel->setColour (Label::textColourId, Colour (0xffcebdbd));
    hintLabel->setEditable (false, false, false);
    hintLabel->setSize (400, 24);
    addAndMakeVisible (*hintLabel);

    for (const auto& spec : buttonSpecs)
    {
        // This page listens to every button, and the button's id, not its index, reaches
        // libButClicked.
        auto* button = buttons.add (new LibBut (spec.caption, spec.id, 12.0f));
        button->setHint (spec.hint);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // setSize calls resized, which lays out the list and buttons. The category box is placed
    // afterwards with fixed bounds, because resized leaves it alone.
    setSize (500, 600);
    updateButtons();

    categories->setBounds (400, 140, 440, 380);
    // Needed because the container's own resized places nothing.
    categories->layoutButtons();
    filterLabel->setBounds (400, 16, 200, 20);
}

LibClass::~LibClass()
{
    // A menu or file dialog still open goes first, while every part of the
    // window is still there to hear the mouse that it lets go; its answer
    // finds nobody.
    if (loadMenuOpen)
        PopupMenu::dismissAllActiveMenus();

    // The default library is written while the list still holds its records, and the parts are
    // then destroyed in the reverse of the order they were made.
    files.reset();
    list->closeFileDialogs();
    dialog.reset();

    saveDefaultLibrary();

    buttons.clear();
    hintLabel.reset();
    filterLabel.reset();
    categories.reset();
    list.reset();
}

//==============================================================================
void LibClass::loadDefaultLibrary()
{
    MemoryBlock records;

    // No file: nothing happens, the list is not even refreshed.
    if (! defaultLibrary.read (records))
        return;

    // A file without a whole record leaves the library as it is.
    if (! records.isEmpty())
        list->replaceLibrary (records);

    // refresh(0) shows every record, as LIST ALL does.
    list->refresh (0);
}

bool LibClass::saveDefaultLibrary()
{
    if (! defaultLibrary.write (list->getLibraryData()))
        return false;

    // What other instances added now shows here too: the next write sees it
    // in the library, not as something this page removed.
    const auto& written = defaultLibrary.getBase();

    // The list and buttons are touched only when the file ended up different from what the page
    // held.
    if (written != list->getLibraryData())
    {
        list->takeLibrary (written);
        updateButtons();
    }

    return true;
}

//==============================================================================
void LibClass::showDialog()
{
    // The dialog is made on first use and kept, so later questions reuse the same one. It covers
    // the whole page and is brought to the front without taking focus.
    if (dialog == nullptr)
    {
        dialog = std::make_unique<TextInputCont>();
        dialog->setMenuRunner (processor->getState().getMenuRunner());
        dialog->addListener (this);
        addChildComponent (*dialog);
    }

    dialog->setBounds (getLocalBounds());
    dialog->setVisible (true);
    dialog->toFront (false);
}

void LibClass::askQuestion (const String& text, const String& cancelText, const String& yesText,
                            const String& noText, int tag, int detail)
{
    showDialog();
    // A yes/no question hides the editor, and -1 stands where askText passes a category.
    dialog->getEditor().setVisible (false);
    dialog->setup (text.trimEnd(), {}, cancelText, yesText, noText, -1, tag, detail);
}

void LibClass::askText (const String& title, const String& text, int category,
                        const String& cancelText, const String& okText, int tag)
{
    showDialog();
    dialog->getEditor().setVisible (true);
    dialog->setup (title.trimEnd(), text, cancelText, okText, {}, category, tag, 0);
    // Focus goes to the editor after setup, so typing starts at once.
    dialog->getEditor().grabKeyboardFocus();
}

void LibClass::hideDialog()
{
    if (dialog == nullptr)
        return;

    dialog->setVisible (false);
    // Besides being hidden, the dialog is moved to a small box off the page.
    dialog->setBounds (-100, -100, 50, 50);
}

//==============================================================================
void LibClass::setButtonVisible (int order, bool visible)
{
    // order is a ButtonOrder index into buttons, and visibility is set only when it differs.
    auto& button = *buttons[order];

    if (button.isVisible() != visible)
        button.setVisible (visible);
}

void LibClass::updateButtons()
{
    // SAVE and CLEAR ALL need rows, and RENAME and DELETE need a selected record. APPLY is always
    // hidden, and resized also places it out of sight.
    const bool hasRows = list->getNumRows() > 0;
    const bool hasSelection = hasRows && list->hasSelectedRecord();

    setButtonVisible (loadButton, true);
    setButtonVisible (addCurrentButton, true);
    setButtonVisible (doneButton, true);
    setButtonVisible (saveButton, hasRows);
    setButtonVisible (clearAllButton, hasRows);
    setButtonVisible (renameButton, hasSelection);
    setButtonVisible (deleteButton, hasSelection);
    setButtonVisible (applyButton, false);
}

void LibClass::applySelected()
{
    if (list->getNumRows() == 0 || ! list->hasSelectedRecord())
        return;

    // The selected record's recordSize bytes are wrapped into a program state chunk, the form that
    // setCurrentProgramStateInformation reads.
    const auto* record = list->recordData (list->getSelectedRecord());
    MemoryBlock programState;
    RavlexAudioProcessor::makeProgramState (ByteArray (record, QelFile::recordSize), programState);

    // The host's current slot and the edit buffer become the record; the editor hears editBufferReplaced.
    processor->setCurrentProgramStateInformation (programState.getData(), (int) programState.getSize());
    updateButtons();
}

//==============================================================================
void LibClass::showLoadMenu()
{
    auto& state = processor->getState();

    PopupMenu menu;
    menu.addItem (LibraryLoadMenu::libraryFile, "From Library File");
    menu.addItem (LibraryLoadMenu::programBankFile, "From Program Bank File");
    menu.addSeparator();

    // Only banks the state returns are listed. A bank's item id is synthBankA plus its number, and
    // loadMenuChosen subtracts it back.
    for (int bank = 0; bank < ProgramLayout::numSynthBanks; ++bank)
        if (auto* synthBank = state.getSynthBank (bank))
            menu.addItem (LibraryLoadMenu::synthBankA + bank, synthBank->getBankName());

    menu.addSeparator();
    menu.addItem (LibraryLoadMenu::hostPresetBank, "Import from FX Preset Bank");

    // Tells the destructor to dismiss the menu; the callback clears it when the menu answers.
    loadMenuOpen = true;
    SafePointer<LibClass> safeThis (this);

    ParDes::runMenu (state.getMenuRunner(), menu,
                     PopupMenu::Options().withTargetComponent (buttons[loadButton]),
                     [safeThis] (int itemId)
                     {
                         if (safeThis == nullptr)
                             return;

                         safeThis->loadMenuOpen = false;
                         safeThis->loadMenuChosen (itemId);
                     });
}

void LibClass::loadMenuChosen (int itemId)
{
    // Only the library-file branch sets this again, once its dialog has answered.
    stagedFromDefault = false;

    // An id that matches none of these branches only updates the buttons.
    if (itemId >= LibraryLoadMenu::synthBankA && itemId < LibraryLoadMenu::synthBankA + ProgramLayout::numSynthBanks)
    {
        if (auto* bank = processor->getState().getSynthBank (itemId - LibraryLoadMenu::synthBankA))
        {
            // A synth bank goes through staging like a file, so the same Append question follows.
            list->fillStagingFromBank (*bank, ProgramLayout::numSlots);
            offerStaged();
        }
    }
    else if (itemId == LibraryLoadMenu::libraryFile)
    {
        // Both file imports ask their question from the dialog's callback, not from here.
        loadLibraryFile();
    }
    else if (itemId == LibraryLoadMenu::programBankFile)
    {
        importProgramBankFile();
    }
    else if (itemId == LibraryLoadMenu::hostPresetBank)
    {
        // The host's preset bank is staged at once, so the question follows straight away.
        importHostPresetBank();
        offerStaged();
    }

    updateButtons();
}

void LibClass::loadLibraryFile()
{
    // While this is set, libButClicked ignores every button.
    fileDialogRunning = true;
    SafePointer<LibClass> safeThis (this);

    files->browse (FileMan::openMode, 4, {}, [safeThis] (bool chosen)
    {
        if (safeThis == nullptr)
            return;

        auto& self = *safeThis;
        self.fileDialogRunning = false;
        // Staging is emptied before anything is read, so a cancelled dialog or an unreadable file
        // leaves nothing from an earlier import behind.
        self.list->clearStaging();
        self.stagedFromDefault = false;

        if (chosen)
        {
            const File file (self.files->getChosenPath());
            MemoryBlock data;

            if (file == self.defaultLibrary.getFile())
            {
                // The shared file is read under its lock, and what the page
                // takes from it becomes its base when the import is committed.
                if (self.defaultLibrary.peek (data))
                    self.list->fillStagingFromBlock (data, 0);

                self.stagedFromDefault = true;
            }
            else if (file.existsAsFile() && file.loadFileAsData (data))
            {
                // Other library files have markerSize bytes before the records, which are skipped,
                // while the shared file is staged from offset 0.
                self.list->fillStagingFromBlock (data, LibraryFile::markerSize);
            }

            // Asked even when the file held no whole record.
            self.offerStaged();
        }

        self.updateButtons();
    });
}

void LibClass::importProgramBankFile()
{
    fileDialogRunning = true;
    SafePointer<LibClass> safeThis (this);

    list->importProgramBankFile ([safeThis]
    {
        if (safeThis == nullptr)
            return;

        safeThis->fileDialogRunning = false;

        // Unlike a library file, an import that staged nothing asks no question.
        if (safeThis->list->getNumStaged() > 0)
            safeThis->offerStaged();

        safeThis->updateButtons();
    });
}

void LibClass::importHostPresetBank()
{
    const auto& bank = processor->getHostPresetBank();
    list->fillStagingFromBlock (bank.getBankBlock(), 0);
}

void LibClass::offerStaged()
{
    // With an empty library the staged records replace it without asking. Otherwise YES appends,
    // NO leads on to a save question, and CANCEL only hides the dialog.
    if (list->getNumRecords() == 0)
    {
        commitStaged (false);
        return;
    }

    askQuestion ("Append Programs?", "CANCEL", "YES", "NO", LibraryQuestion::import, LibraryQuestion::appendDetail);
}

void LibClass::commitStaged (bool append)
{
    // With nothing staged, the bookkeeping for the default file is skipped.
    const bool committed = list->getNumStaged() > 0;

    if (committed && stagedFromDefault && append)
    {
        // The records the page holds come up to the file LOAD read before
        // its records are appended: another instance's delete or rename of
        // one of them stands, and each appended record is the page's own.
        auto held = list->getLibraryData();
        defaultLibrary.tookAppended (held);
        list->replaceLibrary (held);
    }

    list->commitStaging (append);

    // This runs only after the commit, so a cancelled import leaves the base as it was.
    if (committed && stagedFromDefault && ! append)
        defaultLibrary.took();

    // Cleared in every case, so a later import from another source is not treated as coming from
    // the shared file.
    stagedFromDefault = false;
    updateButtons();
}

bool LibClass::writeLibraryTo (const File& target)
{
    // The default library is shared: a save over it is the page's own
    // merging write, under the lock, never a plain replace.
    if (target == defaultLibrary.getFile())
        return saveDefaultLibrary();

    return list->saveLibraryTo (target);
}

void LibClass::saveLibrary (std::function<void()> afterWritten)
{
    fileDialogRunning = true;
    SafePointer<LibClass> safeThis (this);

    // The second callback does the writing, so a save that targets the shared default library goes
    // through saveDefaultLibrary.
    list->saveLibraryAs ([safeThis, afterWritten] (int result, const File&)
    {
        if (safeThis == nullptr)
            return;

        safeThis->fileDialogRunning = false;
        safeThis->updateButtons();

        // Only a written file lets the library be replaced or cleared; a
        // cancelled or failed save keeps everything as it was.
        if (result == QelFile::saveWritten)
        {
            if (afterWritten)
                afterWritten();
        }
        else if (result == QelFile::saveFailed)
        {
            // A message with only an OK answer: its tag matches no branch of textAccepted, so OK
            // just hides it.
            safeThis->askQuestion (saveFailedText, {}, {}, "OK", LibraryQuestion::message, 0);
        }
    },
    [safeThis] (const File& target)
    {
        return safeThis != nullptr && safeThis->writeLibraryTo (target);
    });
}

//==============================================================================
void LibClass::addCurrent()
{
    const auto& bank = processor->getHostPresetBank();
    const auto current = bank.getCurrentBlock();
    const auto name = bank.getCurrentName();
    const int category = bank.getCurrentCategory();

    // The check uses the host's current program block, so a program already in the library is
    // reported rather than added twice.
    if (list->containsRecord (current))
        askQuestion (name.trimEnd() + " Program already exists in the library.", {}, {}, "OK",
                     LibraryQuestion::message, 0);
    else
        askText ("Program name:", name.trimEnd(), category, "CANCEL", "OK", LibraryQuestion::add);
}

void LibClass::addCurrentAs (const String& name, int category)
{
    auto record = processor->getHostPresetBank().getCurrentBlock();

    // A category of 0 or more from the dialog overwrites the category byte of this copy before the
    // record is added.
    if (category >= 0)
        record[ProgramLayout::categoryByte] = (char) category;

    // An empty name is stored as Untitled.
    list->addNamedProgram (name.isEmpty() ? String ("Untitled") : name, record);
    updateButtons();
}

void LibClass::renameSelected()
{
    // An empty new name leaves the record unchanged, and only the buttons are updated.
    if (dialog != nullptr && dialog->getText().isNotEmpty() && list->hasSelectedRecord())
    {
        const int record = list->getSelectedRecord();
        list->setRecordName (record, dialog->getText());

        if (dialog->getCategory() >= 0)
            list->setRecordCategory (record, dialog->getCategory());

        // Re-running the current filter lets a record that moved to another category leave or join
        // the filtered rows.
        categoryChosen (list->getFilterCategory());
        list->repaint();
    }

    updateButtons();
}

//==============================================================================
void LibClass::libButClicked (LibBut* button, int id)
{
    // A file dialog of the page is open: only DONE (which the window hears) acts.
    if (fileDialogRunning || button == nullptr)
        return;

    switch (id)
    {
        case LibButtonId::load:
            showLoadMenu();
            break;

        case LibButtonId::save:
            // No follow-up action, so the library stays as it is after the save.
            saveLibrary (nullptr);
            updateButtons();
            break;

        case LibButtonId::clearAll:
            // A library with records asks to be saved first. YES saves and then clears, NO clears
            // at once, and CANCEL keeps everything.
            if (list->getNumRecords() > 0)
                askQuestion ("Save Current Library?", "CANCEL", "YES", "NO", LibraryQuestion::clear,
                             LibraryQuestion::saveDetail);
            else
                list->clearLibrary();

            updateButtons();
            break;

        case LibButtonId::apply:
            applySelected();
            break;

        case LibButtonId::rename:
            if (list->hasSelectedRecord())
            {
                const int record = list->getSelectedRecord();
                const auto name = list->recordName (record);
                // The dialog starts with the old name and category, so OK without any edits keeps
                // them.
                askText ("Rename " + name + ":", name, list->recordCategory (record), "CANCEL", "OK",
                         LibraryQuestion::rename);
            }
            break;

        case LibButtonId::remove:
            if (list->hasSelectedRecord())
                askQuestion ("Delete " + list->recordName (list->getSelectedRecord()) + " ?", "CANCEL", "OK", {},
                             LibraryQuestion::remove, 0);

            updateButtons();
            break;

        case LibButtonId::addCurrent:
            addCurrent();
            break;

        default:   // DONE: the window closes itself
            break;
    }
}

void LibClass::libButEntered (LibBut* button, int)
{
    // DONE's hint is empty, so hovering it clears the line.
    if (button != nullptr)
        hintLabel->setText (button->getHint(), dontSendNotification);
}

void LibClass::libButExited (LibBut*, int)
{
    hintLabel->setText ({}, dontSendNotification);
}

//==============================================================================
void LibClass::textAccepted (int tag, int detail)
{
    // Hidden first, so that a follow-up question can show the same dialog again.
    hideDialog();

    if (tag == LibraryQuestion::import && detail == LibraryQuestion::appendDetail)
    {
        commitStaged (true);
    }
    else if (tag == LibraryQuestion::import && detail == LibraryQuestion::saveDetail)
    {
        // Only a written file commits, replacing the library with the staged records.
        saveLibrary ([this] { commitStaged (false); });
    }
    else if (tag == LibraryQuestion::clear && detail == LibraryQuestion::saveDetail)
    {
        saveLibrary ([this]
        {
            list->clearLibrary();
            updateButtons();
        });
    }
    else if (tag == LibraryQuestion::remove)
    {
        list->removeSelected();
        updateButtons();
    }
    else if (tag == LibraryQuestion::rename)
    {
        renameSelected();
    }
    else if (tag == LibraryQuestion::add)
    {
        // The dialog is only hidden, so its text and category can still be read.
        addCurrentAs (dialog->getText(), dialog->getCategory());
    }
}

void LibClass::textDeclined (int tag, int detail)
{
    hideDialog();

    if (tag == LibraryQuestion::import && detail == LibraryQuestion::appendDetail)
    {
        askQuestion ("Save the Current Library?", "CANCEL", "YES", "NO", LibraryQuestion::import,
                     LibraryQuestion::saveDetail);
    }
    else if (tag == LibraryQuestion::import && detail == LibraryQuestion::saveDetail)
    {
        commitStaged (false);
    }
    else if (tag == LibraryQuestion::clear && detail == LibraryQuestion::saveDetail)
    {
        list->clearLibrary();
        updateButtons();
    }
}

void LibClass::textCancelled (int, int)
{
    // Cancel ends every flow here: nothing is committed, cleared or saved.
    hideDialog();
}

//==============================================================================
void LibClass::libraryListChanged (int notice, int)
{
    // Once the list has recounted its categories, each counter gets its category's count and the
    // LIST ALL counter gets the total size.
    if (notice == QelFileNotice::categoriesCounted)
    {
        for (int i = 0; i < CatContainer::listAll; ++i)
            categories->getCounter (i)->setNumber (list->getCategoryCount (i));

        categories->getCounter (CatContainer::listAll)->setText ("Size: " + String (list->getNumRecords()));
    }

    updateButtons();
    // Every change to the list also applies the selected record, so selecting a row makes it the
    // host's current program. With no selection nothing is applied.
    applySelected();
}

void LibClass::libraryRowDoubleClicked (int, int)
{
    // A double-click acts as a press of DONE, which reaches the window through its listener.
    buttons[doneButton]->notifyClicked();
}

void LibClass::categoryChosen (int category)
{
    // LIST ALL clears the label and shows every record, 0 to 25 filter by category, and any other
    // value is ignored.
    if (category == CatContainer::listAll)
    {
        filterLabel->setText ({});
        list->refresh (0);
    }
    else if (isPositiveAndBelow (category, CatContainer::listAll))
    {
        filterLabel->setText (ParDes::categoryName (category));
        list->setFilterCategory (category);
        list->refresh (1);
    }
}

//==============================================================================
void LibClass::mouseDown (const MouseEvent&)
{
    // A click on the page's background re-applies the current filter.
    categoryChosen (list->getFilterCategory());
}

void LibClass::paint (Graphics& g)
{
    g.fillAll (background);
    g.setColour (Colour (0xff0a0a0a));
    g.fillRect (0, 4, getWidth(), 2);
}

void LibClass::resized()
{
    const int w = getWidth(), h = getHeight();
    // Buttons sit in a 100-wide column 20 pixels from the right edge. At the default 500 by 600
    // that is x 380, with DONE at y 560.
    const int x = w - 120;

    list->setBounds (20, 10, 334, visibleRows * list->getRowHeight());

    buttons[loadButton]->setBounds (x, 10, 100, 34);
    buttons[saveButton]->setBounds (x, 50, 100, 34);
    buttons[clearAllButton]->setBounds (x, 90, 100, 34);
    buttons[addCurrentButton]->setBounds (x, h - 210, 100, 34);
    buttons[deleteButton]->setBounds (x, h - 170, 100, 34);
    buttons[renameButton]->setBounds (x, h - 130, 100, 34);
    // The negative x puts APPLY left of the page, out of sight.
    buttons[applyButton]->setBounds (-x, h - 90, 100, 34);
    buttons[doneButton]->setBounds (x, h - 40, 100, 34);
    hintLabel->setBounds (400, h - 30, 400, 24);

    // An open dialog follows the page's size.
    if (isDialogShown())
        dialog->setBounds (getLocalBounds());

    updateButtons();
}
