/*
 * Finds the port pair that answers a global dump request by running a small state machine on the
 * timer. The constructor records the ports and setting strings that were open, then either checks
 * the open pair first or goes straight to the device list. Each tick waits out the current
 * deadline, gives up the current pair, or opens the next one through openNextAnsweringCandidate
 * and openPair. The search ends in foundSynth, which keeps the answering pair, or in
 * endNotConnected, which brings back the recorded ports; a box is sized through showBox and
 * layoutBox only when there is something to show. abandon settles a search cut short by deletion
 * or by removal from the editor.
 */
#include "editor/MIDI_scan.h"
#include "editor/PixelFit.h"
#include "synth/MidiCntrState.h"

using namespace juce;

const char* const MIDI_scan::hostSettingsHelpUrl = "https://brennmarok.com/vantorel/help/host-midi-settings";

MIDI_scan::MIDI_scan (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    // The link is added hidden and placed inside the box; only endNotConnected makes it visible.
    hostSettingsLink = std::make_unique<HelpLink> ("Host settings", URL (hostSettingsHelpUrl));
    hostSettingsLink->setColour (HyperlinkButton::textColourId, Colour (0xcc8ed3ff));
    hostSettingsLink->setBounds (350, 10, 150, 24);
    addChildComponent (*hostSettingsLink);

    // Without a state or a port control the check is finished at once and no timer is started, so
    // no box is ever shown.
    auto* ports = state != nullptr ? state->getPortControl() : nullptr;

    if (ports == nullptr)
    {
        phase = finished;
        return;
    }

    // What the search must give back when it finds nothing.
    if (ports->isInputOpen())
        if (auto* entry = ports->inputs[ports->inputIndex.load()].get())
            previousInputName = entry->name;

    if (ports->isOutputOpen())
        if (auto* entry = ports->outputs[ports->outputIndex.load()].get())
            previousOutputName = entry->name;

    // The setting strings are kept too: saveOpenPortNames may overwrite entries 0 and 1, and
    // restorePreviousPorts puts these values back.
    previousInputSetting = state->portSettings[0];
    previousOutputSetting = state->portSettings[1];

    // The device counts are taken once, so devices that appear during the search are not tried.
    inputCount = ports->getAvailableDevices (true).size();
    outputCount = ports->getAvailableDevices (false).size();

    if (ports->isInputOpen() && ports->isOutputOpen())
    {
        // The open pair answers first, if it can.
        skippedInput = ports->inputIndex.load();
        skippedOutput = ports->outputIndex.load();
        // The open pair is named in the scan indices before checkConnection sends the request, so
        // its answer is recorded as that pair's.
        followOpenPorts();
        // With probing set and a deadline, the timer waits for the open pair exactly as for a
        // listed pair; the skipped indices keep openNextAnsweringCandidate from asking it a second
        // time.
        phase = checkingOpenPorts;
        probing = true;
        state->checkConnection();
        deadline = now() + answerTimeoutMs;
    }
    else
    {
        // With probing false, the first tick passes both deadline tests and goes straight to
        // openNextAnsweringCandidate.
        phase = probingPairs;
        deadline = 0.0;   // the first tick opens the first pair
    }

    startTimer (searchTickMs);
}

void MIDI_scan::setUrlOpener (UrlOpener opener)
{
    hostSettingsLink->opener = std::move (opener);
}

void MIDI_scan::HelpLink::clicked()
{
    const auto page = getURL();

    // A page that is not well formed is ignored; otherwise a set opener takes the place of the
    // browser launch.
    if (! page.isWellFormed())
        return;

    if (opener)
        opener (page);
    else
        page.launchInDefaultBrowser();
}

MIDI_scan::~MIDI_scan()
{
    abandon();
}

void MIDI_scan::parentHierarchyChanged()
{
    // Only the loss of a parent it once had counts as closing; a parent change before the check
    // was ever added changes nothing.
    if (getParentComponent() != nullptr)
        hadParent = true;
    else if (hadParent)
        abandon();   // taken out of the editor: it is being closed
}

void MIDI_scan::abandon()
{
    // Only probingPairs has ports to put right: in checkingOpenPorts the pair being asked is the
    // one that was open before.
    stopTimer();

    // Closed in the middle of a search: the pair being asked may just have
    // answered; otherwise the ports that were open before come back.
    if (phase == probingPairs && state != nullptr)
    {
        // probing is read before giveUpCurrentPair clears it.
        const bool pairWasOpen = probing;
        giveUpCurrentPair();

        if (pairWasOpen && answered())
        {
            // giveUpCurrentPair closed the input, so the answering pair's input is reopened; its
            // output was never closed. The choice is the list position plus one.
            state->openInputByChoice (inputPosition + 1);
            saveOpenPortNames();
        }
        else
        {
            restorePreviousPorts();
        }
    }

    probing = false;
    phase = finished;
}

double MIDI_scan::now() const
{
    // Fractional milliseconds, the unit of deadline.
    return Time::getMillisecondCounterHiRes();
}

