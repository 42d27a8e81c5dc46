/*
 * Implements the multi-style push button. setup picks colours and images, and for the bar and
 * dialog styles it creates an inner TextButton that this button listens to. paint draws the
 * check-box, image and painted styles itself, while paintOverChildren writes the caption over the
 * inner button. Reports reach listeners through notifyListeners, from mouseDown for styles that
 * handle their own mouse and from buttonClicked for the inner button. The pressed and onState
 * flags are set by the mouse handlers and read by the paint methods.
 */
#include "editor/QelBut.h"
#include "editor/EditorImages.h"

using namespace juce;

QelBut::QelBut (const String& buttonText, int buttonId, int buttonStyle)
    : text (buttonText), id (buttonId), style (buttonStyle)
{
}

QelBut::~QelBut()
{
    // Detaches this button from the inner button before destroying it here, ahead of the Component
    // base destructor.
    if (innerButton != nullptr)
        innerButton->removeListener (this);

    innerButton.reset();
}

void QelBut::setup (int x, int y, int w, int h, bool applyBounds)
{
    const Colour black (0xff000000);

    // Styles outside these cases set no look; setup then only applies the bounds.
    switch (style)
    {
        case QelButStyle::checkBox:
        case QelButStyle::painted:
            textColour        = Colour (0xffffffff);
            // Only the check box's pressed text is a slightly dimmer white; the painted style
            // keeps pure white.
            pressedTextColour = Colour (style == QelButStyle::checkBox ? 0xfff0f0f0 : 0xffffffff);
            fillColour        = Colour (0xff202d31);
            pressedFillColour = Colour (0xff040405);
            highlightColour   = black;
            shadowColour      = black;
            fontHeight        = 13.0f;

            if (style == QelButStyle::checkBox)
            {
                checkBoxOffImage = EditorImages::checkBoxOffImage();
                checkBoxOnImage  = EditorImages::checkBoxOnImage();
            }
            break;

        // The image style draws its caption at imageTextHeight, so fontHeight and the other
        // colours are left as they were.
        case QelButStyle::image:
            wideButtonOffImage = EditorImages::wideButtonOffImage();
            wideButtonOnImage  = EditorImages::wideButtonOnImage();
            textColour         = black;
            break;

        case QelButStyle::barButton:
        case QelButStyle::barButtonFlat:
        case QelButStyle::dialogButton:
        {
            const bool dialog = style == QelButStyle::dialogButton;

            // Created on the first setup only; a later setup reuses it and restyles it.
            if (innerButton == nullptr)
            {
                innerButton = std::make_unique<TextButton>();

                // A press must leave the keyboard with the computer-keyboard
                // strip: a focused button would keep it (space and return
                // would press the button), and JUCE gives the keyboard back
                // to it whenever the editor's window gets the focus again.
                innerButton->setWantsKeyboardFocus (false);
                addAndMakeVisible (*innerButton);
            }

            innerButton->setConnectedEdges (Button::ConnectedOnLeft | Button::ConnectedOnRight);
            // The inner button reaches above this component. For h = 24 a dialog button gets y -5
            // and height 27, ending 2 short of the bottom, and a bar button gets y -3 and height
            // 30, ending 3 below it. The rectangle comes from the w and h arguments even when
            // applyBounds is false.
            innerButton->setBounds (dialog ? Rectangle<int> (0, -5, w, h + 3)
                                           : Rectangle<int> (0, -3, w, h + 6));
            innerButton->setColour (TextButton::buttonColourId,   Colour (dialog ? 0xff5a6163 : 0xffc87003));
            innerButton->setColour (TextButton::buttonOnColourId, Colour (dialog ? 0xff000000 : 0xff8b4916));
            // Removing before adding leaves exactly one registration, however often setup runs.
            innerButton->removeListener (this);
            innerButton->addListener (this);

            textColour        = dialog ? Colour (0xffffffff) : black;
            pressedTextColour = Colour (0xffffffff);
            fontHeight        = dialog ? 13.0f : 12.0f;
            break;
        }

        default:
            break;
    }

    // With applyBounds false the owner sets the bounds later, and resized then re-fits the inner
    // button to them.
    if (applyBounds)
        setBounds (x, y, w, h);
}

Rectangle<int> QelBut::innerButtonBounds() const
{
    const int w = getWidth(), h = getHeight();

    // The same margins setup uses, taken from the current size so that both stay in step.
    return style == QelButStyle::dialogButton ? Rectangle<int> (0, -5, w, h + 3)
                                              : Rectangle<int> (0, -3, w, h + 6);
}

void QelBut::resized()
{
    // The inner button keeps reaching beyond this button by the same margins
    // when an owner resizes it after setup.
    if (innerButton != nullptr)
        innerButton->setBounds (innerButtonBounds());
}

void QelBut::addListener (qelbutListener* listener)
{
    const ScopedLock sl (listenerLock);

    // Null pointers and repeats are skipped, so each listener is called once per report.
    if (listener != nullptr)
        idListeners.addIfNotAlreadyThere (listener);
}

void QelBut::addChangeListener (qelbutChangeListener* listener)
{
    const ScopedLock sl (listenerLock);

    if (listener != nullptr)
        changeListeners.addIfNotAlreadyThere (listener);
}

void QelBut::notifyListeners()
{
    // Each list runs from the last added to the first, with change listeners before id listeners.
    // If a callback deletes this button, the SafePointer goes null and the loop stops before
    // touching the lists or id again.
    const SafePointer<QelBut> alive (this);

    for (int i = changeListeners.size(); --i >= 0;)
    {
        changeListeners.getUnchecked (i)->qelbutStateChanged (this);

        if (alive == nullptr)
            return;
    }

    for (int i = idListeners.size(); --i >= 0;)
    {
        idListeners.getUnchecked (i)->qelbutClicked (id);

        if (alive == nullptr)
            return;
    }
}

