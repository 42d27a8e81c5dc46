/*
 * Builds the progress overlay's children and centres a 400 x 40 box in the given size. Each value
 * sets the progress bar's width, and show makes the overlay visible before holding the keyboard.
 */
#include "editor/ProgBar.h"

using namespace juce;

ProgBar::ProgBar (int width, int height)
{
    addAndMakeVisible (bar);
    bar.setColour (TextButton::buttonColourId,   Colour (0xff767681));
    bar.setColour (TextButton::buttonOnColourId, Colour (0xff9b9ba6));

    addAndMakeVisible (progress);
    progress.setConnectedEdges (Button::ConnectedOnRight);
    progress.setColour (TextButton::buttonColourId,   Colour (0xff37a6c8));
    progress.setColour (TextButton::buttonOnColourId, Colour (0xff113f48));

    addAndMakeVisible (label);
    label.setFont (Font ("Arial", 18.0f, Font::bold));
    label.setJustificationType (Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (Label::textColourId, Colour (0xfffcf5f5));

    addAndMakeVisible (cancelButton);
    cancelButton.setup (0, 0, 60, 24, true);

    layoutBox (width, height);
}

void ProgBar::layoutBox (int width, int height)
{
    // For 800 x 600 the box starts at (200, 280); a size below 400 x 40 gives negative offsets.
    box = { (width - 400) / 2, (height - 40) / 2, 400, 40 };
    const int x = box.getX(), y = box.getY();

    bar.setBounds (x, y, 384, 24);
    // The width is value * 3, so 127 fills 381 of the bar's 384 pixels.
    progress.setBounds (x, y, value * 3, 24);
    label.setBounds (x, y + 40, 88, 24);
    cancelButton.setBounds (x + 319, y + 40, 60, 24);

    // Keeps the current position and takes only the new size.
    setBounds (getX(), getY(), width, height);
}

void ProgBar::show()
{
    setVisible (true);
    // Visible first: hold calls take, which grabs the focus only while the overlay is showing.
    keyboard.hold();
}

ProgBar::~ProgBar() = default;

void ProgBar::setValue (int newValue, const String& newText)
{
    value = jlimit (minimum, maximum, newValue);
    label.setText (newText, dontSendNotification);
    text = newText;
    progress.setBounds (progress.getX(), progress.getY(), value * 3, 24);
}

void ProgBar::paint (Graphics& g)
{
    g.fillAll (Colour (0x55000000));

    g.setColour (Colour (0xff050606));
    const auto barArea = Rectangle<float> ((float) bar.getX(), (float) bar.getY(), 384.0f, 24.0f);
    g.fillRoundedRectangle (barArea, 10.0f);
    g.fillRoundedRectangle (label.getBounds().toFloat(), 5.0f);
    g.fillRoundedRectangle (barArea, 10.0f);
}