bool MIDI_scan::answered() const
{
    // synthOnline is set on the MIDI input thread when the dump arrives and is read atomically
    // here.
    return state != nullptr && state->synthOnline.load();
}

//==============================================================================
void MIDI_scan::timerCallback()
{
    if (phase == finished)
    {
        // After the end the timer runs on at idleTickMs only so the scan indices keep naming the
        // ports that are open, which the MIDI setup page may change.
        followOpenPorts();
        return;
    }

    // An answer before the deadline leaves the pair open as it is.
    if (probing && answered())
    {
        foundSynth();
        return;
    }

    const double remaining = deadline - now();

    if (probing && remaining > 0.0)
    {
        // Wake up on time for the deadline.
        const int next = jlimit (1, searchTickMs, (int) std::ceil (remaining));

        if (next != getTimerInterval())
            startTimer (next);

        return;
    }

    if (probing)
    {
        // The deadline has passed. The answer test after the close catches a dump delivered while
        // the input was closing.
        giveUpCurrentPair();

        // The answer came while the input was being closed: it was this pair's.
        if (answered())
        {
            // In checkingOpenPorts the positions still point at the first listed pair, so the open
            // pair's input is reopened by its recorded index.
            if (phase == probingPairs)
                state->openInputByChoice (inputPosition + 1);
            else
                state->openInputByChoice (skippedInput + 1);

            foundSynth();
            return;
        }

        // Only a listed pair advances the output position; after the open pair's check the list
        // starts at its first pair.
        if (phase == probingPairs)
            ++outputPosition;

        phase = probingPairs;
    }

    openNextAnsweringCandidate();

    // The full tick comes back after a shortened wait, unless openNextAnsweringCandidate ended the
    // search and set idleTickMs.
    if (getTimerInterval() != searchTickMs && phase != finished)
        startTimer (searchTickMs);
}

void MIDI_scan::giveUpCurrentPair()
{
    // Closing the input waits for a delivery in progress: from here on no
    // answer of this pair can arrive.
    state->closeInputPort();
    // The output stays open; the next openPair or restorePreviousPorts replaces it.
    probing = false;
}

void MIDI_scan::openNextAnsweringCandidate()
{
    // Positions persist between calls, so each call resumes at the pair after the one last tried.
    // With 2 inputs and 3 outputs the order is (0,0), (0,1), (0,2), (1,0), (1,1), (1,2). A pair
    // that fails to open is passed over without being counted.
    while (inputPosition < inputCount)
    {
        while (outputPosition < outputCount)
        {
            const bool alreadyAsked = inputPosition == skippedInput && outputPosition == skippedOutput;

            if (! alreadyAsked && openPair (inputPosition, outputPosition))
            {
                probing = true;
                ++pairsProbed;
                state->checkConnection();
                deadline = now() + answerTimeoutMs;
                return;
            }

            ++outputPosition;
        }

        outputPosition = 0;
        ++inputPosition;
    }

    // Reached only after every listed pair has been tried.
    endNotConnected();
}

bool MIDI_scan::openPair (int input, int output)
{
    // The pair is named before it can answer, so its answer records it.
    state->closeInputPort();
    // Scan indices count from 1 for the first device, 0 meaning none, as followOpenPorts writes
    // them.
    state->scanInputIndex = input + 1;
    state->scanOutputIndex = output + 1;
    state->openOutputByChoice (output + 1);
    state->openInputByChoice (input + 1);

    const auto* ports = state->getPortControl();
    // The pair counts as open only when both sides are open at exactly the positions asked for; a
    // device that failed to open leaves another index or a closed side.
    return ports != nullptr && ports->isInputOpen() && ports->isOutputOpen()
        && ports->inputIndex.load() == input && ports->outputIndex.load() == output;
}

//==============================================================================
void MIDI_scan::foundSynth()
{
    probing = false;
    phase = finished;
    // The timer keeps running at the idle rate for followOpenPorts.
    startTimer (idleTickMs);

    saveOpenPortNames();

    // Each hint adds 20 pixels: three hints give a box 110 tall, with its lines at 50, 70 and 90.
    hints = hintsForGlobals (*state);

    if (hints.isEmpty())
    {
        // Nothing to tell: the main component closes the overlay.
        stopTimer();
        // With nothing to show, the timer stops for good and the change message lets the main
        // component remove the overlay.
        sendChangeMessage();
        return;
    }

    showBox (50 + 20 * hints.size());
}

void MIDI_scan::endNotConnected()
{
    probing = false;
    phase = finished;
    startTimer (idleTickMs);

    // The recorded ports are reopened before the box appears.
    restorePreviousPorts();

    notConnected = true;
    hostSettingsLink->setVisible (true);
    showBox (notConnectedBoxHeight);
}

void MIDI_scan::saveOpenPortNames()
{
    const auto* ports = state->getPortControl();

    if (ports == nullptr)
        return;

    // Only a side that is open overwrites its stored name; a closed side keeps its old setting.
    if (auto* entry = ports->inputs[ports->inputIndex.load()].get(); entry != nullptr && ports->isInputOpen())
        state->portSettings.set (0, entry->name);

    if (auto* entry = ports->outputs[ports->outputIndex.load()].get(); entry != nullptr && ports->isOutputOpen())
        state->portSettings.set (1, entry->name);

    state->loadOrSavePortSettings (1);
    followOpenPorts();
}

