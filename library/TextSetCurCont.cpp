/*
 * Asks for a preset name and a program slot to replace. fill loads the current preset name, or
 * "Untitled", and selects the processor's current program slot. A click on the chooser field opens
 * a menu of every slot, whose answer comes back later through slotMenuChosen. Done reports the
 * chosen slot to each listener, and Cancel reports a cancel.
 */
#include "library/TextSetCurCont.h"
#include "library/PresetBankCodes.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

TextSetCurCont::TextSetCurCont (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setFont (Font (16.0f));
    addAndMakeVisible (editor);

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (600, 400);
}

TextSetCurCont::~TextSetCurCont()
{
    // The slot menu goes with the panel; its answer finds nobody.
    if (slotMenuOpen)
        PopupMenu::dismissAllActiveMenus();
}

void TextSetCurCont::addListener (textSetCurListener* listener)
{
    const ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void TextSetCurCont::removeListener (textSetCurListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

String TextSetCurCont::slotText (int slotIndex) const
{
    // One-based number, four spaces, then the slot's program name. For example, slot 0 named "Pad"
    // gives "1    Pad".
    return String (slotIndex + 1) + "    " + processor->getHostPresetBank().getProgramName (slotIndex);
}

void TextSetCurCont::fill()
{
    auto name = processor->getHostPresetBank().getCurrentName();

    // A name starting with "---" or made only of blanks is shown as "Untitled". Trailing blanks
    // are cut, so "Lead  " becomes "Lead".
    if (name.startsWith ("---") || name.trim().isEmpty())
        name = "Untitled";

    editor.setText (name.trimEnd(), false);

    // The chooser starts at the current program index, so Done reports that slot unless the user
    // picks another.
    slot = processor->getState().readPluginProgramIndex();
    chooserText = slotText (slot);
    resized();
    repaint();
}

void TextSetCurCont::slotMenuChosen (int itemId)
{
    // Item ids count up from firstSlotItem, so firstSlotItem + 4 chooses slot 4, shown as "5". Ids
    // outside the slot range leave the slot as it was.
    const int chosen = itemId - PresetBankMenu::firstSlotItem;

    if (! isPositiveAndBelow (chosen, ProgramLayout::numSlots))
        return;

    slot = chosen;
    chooserText = slotText (slot);
    repaint();
}

//==============================================================================
void TextSetCurCont::mouseDown (const MouseEvent& e)
{
    const auto& f = chooserField;

    // Ignored while the menu is open, or for a click outside the field. The comparisons are
    // strict, so the field's left column and top row do not count.
    if (slotMenuOpen || ! (e.x > f.getX() && e.x < f.getRight() && e.y > f.getY() && e.y < f.getBottom()))
        return;

    PopupMenu menu;

    // One item per slot, captioned as in the chooser, with ids matching those slotMenuChosen
    // decodes.
    for (int i = 0; i < ProgramLayout::numSlots; ++i)
        menu.addItem (PresetBankMenu::firstSlotItem + i, slotText (i));

    // Set before the menu runs, so a second click does nothing and the destructor knows to dismiss
    // the menu.
    slotMenuOpen = true;
    SafePointer<TextSetCurCont> safeThis (this);

    // The menu is placed over the chooser field's area on screen. Its answer is dropped if the
    // panel was deleted in the meantime.
    ParDes::runMenu (processor->getState().getMenuRunner(), menu,
                     PopupMenu::Options().withTargetComponent (this)
                                         .withTargetScreenArea (localAreaToGlobal (chooserField)),
                     [safeThis] (int itemId)
                     {
                         if (safeThis == nullptr)
                             return;

                         safeThis->slotMenuOpen = false;
                         safeThis->slotMenuChosen (itemId);
                     });
}

void TextSetCurCont::mouseUp (const MouseEvent&) {}

bool TextSetCurCont::keyPressed (const KeyPress&)
{
    return false;
}

void TextSetCurCont::libButClicked (LibBut*, int id)
{
    if (id != PresetBankButtonId::done && id != PresetBankButtonId::cancel)
        return;

    // The owner hides this panel from inside the call.
    const int chosen = slot;
    SafePointer<TextSetCurCont> safeThis (this);

    // Last added listener first. Each gets the slot saved in chosen, and the loop stops if a
    // listener deletes the panel.
    for (int i = listeners.size(); --i >= 0 && safeThis != nullptr;)
    {
        if (auto* listener = listeners[i])
        {
            if (id == PresetBankButtonId::done)
                listener->setCurrentAccepted (chosen);
            else
                listener->setCurrentCancelled();
        }
    }
}

void TextSetCurCont::libButEntered (LibBut*, int) {}
void TextSetCurCont::libButExited (LibBut*, int) {}

//==============================================================================
void TextSetCurCont::resized()
{
    const int w = getWidth();

    editor.setBounds ((w - 280) / 2, 64, 280, 24);
    // Only the chooser field's x is centred here. Its y and size stay as they are.
    chooserField.setX ((w - 280) / 2);
    okButton.setBounds ((w - 220) / 2, 256, 100, 34);
    cancelButton.setBounds (okButton.getX() + 120, 256, 100, 34);
}

void TextSetCurCont::paint (Graphics& g)
{
    const int w = getWidth();

    g.fillAll (background);

    // The frame's x follows the chooser field, one pixel to its left, while its y of 139 is fixed.
    const Rectangle<int> frame (chooserField.getX() - 1, 139, 282, 34);
    g.setColour (Colours::black);
    g.fillRect (frame);
    g.setColour (Colours::white);
    g.drawRect (frame, 1);

    g.setFont (Font (20.0f));
    g.drawText (chooserText, chooserField, Justification::centred, true);

    g.setFont (Font (24.0f));
    g.drawText ("Preset name:", Rectangle<int> (20, 24, w - 40, 30), Justification::centred, true);
    // Both headings are centred in rectangles starting at y 24. "Preset name:" is centred in a
    // 30-pixel rectangle. "Replace:" is centred in a 180-pixel rectangle, so its middle is at
    // about 114, above the frame at 139.
    g.drawText ("Replace:", Rectangle<int> (20, 24, w - 40, 180), Justification::centred, true);
}