void QelBut::setOnState (bool on)
{
    if (onState != on)
    {
        onState = on;
        repaint();
    }
}

void QelBut::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

//==============================================================================
void QelBut::mouseDown (const MouseEvent& e)
{
    // The bar styles leave presses to the inner button, which reports through buttonClicked.
    if (ignoresOwnMouse())
        return;

    // For a check box only presses at x up to 25, over the box image and its margin, count.
    if (style == QelButStyle::checkBox && e.x > 25)
        return;

    pressed = true;

    // notifyListeners may delete this button, so it repaints only if the button still exists.
    const SafePointer<QelBut> alive (this);
    notifyListeners();

    if (alive != nullptr)
        repaint();
}

void QelBut::mouseUp (const MouseEvent&)
{
    if (ignoresOwnMouse())
        return;

    pressed = false;
    repaint();

    // The check box flips its state on the release, while its listeners heard on the press, so
    // getOnState in a callback still gives the state from before the click.
    if (style == QelButStyle::checkBox)
    {
        onState = ! onState;
        repaint();
    }
}

void QelBut::buttonClicked (Button* button)
{
    // The inner button reports on a release inside it, unlike the press-time reports of mouseDown.
    if (button == innerButton.get())
        notifyListeners();
}

//==============================================================================
void QelBut::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    switch (style)
    {
        case QelButStyle::checkBox: paintCheckBox (g, w, h);    break;
        case QelButStyle::image:    paintImageButton (g, w, h); break;
        case QelButStyle::painted:  paintPainted (g, w, h);     break;
        default:                    break;   // the inner button paints itself
    }
}

void QelBut::paintCheckBox (Graphics& g, int w, int h)
{
    g.setFont (Font ("Arial", fontHeight, Font::plain));
    g.setOpacity (1.0f);
    // The 15 x 11 image is drawn unscaled at (2, 5), and the caption starts at x 25, where presses
    // stop counting.
    g.drawImage (onState ? checkBoxOnImage : checkBoxOffImage, 2, 5, 15, 11, 0, 0, 15, 11);
    g.setColour (textColour);
    g.drawText (text, 25, 1, w, h, Justification::left, true);
}

void QelBut::paintImageButton (Graphics& g, int w, int h)
{
    // The image is centred vertically: for h = 24 and an image height of 22, y0 = 1.
    const int y0 = (h - imageHeight) / 2;
    const auto& image = pressed ? wideButtonOnImage : wideButtonOffImage;

    g.setOpacity (1.0f);

    if (image.isValid())
    {
        // A button narrower than the image shows only the image's left w columns.
        const int shown = jmin (w, image.getWidth());

        if (shown > 0)
            g.drawImageAt (image.getClippedImage ({ 0, 0, shown, imageHeight }), 0, y0);

        // The image's column 119 closes the face in the button's last column.
        if (w > 0 && image.getWidth() > 119)
            g.drawImageAt (image.getClippedImage ({ 119, 0, 1, imageHeight }), w - 1, y0);
    }

    if (text.isNotEmpty())
    {
        g.setFont (Font ("Arial", (float) imageTextHeight, Font::plain));
        g.setColour (textColour);
        g.drawText (text, 0, y0, w, imageHeight, Justification::centred, true);
    }
}

void QelBut::paintPainted (Graphics& g, int w, int h)
{
    g.setFont (Font ("Arial", fontHeight, Font::plain));

    // When idle, highlight lines go on the top and left and shadow lines on the bottom and right.
    // When pressed or on, the two swap, the fill takes 4-pixel corners and the text moves one
    // pixel right and down.
    if (! pressed && ! onState)
    {
        g.setColour (fillColour);
        g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 1.0f);
        g.setColour (textColour);
        g.drawText (text, 0, 0, w, h, Justification::centred, true);
        g.setColour (highlightColour);
        g.drawHorizontalLine (0, 1.0f, (float) (w - 1));
        g.drawVerticalLine (0, 1.0f, (float) (h - 1));
        g.setColour (shadowColour);
        g.drawHorizontalLine (h - 1, 1.0f, (float) (w - 1));
        g.drawVerticalLine (w - 1, 1.0f, (float) (h - 1));
    }
    else
    {
        g.setColour (pressedFillColour);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
        g.setColour (shadowColour);
        g.drawHorizontalLine (0, 1.0f, (float) (w - 1));
        g.drawVerticalLine (0, 1.0f, (float) (h - 1));
        g.setColour (highlightColour);
        g.drawHorizontalLine (h - 1, 1.0f, (float) (w - 1));
        g.drawVerticalLine (w - 1, 1.0f, (float) (h - 1));
        g.setColour (pressedTextColour);
        g.drawText (text, 1, 1, w, h, Justification::centred, true);
    }
}

void QelBut::paintOverChildren (Graphics& g)
{
    // Only styles above 100 have an inner button, and it is given no text here, so its caption is
    // painted over it.
    if (! hasInnerButton())
        return;

    const int w = getWidth(), h = getHeight();

    g.setFont (Font ("Arial", fontHeight, Font::plain));
    g.setColour (textColour);
    g.drawText (text, 0, 0, w, h, Justification::centred, true);

    if (style == QelButStyle::barButton)
    {
        // Centred on the edge below the button: the clip keeps its upper half.
        g.setColour (Colour (0xff000000));
        g.drawLine (0.0f, (float) h, (float) w, (float) h);
    }
}