void MIDI_scan::restorePreviousPorts()
{
    state->closeInputPort();
    // The ports are found again by name, so a device whose list position has moved since the start
    // is still the one reopened.
    state->openInputByChoice (state->findInputDevice (previousInputName));
    state->openOutputByChoice (state->findOutputDevice (previousOutputName));
    // The setting strings return exactly as they were recorded at the start.
    state->portSettings.set (0, previousInputSetting);
    state->portSettings.set (1, previousOutputSetting);
    followOpenPorts();
}

void MIDI_scan::followOpenPorts()
{
    // A global dump records the scan indices while the overlay exists: keep
    // them naming the pair that is open, the only pair that can answer.
    const auto* ports = state != nullptr ? state->getPortControl() : nullptr;

    if (ports == nullptr)
        return;

    // Example: an input open at index 2 gives 3; a closed output gives 0.
    state->scanInputIndex = ports->isInputOpen() ? ports->inputIndex.load() + 1 : 0;
    state->scanOutputIndex = ports->isOutputOpen() ? ports->outputIndex.load() + 1 : 0;
}

StringArray MIDI_scan::hintsForGlobals (const MidiCntrState& linkState)
{
    // Each checked global that differs from the value its line asks for adds that line; when all
    // three match, the list is empty and foundSynth closes the overlay.
    StringArray lines;

    if (linkState.globals[6].load() != 1)
        lines.add ("- MIDI Controller Send/Receive = ON");

    if (linkState.globals[4].load() != 0)
        lines.add ("- Parameter send = NRPN");

    if (linkState.globals[5].load() != 0)
        lines.add ("- Parameter Receive = ALL");

    return lines;
}

void MIDI_scan::showBox (int height)
{
    // Until this call boxH is 0, layoutBox does nothing and the overlay has no size.
    boxW = boxWidth;
    boxH = height;
    layoutBox();
    repaint();
}

void MIDI_scan::layoutBox()
{
    if (boxH <= 0)
        return;

    const auto* parent = getParentComponent();
    // Without a parent the box sits at (0, 0) with a fit of 1.
    const int parentWidth = parent != nullptr ? parent->getWidth() : boxW;
    const float fit = parent != nullptr ? PixelFit::factor (parentWidth - 2 * boxMargin, boxW) : 1.0f;

    // The centre uses the scaled width: with a fit of 1 in a parent 800 wide, x = (800 - 560) / 2
    // = 120. jmax keeps x from going below 0.
    boxX = jmax (0, (parentWidth - (int) std::ceil ((float) boxW * fit)) / 2);
    boxY = parent != nullptr ? boxTop : 0;

    // The transform is cleared first so that an earlier fit does not carry over into the new
    // bounds.
    setTransform ({});
    setBounds (boxX, boxY, boxW, boxH);
    PixelFit::applyFit (*this, fit);
}

//==============================================================================
void MIDI_scan::mouseDown (const MouseEvent&)
{
    // Only a shown box has a size, so only a box can be clicked; stopping the timer ends the idle
    // ticks before the main component removes the overlay.
    stopTimer();
    sendChangeMessage();
}

void MIDI_scan::paintBox (Graphics& g)
{
    const auto area = Rectangle<float> (1.0f, 1.0f, (float) boxW - 2.0f, (float) boxH - 2.0f);
    g.setColour (Colour (0xee15222a));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (Colour (0xddffffff));
    g.drawRoundedRectangle (area, 10.0f, 3.0f);
}

void MIDI_scan::paint (Graphics& g)
{
    // The not-connected box takes precedence over the hints.
    if (notConnected)
    {
        paintBox (g);
        g.setColour (Colours::white);
        g.setFont (Font ("Arial", 17.0f, Font::bold));
        g.drawSingleLineText ("NOT CONNECTED!", 10, 30);
        g.setFont (Font ("Arial", 15.0f, Font::plain));
        g.drawSingleLineText ("- Check USB/MIDI cables.", 30, 55);
        g.drawSingleLineText ("- Check Mopho global setting: SYSEX send/receive should be set to ON.", 30, 75);
        return;
    }

    // While the search runs, and after a finish with no hints, nothing is drawn.
    if (hints.isEmpty())
        return;

    paintBox (g);
    g.setColour (Colours::white);
    g.setFont (Font ("Arial", 17.0f, Font::bold));
    g.drawSingleLineText ("WARNING!", 10, 30);
    g.setFont (Font ("Arial", 14.0f, Font::plain));
    g.drawSingleLineText ("Mopho global settings should be set MANUALLY as follows:", 100, 30);

    // The lines sit at 50 + 20 * i, matching the box height of 50 + 20 * n that foundSynth gives.
    for (int i = 0; i < hints.size(); ++i)
        g.drawSingleLineText (hints[i], 120, 50 + 20 * i);
}
