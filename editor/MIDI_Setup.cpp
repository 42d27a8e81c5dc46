/*
 * Runs the MIDI setup page: port fields drawn in paint and chosen from pop-up menus, OK and
 * GLOBALS buttons, a sysex buffer size selector, a status line and a hint text. Every choice is
 * reported by storing pendingCommand and pendingIndex and sending a synchronous change message, so
 * the owner reads them during that call. GLOBALS creates a Global_Container over the hint area.
 * The panel's close code only schedules a timer, and timerCallback deletes the panel later,
 * outside the panel's own click handler.
 */
#include "editor/MIDI_Setup.h"
#include "synth/MidiCntrState.h"

using namespace juce;

const char* const MIDI_Setup::hintText =
    "  Mopho global settings should be set manually as follows:\n\n"
    "  MIDI Channel = All channels\n"
    "  MIDI sysex send/receive = ON\n"
    "  MIDI Controller Send = ON\n"
    "  MIDI Controller Receive = ON\n"
    "  Parameter send = NRPN\n"
    "  Parameter Receive = ALL\n"
    "  MIDI Out select = OUT\n";

String MIDI_Setup::sysexSizeText (int mode)
{
    // Mode 0 shows "256" and any other mode shows "SySex Size", matching menu items 1 and 2, which
    // store itemId - 1.
    return mode != 0 ? "SySex Size" : "256";
}

MIDI_Setup::MIDI_Setup (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    // Without a state or port control, the label starts at mode 0.
    const int sysexMode = (state != nullptr && state->getPortControl() != nullptr)
                              ? state->getPortControl()->sysexSizeMode.load() : 0;

    sysexSizeLabel = std::make_unique<QelLabel>();
    sysexSizeLabel->setup (sysexSizeText (sysexMode), "Arial", 12.0f, Justification::centred);
    sysexSizeLabel->setBackground (2, 0xff000000);
    sysexSizeLabel->setBounds (190, 172, 100, 16);
    sysexSizeLabel->addChangeListener (this);
    addAndMakeVisible (*sysexSizeLabel);

    okButton = std::make_unique<QelBut> ("OK", okButtonId, QelButStyle::dialogButton);
    addAndMakeVisible (*okButton);
    // layoutPage later moves these buttons, the status label and the hint label; sysexSizeLabel
    // keeps this position.
    okButton->setup (326, 200, 74, 18, true);
    okButton->addChangeListener (this);

    globalsButton = std::make_unique<QelBut> ("GLOBALS", globalsButtonId, QelButStyle::dialogButton);
    addAndMakeVisible (*globalsButton);
    globalsButton->setup (326, 140, 74, 36, true);
    globalsButton->addChangeListener (this);

    statusLabel = std::make_unique<QelLabel>();
    statusLabel->setup ("------", "Arial", 13.0f, Justification::centred);
    statusLabel->setBounds (0, 2, 400, 14);
    addAndMakeVisible (*statusLabel);

    hintLabel = std::make_unique<Label> (String(), hintText);
    addAndMakeVisible (*hintLabel);
    hintLabel->setFont (Font ("Arial", 14.0f, Font::plain));
    hintLabel->setJustificationType (Justification::centredLeft);
    hintLabel->setEditable (false, false, false);
    hintLabel->setColour (Label::textColourId, Colour (0xffdddddd));
    hintLabel->setColour (TextEditor::textColourId, Colour (0xff3353b4));

    setSize (400, 200);
}

MIDI_Setup::~MIDI_Setup()
{
    // The timer stops first, so a pending delayed close cannot run on a half-destroyed page. The
    // panel also loses this listener before it is deleted.
    stopTimer();

    if (globalPanel != nullptr)
        globalPanel->removeListener (this);

    sysexSizeLabel->removeChangeListener (this);
    globalPanel.reset();
    hintLabel.reset();
    statusLabel.reset();
    globalsButton.reset();
    okButton.reset();
    sysexSizeLabel.reset();
}

void MIDI_Setup::setPortLists (const StringArray& inputDeviceNames, const StringArray& outputDeviceNames)
{
    // Position 0 is always "NONE", so device i of the given list sits at i + 1. For example,
    // inputs {"A", "B"} become {"NONE", "A", "B"}, and choosing B stores 2.
    inputNames = StringArray ("NONE");
    inputNames.addArray (inputDeviceNames);
    outputNames = StringArray ("NONE");
    outputNames.addArray (outputDeviceNames);
}

