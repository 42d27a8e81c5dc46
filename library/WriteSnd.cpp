/*
 * Builds and places the write dialog. The grid's selection becomes the display's bank and program,
 * and the display's name line and category open the rename editor and the category menu. The
 * rename editor's OK and CANCEL report here only while it is open, and a closed editor goes to
 * retiredEditors rather than being deleted at once. Every button starts hidden and unplaced until
 * layoutPage runs.
 */
#include "library/WriteSnd.h"
#include "editor/PageDesign.h"
#include "synth/MidiCntrState.h"

using namespace juce;

WriteSnd::WriteSnd (MidiCntrState& stateToUse, int bankToWrite, int programToWrite, const String& programName, int programCategory)
    : bank (bankToWrite), program (programToWrite), category (programCategory), name (programName), state (&stateToUse)
{
    // Each button is made 70 x 18 and added hidden; layoutPage later places it and shows it.
    const auto makeButton = [this] (std::unique_ptr<QelBut>& button, const String& text, int id, int style)
    {
        button = std::make_unique<QelBut> (text, id, style);
        button->setup (0, 0, 70, 18, true);
        addChildComponent (*button);
    };

    makeButton (bankAButton, "BANK A", 0, QelButStyle::barButtonFlat);
    makeButton (bankBButton, "BANK B", 1, QelButStyle::barButtonFlat);
    makeButton (bankCButton, "BANK C", 2, QelButStyle::barButtonFlat);

    for (auto* button : { bankAButton.get(), bankBButton.get(), bankCButton.get() })
        button->addChangeListener (this);

    // The main component listens to these two.
    makeButton (writeButton, "WRITE", 999, QelButStyle::dialogButton);
    makeButton (cancelButton, "CANCEL", 999, QelButStyle::dialogButton);

    grid = std::make_unique<QelGrid> (*state);
    grid->addChangeListener (this);
    grid->configureForBanks();
    // The grid starts by listing the dialog's own bank.
    grid->setContent (0, bankToWrite);
    addAndMakeVisible (*grid);

    display = std::make_unique<LCD_Comp> (state);
    display->setProgram (bankToWrite, programToWrite, programCategory, programName, ParDes::categoryName (programCategory));
    display->addChangeListener (this);
    addAndMakeVisible (*display);
}

WriteSnd::~WriteSnd()
{
    // Editors still waiting in retiredEditors are deleted now, so none outlives the dialog; the
    // children are then released one by one in a fixed order.
    renameEditor.reset();
    retiredEditors.deleteAllNow();
    display.reset();
    grid.reset();
    cancelButton.reset();
    writeButton.reset();
    bankCButton.reset();
    bankBButton.reset();
    bankAButton.reset();
}

QelBut* WriteSnd::getBankButton (int bankNumber) const noexcept
{
    switch (bankNumber)
    {
        case 0:  return bankAButton.get();
        case 1:  return bankBButton.get();
        case 2:  return bankCButton.get();
        default: return nullptr;
    }
}

//==============================================================================
void WriteSnd::layoutPage (int width, int height)
{
    // The editor's scale, as the main component computes it from the same width.
    const float s = PageDesign::scaleFor (width);
    // d centres the 350-wide grid, and g is the height below y 87 less the bottom margin, rounded
    // down to whole 26-pixel rows. For example, width 590 and height 500 give d 120 and g 15 x 26
    // = 390. That puts the bank buttons at x 20 and CANCEL and WRITE at x 500, y 423 and 459, with
    // WRITE's bottom level with the grid's.
    const int m = (int) (13.0f * s);
    const int d = (width - 350) / 2;
    const int g = ((height - 109) / 26) * 26;

    panel = { m, 2, width - 2 * m, height - 8 };

    const auto place = [] (QelBut& button, int x, int y)
    {
        button.setBounds (x, y, 70, 18);
        button.setVisible (true);
    };

    place (*bankAButton, d - 100, 93);
    place (*bankBButton, d - 100, 129);
    place (*bankCButton, d - 100, 165);

    display->setPosition (d, 12, 1.0f);
    display->setVisible (true);

    grid->setBounds (d, 87, 350, g);
    grid->setVisible (true);

    place (*cancelButton, d + 380, 87 + g - 54);
    place (*writeButton, d + 380, 87 + g - 18);

    setBounds (0, PageDesign::topBarHeight, width, height);
}

