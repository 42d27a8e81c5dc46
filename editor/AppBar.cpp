#include "editor/AppBar.h"

using namespace juce;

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
    channelLabel->setBounds (493, 3, 62, 15);
    addAndMakeVisible (*channelLabel);

    statusLabel = std::make_unique<QelLabel>();
    statusLabel->setup ({}, "Arial", 13.0f, Justification::left);
    statusLabel->setBackground (1, barColour);
    statusLabel->setBounds (564, 2, 300, 15);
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
void AppBar::resized() {}

void AppBar::paint (Graphics& g)
{
    g.fillAll (Colour (barColour));
}