void MIDI_Setup::layoutPage (int w, int h)
{
    // A side that is not open has nothing chosen: the port list remembers the
    // position of a device it closed, which the page must not offer as the choice.
    if (! inputOpen)
        selectedInput = 0;

    if (! outputOpen)
        selectedOutput = 0;

    hintLabel->setBounds (40, 310, 750, 160);
    okButton->setBounds (690, 240, 74, 18);
    globalsButton->setBounds (690, 200, 74, 18);
    statusLabel->setBounds (40, 30, 400, 14);
    setBounds (0, 23, w, h);
    setVisible (true);
}

//==============================================================================
void MIDI_Setup::paint (Graphics& g)
{
    // A translucent black backdrop under the boxes.
    g.fillAll (Colour (0x88000000));

    const auto box = [&g] (Rectangle<float> area)
    {
        g.setColour (Colour (0xdd15222a));
        g.fillRoundedRectangle (area, 10.0f);
        g.setColour (Colour (0xdd457089));
        g.drawRoundedRectangle (area, 10.0f, 3.0f);
    };

    // While the global panel covers the hint area, the hint is hidden and its box is skipped.
    if (hintLabel->isVisible())
    {
        const auto hint = hintLabel->getBounds().toFloat();
        box (hint.withWidth (hint.getWidth() - 1.0f));
    }

    box ({ 40.0f, 20.0f, 749.0f, 250.0f });

    g.setFont (Font ("Arial", 14.0f, Font::plain));
    g.setColour (Colour (0xfff3f3f3));
    g.drawSingleLineText ("MIDI In Port", 60, 74);
    g.drawSingleLineText ("MIDI Out Port", 60, 124);
    g.drawSingleLineText ("SysEx Buffer Size:", 60, 184);

    g.setFont (Font ("Arial", 12.0f, Font::plain));
    g.setColour (Colour (0xff888888));
    g.drawSingleLineText ("Change only if receiving causes an error (Receiving SysEx).", 60, 204);

    // If the lists were never set, StringArray returns an empty string for the index, so the field
    // shows blank.
    paintPortField (g, 80, inputNames[selectedInput], inputOpen);
    paintPortField (g, 130, outputNames[selectedOutput], outputOpen);
}

void MIDI_Setup::paintPortField (Graphics& g, int y, const String& text, bool open)
{
    g.setColour (Colour (0xff282626));
    g.fillRect (60, y, 290, 24);
    g.setColour (Colour (0xfffbffff));
    g.drawRect (60, y, 290, 24, 1);

    g.setFont (Font ("Arial", 14.0f, Font::plain));
    g.setColour (Colours::white);
    g.drawSingleLineText (text, 64, y + 16);

    // The light: red while the device is open.
    const Rectangle<float> light (330.0f, (float) (y + 8), 10.0f, 8.0f);
    // An open device shows a red light with a dark outline; a closed one shows a dark light with a
    // black outline.
    g.setColour (open ? Colour (0xffff0000) : Colour (0xff432d24));
    g.fillRect (light);
    g.setColour (open ? Colour (0xff432d24) : Colour (0xff000000));
    g.drawRoundedRectangle (light, 2.0f, 1.0f);
}

//==============================================================================
void MIDI_Setup::mouseDown (const MouseEvent& e)
{
    // The hit areas lie inside the fields paint draws at x 60, width 290: input for y 81 to 103
    // (field 80 to 104), output for y 131 to 153 (field 130 to 154). The two ranges never overlap,
    // so one press opens at most one menu.
    const int x = e.x, y = e.y;

    if (x < 61 || x > 349)
        return;

    if (y > 80 && y < 104)
        showPortMenu (MidiSetupCommand::inputChosen);

    if (y >= 131 && y <= 153)
        showPortMenu (MidiSetupCommand::outputChosen);
}

void MIDI_Setup::showPortMenu (int command)
{
    const bool input = command == MidiSetupCommand::inputChosen;
    const auto& names = input ? inputNames : outputNames;

    // "NONE" alone offers no choice.
    if (names.size() <= 1 || state == nullptr)
        return;

    PopupMenu menu;

    // Ids start at 1 because a dismissed menu returns 0, which the callback ignores.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);

    // The callback checks safeThis in case the page was deleted before it runs.
    ParDes::runMenu (state->getMenuRunner(), menu, PopupMenu::Options(),
                     [safeThis = SafePointer<MIDI_Setup> (this), command, input] (int itemId)
                     {
                         if (safeThis == nullptr || itemId <= 0)
                             return;

                         (input ? safeThis->selectedInput : safeThis->selectedOutput) = itemId - 1;
                         // The selection is stored before the message, so the owner already sees
                         // it when handling the command. Choosing item id 3 sets the selection to
                         // 2 and raises index 2.
                         safeThis->raiseCommand (command, itemId - 1);
                     });
}