void WriteSnd::paint (Graphics& g)
{
    g.fillAll (Colour (0x55221e1f));

    const auto area = panel.toFloat();
    g.setColour (Colour (0xff212326));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (Colour (0xffe4e4e4));
    g.drawRoundedRectangle (area, 10.0f, 2.0f);

    g.setColour (Colour (0xfff0e8e8));
    g.setFont (Font ("Arial", 13.0f, Font::bold));
    g.drawText ("Destination:", panel.getX() + 105, panel.getY() + 15, 100, 20, Justification::topLeft, true);
}

void WriteSnd::resized() {}

//==============================================================================
void WriteSnd::qelbutStateChanged (QelBut* button)
{
    if (button == nullptr)
        return;

    // A bank button only changes which bank the grid lists; the destination changes only when a
    // grid row is chosen.
    for (int b = 0; b < 3; ++b)
    {
        if (button == getBankButton (b))
        {
            grid->setContent (0, b);
            return;
        }
    }

    // Any other button counts only while the rename editor is open.
    if (! renameOpen || renameEditor == nullptr)
        return;

    if (button == &renameEditor->cancelButton)
    {
        closeRenameEditor();
    }
    else if (button == &renameEditor->okButton)
    {
        setProgramName (renameEditor->textEditor.getText());
        closeRenameEditor();
    }
}

void WriteSnd::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source == grid.get())
    {
        display->setProgramNumber (grid->getSelectedBank(), grid->getSelectedProgram());
        return;
    }

    if (source != display.get())
        return;

    if (display->clickZone == LcdClickZone::nameLine)
    {
        openRenameEditor();
    }
    else if (display->clickZone == LcdClickZone::category)
    {
        // The menu answers later. The guard drops the answer if the dialog is gone by then, and an
        // answer outside 0 to 25 changes nothing.
        SafePointer<WriteSnd> safeThis (this);

        state->parDes.showCategoryMenu ([safeThis] (int chosen)
        {
            if (safeThis != nullptr && isPositiveAndBelow (chosen, 26))
                safeThis->display->setCategory (chosen, ParDes::categoryName (chosen));
        });
    }
}

void WriteSnd::openRenameEditor()
{
    // A second click on the name line only gives the open editor the focus back.
    if (renameOpen && renameEditor != nullptr)
    {
        renameEditor->textEditor.grabKeyboardFocus();
        return;
    }

    // The editor starts with the name cut to 16 characters, without the padding spaces that
    // setProgramName adds.
    editedName = display->name.substring (0, 16);
    renameEditor = std::make_unique<RenameCnt> (display->getX(), display->getY() + 10, editedName.trimEnd());
    addAndMakeVisible (*renameEditor);
    renameEditor->okButton.addChangeListener (this);
    renameEditor->cancelButton.addChangeListener (this);
    renameOpen = true;

    // Focus is taken only once the editor is on screen, since a component that is not showing
    // cannot take it.
    if (renameEditor->isShowing())
        renameEditor->textEditor.grabKeyboardFocus();
}

void WriteSnd::closeRenameEditor()
{
    renameOpen = false;
    // release leaves renameEditor null at once, so getRenameEditor reports the editor closed. The
    // editor itself, whose button callback may still be running, is deleted later.
    retiredEditors.deleteSoon (std::unique_ptr<Component> (renameEditor.release()));
}

void WriteSnd::setProgramName (const String& text)
{
    // "Fat Bass" becomes "Fat Bass" plus eight spaces, and a 20-character name loses its last
    // four.
    display->setName (text.substring (0, 16).paddedRight (' ', 16));
}
