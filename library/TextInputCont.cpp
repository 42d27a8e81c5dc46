/*
 * Asks a question or a line of text and reports which button answered it. setup fills the title,
 * the editor, the tag, the detail and the optional category, shows only the buttons that have a
 * caption, and lays them out. A click in the category field opens the category menu, whose answer
 * comes back later through categoryMenuChosen. A click on OK, NO or Cancel is passed to every
 * listener with the tag and detail saved at setup.
 */
#include "library/TextInputCont.h"
#include "library/LibraryCodes.h"
#include "synth/ParDes.h"

using namespace juce;

TextInputCont::TextInputCont()
{
    // All three buttons start as hidden children. OK is made visible so the panel has a button
    // even before the first setup.
    for (auto* button : { &okButton, &cancelButton, &noButton })
    {
        addChildComponent (button);
        button->addListener (this);
    }

    okButton.setVisible (true);

    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setFont (Font (16.0f));
    addAndMakeVisible (editor);

    titleLabel.setFont (Font (24.0f));
    titleLabel.setJustificationType (Justification::centred);
    titleLabel.setEditable (false, false, false);
    titleLabel.setColour (Label::textColourId, Colour (0xffffffff));
    titleLabel.setColour (Label::textWhenEditingColourId, Colour (0xffffffff));
    titleLabel.setColour (Label::backgroundWhenEditingColourId, Colour (0x00000000));
    addAndMakeVisible (titleLabel);

    setSize (600, 400);
}

TextInputCont::~TextInputCont()
{
    // The category menu goes with the panel; its answer finds nobody.
    if (categoryMenuOpen)
        PopupMenu::dismissAllActiveMenus();
}

void TextInputCont::addListener (textmsgListener* listener)
{
    const ScopedLock sl (listenerLock);

    // Null is ignored, and a listener added twice is kept once, so each answer reaches it only
    // once.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void TextInputCont::removeListener (textmsgListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void TextInputCont::setup (const String& title, const String& text,
                           const String& cancelText, const String& okText, const String& noText,
                           int newCategory, int newTag, int newDetail)
{
    titleLabel.setText (title, dontSendNotification);
    editor.setText (text, false);

    tag = newTag;
    detail = newDetail;
    category = newCategory;
    // The field keeps its current x. Its y becomes 94 and its width 280, and resized then centres
    // it.
    categoryFieldShown = category >= 0;

    if (categoryFieldShown)
    {
        categoryField = { categoryField.getX(), 94, 280, 30 };
        categoryText = ParDes::categoryName (category).toUpperCase();
    }

    // An empty caption hides the button and leaves its old caption in place. For example, an empty
    // noText leaves only OK and Cancel.
    const auto setButton = [] (LibBut& button, const String& caption)
    {
        if (caption.isNotEmpty())
            button.setCaption (caption);

        button.setVisible (caption.isNotEmpty());
    };

    setButton (cancelButton, cancelText);
    setButton (okButton, okText);
    setButton (noButton, noText);

    // Called directly because the layout depends on which buttons are visible and on
    // categoryFieldShown, which setup may change without changing the size.
    resized();
    repaint();
}

void TextInputCont::resized()
{
    const int w = getWidth();

    editor.setBounds ((w - 280) / 2, 64, 280, 24);

    // Without the category field the buttons sit at 116. With it they sit at 136, below the field
    // that spans 94 to 124.
    int y = 116;

    if (categoryFieldShown)
    {
        categoryField.setWidth (280);
        categoryField.setY (94);
        y = 136;
    }

    categoryField.setX ((w - categoryField.getWidth()) / 2);
    titleLabel.setBounds (20, 24, w - 40, 30);

    // Three 100-pixel buttons with 20-pixel gaps take 340 pixels and two take 220, centred either
    // way. With w = 600: OK at 130, NO at 250, Cancel at 370, or OK at 190 and Cancel at 310.
    if (noButton.isVisible())
    {
        okButton.setBounds ((w - 340) / 2, y, 100, 34);
        noButton.setBounds (okButton.getX() + 120, y, 100, 34);
        cancelButton.setBounds (okButton.getX() + 240, y, 100, 34);
    }
    else
    {
        okButton.setBounds ((w - 220) / 2, y, 100, 34);
        cancelButton.setBounds (okButton.getX() + 120, y, 100, 34);
    }

    for (auto* button : { &okButton, &cancelButton, &noButton })
        button->repaint();
}

void TextInputCont::paint (Graphics& g)
{
    g.fillAll (background);

    if (! categoryFieldShown)
        return;

    categoryField.setX ((getWidth() - categoryField.getWidth()) / 2);
    g.setColour (Colour (0xff272527));
    g.fillRect (categoryField);
    g.setColour (Colour (0xfff2f0f0));
    g.setFont (Font ("Arial", categoryFontHeight, Font::plain));
    g.drawText (categoryText, categoryField, Justification::centred, true);
}

void TextInputCont::mouseDown (const MouseEvent& e)
{
    if (! categoryFieldShown || categoryMenuOpen)
        return;

    const auto& f = categoryField;

    // The comparisons are strict, so a click on the field's leftmost column or top row does not
    // open the menu.
    if (! (e.x > f.getX() && e.x < f.getRight() && e.y > f.getY() && e.y < f.getBottom()))
        return;

    // Set before the menu runs, so a second click while it is open does nothing, and the
    // destructor knows there is a menu to dismiss.
    categoryMenuOpen = true;
    SafePointer<TextInputCont> safeThis (this);

    // The menu answers later. If the panel is deleted first, safeThis becomes null and the answer
    // is dropped.
    ParDes::runMenu (menuRunner, ParDes::makeCategoryMenu(), PopupMenu::Options().withTargetComponent (&editor),
                     [safeThis] (int itemId)
                     {
                         if (safeThis == nullptr)
                             return;

                         safeThis->categoryMenuOpen = false;
                         safeThis->categoryMenuChosen (itemId);
                     });
}

void TextInputCont::categoryMenuChosen (int itemId)
{
    // Item 1 gives category 0 and item 26 gives 25. Item 27 would give 26 and is ignored, as is 0.
    if (! isPositiveAndBelow (itemId - 1, 26))
        return;

    category = itemId - 1;
    categoryText = ParDes::categoryName (category).toUpperCase();
    repaint (categoryField);
}

void TextInputCont::mouseUp (const MouseEvent&) {}

bool TextInputCont::keyPressed (const KeyPress&)
{
    // Returning false passes every key on to the parent components.
    return false;
}

void TextInputCont::libButClicked (LibBut*, int id)
{
    if (id != LibButtonId::ok && id != LibButtonId::no && id != LibButtonId::cancel)
        return;

    // The owner hides this panel (and may ask the next question) from inside the call.
    const int answeredTag = tag, answeredDetail = detail;
    SafePointer<TextInputCont> safeThis (this);

    // Walks from the last listener back, so one added later is called first. The loop stops once a
    // listener has deleted the panel.
    for (int i = listeners.size(); --i >= 0 && safeThis != nullptr;)
    {
        auto* listener = listeners[i];

        // JUCE's Array returns null for an index out of range, for example when a listener removed
        // others during its call, so such entries are skipped.
        if (listener == nullptr)
            continue;

        if (id == LibButtonId::ok)
            listener->textAccepted (answeredTag, answeredDetail);
        else if (id == LibButtonId::no)
            listener->textDeclined (answeredTag, answeredDetail);
        else
            listener->textCancelled (answeredTag, answeredDetail);
    }
}

void TextInputCont::libButEntered (LibBut*, int) {}
void TextInputCont::libButExited (LibBut*, int) {}