void MIDI_Setup::raiseCommand (int command, int index)
{
    pendingCommand = command;
    pendingIndex = index;

    // Told at once, so that no later command can take this one's place.
    sendSynchronousChangeMessage();
}

void MIDI_Setup::qelbutStateChanged (QelBut* button)
{
    // OK carries pendingIndex, the index of the last command raised, whether that was a port or an
    // earlier OK.
    if (button == okButton.get())
        raiseCommand (MidiSetupCommand::ok, pendingIndex);
    else if (button == globalsButton.get())
        toggleGlobalSettings();
}

//==============================================================================
void MIDI_Setup::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source == sysexSizeLabel.get())
        showSysexSizeMenu();
}

void MIDI_Setup::showSysexSizeMenu()
{
    if (state == nullptr)
        return;

    PopupMenu menu;
    menu.addItem (1, "256");
    menu.addItem (2, "SySex Size");

    ParDes::runMenu (state->getMenuRunner(), menu, PopupMenu::Options().withTargetComponent (sysexSizeLabel.get()),
                     [safeThis = SafePointer<MIDI_Setup> (this)] (int itemId)
                     {
                         if (safeThis == nullptr)
                             return;

                         auto* ports = safeThis->state->getPortControl();

                         if (ports == nullptr)
                             return;

                         // Item 1 stores mode 0 and item 2 stores mode 1. A dismissal (0) keeps
                         // the mode, but the label is still refreshed from the stored mode.
                         if (itemId > 0)
                             ports->sysexSizeMode = itemId - 1;

                         safeThis->sysexSizeLabel->setText (sysexSizeText (ports->sysexSizeMode.load()));
                     });
}

//==============================================================================
void MIDI_Setup::toggleGlobalSettings()
{
    // A second press closes the panel at once and cancels any delayed close already pending.
    if (panelOpen)
    {
        stopTimer();
        closeGlobalSettings();
        return;
    }

    if (state != nullptr)
        state->checkConnection();   // the panel shows the synthesizer's current values

    // The hint is hidden because the panel takes over its area, and paint then skips the hint's
    // box.
    panelOpen = true;
    hintLabel->setVisible (false);

    globalPanel = std::make_unique<Global_Container> (state);
    addChildComponent (*globalPanel);
    globalPanel->setBounds (38, 285, 750, 280);
    globalPanel->setVisible (true);
    globalPanel->addListener (this);
    // The panel stays above the page's other children.
    globalPanel->setAlwaysOnTop (true);
    repaint();
}

void MIDI_Setup::closeGlobalSettings()
{
    // Returns when nothing is open, so a late close after the panel is already gone does nothing.
    if (! panelOpen && globalPanel == nullptr)
        return;

    panelOpen = false;

    if (globalPanel != nullptr)
        globalPanel->removeListener (this);

    // The listener is removed before the reset, so no event reaches this page from a panel being
    // destroyed.
    globalPanel.reset();
    hintLabel->setVisible (true);
    repaint();
}

void MIDI_Setup::globalPanelEvent (int code, int)
{
    // The panel is deleted a moment later, never from inside its own click.
    if (code == Global_Container::closeCode)
    {
        // The due time is stored so timerCallback can check it. A repeated close code moves the
        // due time and restarts the timer.
        panelCloseDueAt = Time::getMillisecondCounterHiRes() + panelCloseDelayMs;
        startTimer (panelCloseDelayMs);
    }
}

void MIDI_Setup::timerCallback()
{
    // A timer's first call may come early; the panel closes at its moment.
    const double remaining = panelCloseDueAt - Time::getMillisecondCounterHiRes();

    // With 3.2 ms left, the timer restarts at 4 ms; with 0.6 ms left, the panel closes now. jmax
    // keeps the interval at least 1 ms.
    if (remaining >= 1.0)
    {
        startTimer (jmax (1, (int) std::ceil (remaining)));
        return;
    }

    // The timer stops before the close so it does not fire again.
    stopTimer();
    closeGlobalSettings();
}
