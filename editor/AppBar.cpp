#include "editor/AppBar.h"
#include "editor/EditorCodes.h"

using namespace juce;

namespace
{
    // The labels' places in the bar (x, y, width, height), and the buttons' end.
    constexpr int channelX = 493, channelY = 3, channelW = 62, channelH = 15;
    constexpr int statusX = 564, statusY = 2, statusW = 300, statusH = 15;
    constexpr float statusFontHeight = 13.0f;
    constexpr int lastButtonEnd = 426;   // "WRITE"

    // From the channel label to the status text; the gap between the two
    // labels is also left after the last button, and after the status text,
    // when the labels move left.
    constexpr int statusOffset = statusX - channelX;
    constexpr int labelGap = statusOffset - channelW;
}

AppBar::AppBar (MidiCntrState& stateToUse)
    : state (&stateToUse)
{
    ignoreUnused (state);
    setOpaque (true);

    menuButton = std::make_unique<AppSetBarBut> (stateToUse);
    addAndMakeVisible (*menuButton);
    menuButton->setBounds (10, -4, 36, 36);

    struct ButtonEntry { std::unique_ptr<QelBut>& button; const char* text; int id; Rectangle<int> bounds; };

    // Created in this order; the members keep the order of the bar's list.
    const ButtonEntry entries[] =
    {
        { midiButton,  "MIDI",  EditorButtonId::midi,    {  58,    2, 50, 18 } },
        { bankButton,  "BANK",  EditorButtonId::bank,    { 112,    2, 50, 18 } },
        { fileButton,  "FILE",  EditorButtonId::file,    { 166,    2, 50, 18 } },
        { editButton,  "EDIT",  EditorButtonId::edit,    { 217,    2, 50, 18 } },
        { prefButton,  "PREF",  EditorButtonId::pref,    { 217, -100, 50, 18 } },
        { sendButton,  "Send",  EditorButtonId::send,    { 271,    2, 50, 18 } },
        { recvButton,  "Recv",  EditorButtonId::receive, { 322,    2, 50, 18 } },
        { writeButton, "WRITE", EditorButtonId::write,   { 376,    2, 50, 18 } },
    };

    for (const auto& entry : entries)
    {
        entry.button = std::make_unique<QelBut> (entry.text, entry.id, QelButStyle::barButton);
        entry.button->setVisible (true);
        addAndMakeVisible (*entry.button);
        entry.button->setup (entry.bounds.getX(), entry.bounds.getY(), entry.bounds.getWidth(), entry.bounds.getHeight(), true);
    }

    buttons = { bankButton.get(), fileButton.get(), editButton.get(), midiButton.get(),
                prefButton.get(), sendButton.get(), recvButton.get(), writeButton.get() };

    channelLabel = std::make_unique<QelLabel>();
    channelLabel->setup ({}, "Arial", 12.0f, Justification::centred);
    channelLabel->setBackground (2, 0xff000000);
    channelLabel->setBounds (channelX, channelY, channelW, channelH);
    addAndMakeVisible (*channelLabel);

    statusLabel = std::make_unique<QelLabel>();
    statusLabel->setup ({}, "Arial", statusFontHeight, Justification::left);
    statusLabel->setBackground (1, barColour);
    statusLabel->setBounds (statusX, statusY, statusW, statusH);
    addAndMakeVisible (*statusLabel);

    setSize (1024, 23);
}

AppBar::~AppBar()
{
    // Children go with their owners; the last added first.
    statusLabel.reset();
    channelLabel.reset();
    writeButton.reset();
    recvButton.reset();
    sendButton.reset();
    prefButton.reset();
    editButton.reset();
    fileButton.reset();
    bankButton.reset();
    midiButton.reset();
    menuButton.reset();
}

QelBut* AppBar::findButton (int buttonId) const noexcept
{
    for (auto* button : buttons)
        if (button != nullptr && button->getId() == buttonId)
            return button;

    return nullptr;
}

void AppBar::mouseMove (const MouseEvent&) {}
void AppBar::mouseDown (const MouseEvent&) {}
void AppBar::mouseDrag (const MouseEvent&) {}

int AppBar::statusTextWidth()
{
    const Font font ("Arial", statusFontHeight, Font::plain);
    return (int) std::ceil (jmax (font.getStringWidthFloat (StatusText::online), font.getStringWidthFloat (StatusText::offline)));
}

int AppBar::neededWidth()
{
    return lastButtonEnd + labelGap + statusOffset + statusTextWidth() + labelGap;
}

void AppBar::resized()
{
    // At their places where the longest status text fits after them; else
    // as far left as it needs, but never over the buttons.
    const int x = jlimit (lastButtonEnd + labelGap, channelX, getWidth() - statusOffset - statusTextWidth() - labelGap);

    if (channelLabel != nullptr)
        channelLabel->setTopLeftPosition (x, channelY);

    if (statusLabel != nullptr)
        statusLabel->setTopLeftPosition (x + statusOffset, statusY);
}

void AppBar::paint (Graphics& g)
{
    g.fillAll (Colour (barColour));
}
