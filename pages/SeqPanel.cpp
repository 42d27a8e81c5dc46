/*
 * Builds the sequencer page and switches it between its two layouts. The constructor creates the
 * buttons, the eight mirrors from mirrorRows and the four tracks. showAllTracks and
 * showSingleTrack move the mirrors, give the tracks new design rectangles and size modes, then
 * call setScale to place that layout's buttons. Values reach mirrors and tracks through
 * refreshFromEditBuffer and setControlValue. Solo requests and OK presses are announced through
 * pendingCommand and a change message.
 */
#include "pages/SeqPanel.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    // The mirrors, in the order of SeqPanel::mirrorControls, with their
    // all-tracks positions (y as the control takes it: its top edge lies 16
    // units above).
    struct MirrorRow
    {
        // Parameter, label, design rectangle, value range, style and display type, all handed
        // unchanged to QelCont::setup.
        int parameter;
        const char* name;
        int x, y, w, h, min, max, style, displayType;
    };

    // Row m describes mirrorControls[m], and getMirror, nameOnOffSwitch and both layout switches
    // rely on that index match; rows 0 to 3 are the destinations of tracks 0 to 3.
    const MirrorRow mirrorRows[SeqPanel::numMirrors] =
    {
        { 101, "Seq 1 Destination",  15,  56,  102, 32, 0,  46,  0, 40 },
        { 102, "Seq 2 Destination.", 15,  224, 102, 32, 0,  47,  0, 4009 },
        { 103, "Seq 3 Destination",  15,  390, 102, 32, 0,  46,  0, 40 },
        { 104, "Seq 4 Destination",  15,  550, 102, 32, 0,  47,  0, 4011 },
        { 95,  "Tempo",              785, 33,  65,  64, 30, 250, 3, 444 },
        { 96,  "Clock Divide",       665, 132, 110, 32, 0,  12,  0, 92 },
        { 99,  "Sequencer Trigger",  665, 92,  110, 32, 0,  5,   0, 94 },
        { 100, "Sequencer",          665, 68,  110, 16, 0,  1,   1, 333 },
    };

    constexpr int tempoMirror = 4, clockDivideMirror = 5, triggerMirror = 6, onOffMirror = 7;

    // Design rectangles of the tracks.
    const int allTracksY[SeqPanel::numTracks] = { 2, 167, 332, 497 };
    // In the all-tracks layout the tracks sit 165 units apart, the same spacing as the painted
    // boxes and captions.
    constexpr int trackX = 123, trackW = 522, trackH = 155;
    const Rectangle<int> largeTrack (88, 100, 976, 522);

    // k = 3 gives x = 649, so the four slots span x 220 to 785.
    Rectangle<int> thumbnailSlot (int k)  { return { 220 + 143 * k, 20, 136, 60 }; }

    const Colour pageColour (0xffd27b08);
    const Colour ringColour (0xffd69000);
    const Colour boxColour (0xff363a3f);
    const Colour boxOutline (0xffe4e4e4);
    const Colour emptySlotColour (0xff2e3236);

    // Truncates toward zero: 21 at s = 1.5 gives 31.5, which is used as 31.
    int scaled (float v, float s) noexcept  { return (int) (v * s); }

    // Each value is scaled and truncated on its own, so a scaled width need not reach the scaled
    // right edge.
    Rectangle<int> scaledRect (Rectangle<int> r, float s) noexcept
    {
        return { scaled ((float) r.getX(), s), scaled ((float) r.getY(), s),
                 scaled ((float) r.getWidth(), s), scaled ((float) r.getHeight(), s) };
    }

    void placeButton (QelBut& button, float fontHeight, Rectangle<int> design, float s)
    {
        button.setFontHeight (fontHeight * s);
        button.setBounds (scaledRect (design, s));
    }

}

//==============================================================================
SeqPanel::SeqPanel (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    setOpaque (true);

    // PROGRAM is not among the buttons this page listens to below, so qelbutStateChanged never
    // sees it.
    programButton = std::make_unique<QelBut> ("PROGRAM", EditorButtonId::program, QelButStyle::painted);
    programButton->setVisible (true);
    addAndMakeVisible (*programButton);
    programButton->setup (0, 0, 0, 0, false);

    okButton = std::make_unique<QelBut> ("OK", 0, QelButStyle::painted);
    addChildComponent (*okButton);

    for (auto& edit : editButtons)
    {
        edit = std::make_unique<QelBut> ("Edit", 0, QelButStyle::painted);
        addAndMakeVisible (*edit);
    }

    drawModeButton = std::make_unique<QelBut> ("Draw Mode", 0, QelButStyle::painted);
    addAndMakeVisible (*drawModeButton);

    // Their real bounds come later from setScale.
    for (auto* button : { okButton.get(), editButtons[0].get(), editButtons[1].get(), editButtons[2].get(),
                          editButtons[3].get(), drawModeButton.get() })
    {
        button->setup (0, 0, 0, 0, false);
        button->addChangeListener (this);
    }

    // Mirrors are created in table order, so mirrorControls[m] matches mirrorRows[m].
    for (const auto& row : mirrorRows)
    {
        auto* control = mirrorControls.add (new QelCont (*processor));
        addAndMakeVisible (*control);
        control->setup (row.parameter, row.name, row.x, row.y, row.w, row.h,
                        row.min, row.max, row.style, row.displayType);
    }

    for (auto* control : mirrorControls)
    {
        control->setVisible (true);
        control->setOpaqueBackground();
    }

    for (int k = 0; k < numTracks; ++k)
    {
        auto* track = tracks.add (new SeqClass (*processor, k));
        track->setLayout (trackX, allTracksY[k], trackW, trackH);
        addAndMakeVisible (*track);
        track->addListener (this);
    }

    // The design size from which every coordinate in this file is scaled.
    setSize (1148, 684);
}

SeqPanel::~SeqPanel()
{
    tracks.clear();
    mirrorControls.clear();
    drawModeButton.reset();

    for (auto& edit : editButtons)
        edit.reset();

    okButton.reset();
    programButton.reset();
}

//==============================================================================
void SeqPanel::setScale (float s)
{
    // Only the current layout's buttons are placed, which is why both layout switches end by
    // calling setScale again.
    scale = s;

    for (auto* control : mirrorControls)
        control->setScale (s);

    for (auto* track : tracks)
        track->setScale (s);

    if (singleTrack)
    {
        placeButton (*drawModeButton, 12.0f, { 992, 16, 64, 24 }, s);
        placeButton (*okButton, 13.0f, { 992, 50, 64, 24 }, s);
    }
    else
    {
        placeButton (*programButton, 13.0f, { 910, 20, 96, 24 }, s);

        // Edit button k sits at y = 91 + 165 k, beside track k: k = 2 gives 421, or 631 at s =
        // 1.5.
        for (int k = 0; k < numTracks; ++k)
            placeButton (*editButtons[(size_t) k], 11.0f, { 40, 91 + 165 * k, 60, 18 }, s);

        placeButton (*drawModeButton, 11.0f, { 785, 117, 60, 18 }, s);
    }
}

void SeqPanel::nameOnOffSwitch (const String& name)
{
    auto* control = mirrorControls[onOffMirror];

    if (control == nullptr || control->getLabel() == name)
        return;

    // The control takes its name with its setup; the value it shows survives.
    const int shown = control->displayedValue;
    const auto text = control->getValueText();
    const auto& row = mirrorRows[onOffMirror];

    control->setup (row.parameter, name, row.x, row.y, row.w, row.h, row.min, row.max, row.style, row.displayType);

    // A negative displayed value is carried over as no value rather than shown as a number.
    if (shown < 0)
        control->invalidateValue();
    else
        control->setDisplayedValue (shown, text);

    control->repaint();
}

void SeqPanel::placeMirror (int mirror, int x, int y)
{
    // OwnedArray::operator[] gives null for an index out of range, so a bad index does nothing.
    if (auto* control = mirrorControls[mirror])
        control->setPosition (x, y);
}

void SeqPanel::showAllTracks()
{
    singleTrack = false;
    nameOnOffSwitch (mirrorRows[onOffMirror].name);

    for (int m = 0; m < numMirrors; ++m)
        placeMirror (m, mirrorRows[m].x, mirrorRows[m].y);

    programButton->setVisible (true);

    for (auto& edit : editButtons)
        edit->setVisible (true);

    okButton->setVisible (false);

    for (int k = 0; k < numTracks; ++k)
    {
        tracks[k]->setLayout (trackX, allTracksY[k], trackW, trackH);
        tracks[k]->sizeMode = 0;
    }

    setScale (scale);
    repaint();
}

void SeqPanel::showSingleTrack (int track)
{
    // An index outside 0 to 3 leaves the layout unchanged.
    if (! isPositiveAndBelow (track, numTracks))
        return;

    shownTrack = track;
    singleTrack = true;

    programButton->setVisible (false);
    okButton->setVisible (true);

    for (auto& edit : editButtons)
        edit->setVisible (false);

    // The page draws the track's caption above the on/off switch instead.
    nameOnOffSwitch ({});

    placeMirror (tempoMirror, 926, 33);
    placeMirror (clockDivideMirror, 806, 25);
    placeMirror (triggerMirror, 806, 62);
    placeMirror (onOffMirror, 91, 40);

    // All tracks become thumbnails first; only the chosen one then gets the large rectangle and
    // size mode 1.
    for (int k = 0; k < numTracks; ++k)
    {
        auto* t = tracks[k];
        t->sizeMode = 2;

        if (k == track)
        {
            t->setLayout (largeTrack.getX(), largeTrack.getY(), largeTrack.getWidth(), largeTrack.getHeight());
            t->sizeMode = 1;
        }
        else
        {
            const auto slot = thumbnailSlot (k);
            t->setLayout (slot.getX(), slot.getY(), slot.getWidth(), slot.getHeight());
        }
    }

    // Only the shown track's destination stays in sight.
    for (int k = 0; k < numTracks; ++k)
    {
        // The other destinations move to x = -1500, off the page but still children, so
        // showAllTracks only has to move them back.
        if (k == track)
            placeMirror (k, 91, 62);
        else
            placeMirror (k, -1500, mirrorRows[k].y);
    }

    setScale (scale);
    repaint();
}

//==============================================================================
void SeqPanel::refreshFromEditBuffer()
{
    const auto& bank = processor->getHostPresetBank();

    for (auto* control : mirrorControls)
        control->invalidateValue();

    // For a mirror, getMirror finds the control itself, so each value is shown once; the
    // destination mirrors also set their tracks' note naming.
    for (auto* control : mirrorControls)
        setControlValue (control, bank.getCurrentByte (control->paramIndex));

    for (int k = 0; k < numTracks; ++k)
    {
        uint8 steps[SeqClass::numSteps];

        // Step i of track k is parameter 120 + 16 k + i, so track 2, step 5 is 157. Bytes are
        // clamped to fit uint8, and setSteps reads any byte above 127 as 127.
        for (int i = 0; i < SeqClass::numSteps; ++i)
            steps[i] = (uint8) jlimit (0, 255, bank.getCurrentByte (SeqClass::firstParameter + SeqClass::numSteps * k + i));

        tracks[k]->setSteps (steps);
    }
}

QelCont* SeqPanel::getMirror (int parameter) const noexcept
{
    for (int m = 0; m < numMirrors; ++m)
        if (mirrorRows[m].parameter == parameter)
            return mirrorControls[m];

    return nullptr;
}

void SeqPanel::setControlValue (QelCont* control, int value)
{
    if (control == nullptr)
        return;

    const int parameter = control->paramIndex;
    // The page's mirror of the same parameter follows, unless control is that mirror.
    control->showValue (value);

    if (auto* mirror = getMirror (parameter); mirror != nullptr && mirror != control)
        mirror->showValue (value);

    // Destinations 101 to 104 belong to tracks 0 to 3, so a value for 103 goes to track 2.
    if (parameter >= 101 && parameter <= 104)
        tracks[parameter - 101]->setDestination (value);
}

//==============================================================================
void SeqPanel::seqTrackEvent (int code, int track, int)
{
    if (code != SeqClass::soloRequest)
        return;

    // The layout is not switched here; the listener of the change message does that. Delivery is
    // asynchronous, so it reads whichever command and track were set last.
    pendingCommand = SeqPanelCommand::singleTrack;
    pendingTrack = track;
    sendChangeMessage();
}

void SeqPanel::qelbutStateChanged (QelBut* button)
{
    if (button == nullptr)
        return;

    // OK restores this page's layout before announcing the change.
    if (button == okButton.get())
    {
        showAllTracks();
        pendingCommand = SeqPanelCommand::allTracks;
        sendChangeMessage();
        return;
    }

    if (button == drawModeButton.get())
    {
        showDrawModeMenu();
        return;
    }

    // An Edit press reaches seqTrackEvent through the track's requestSolo, the same way as a solo
    // request from the track itself.
    for (int k = 0; k < numTracks; ++k)
        if (button == editButtons[(size_t) k].get())
            tracks[k]->requestSolo();
}

void SeqPanel::showDrawModeMenu()
{
    // Track 0 supplies the ticks because applyDrawMode sets every track alike.
    const auto* first = tracks[0];

    PopupMenu menu;
    menu.addItem (slidersItem, "Sliders", true, first->penMode == 0);
    menu.addItem (penItem, "Pen", true, first->penMode == 1);
    menu.addSeparator();
    menu.addItem (quantizeItem, "Quantize", true, first->quantize);

    ParDes::runMenu (processor->getState().getMenuRunner(), menu,
                     PopupMenu::Options().withTargetComponent (drawModeButton.get()),
                     [safeThis = SafePointer<SeqPanel> (this)] (int result)
                     {
                         // The menu answers asynchronously, so the page may be gone by then.
                         if (safeThis != nullptr)
                             safeThis->applyDrawMode (result);
                     });
}

void SeqPanel::applyDrawMode (int itemId)
{
    // An id that matches no item, such as 0, changes nothing.
    if (itemId == slidersItem || itemId == penItem)
    {
        for (auto* track : tracks)
            track->penMode = itemId == penItem ? 1 : 0;
    }
    else if (itemId == quantizeItem)
    {
        // Quantize is toggled from track 0's state and then copied to all four tracks.
        const bool quantize = ! tracks[0]->quantize;

        for (auto* track : tracks)
            track->quantize = quantize;
    }
}

//==============================================================================
void SeqPanel::paint (Graphics& g)
{
    if (singleTrack)
        paintSingleTrack (g);
    else
        paintAllTracks (g);
}

void SeqPanel::paintBackground (Graphics& g) const
{
    const float s = scale;

    g.fillAll (pageColour);

    g.setColour (ringColour);
    // Draws five rings centred on design point (740, 500), each 1.7 times the last: the first is
    // 170 wide with a 25.5 stroke, the fifth about 1420 wide.
    float diameter = 100.0f, thickness = 15.0f;

    for (int ring = 0; ring < 5; ++ring)
    {
        diameter *= 1.7f;
        thickness *= 1.7f;
        g.drawEllipse ((740.0f - diameter / 2.0f) * s, (500.0f - diameter / 2.0f) * s,
                       diameter * s, diameter * s, thickness * s);
    }

    // This font stays set in the Graphics state, and the page captions of both layouts are drawn
    // with it.
    g.setFont (Font ("Arial", 14.0f * s, Font::bold));
}

void SeqPanel::paintAllTracks (Graphics& g) const
{
    const float s = scale;
    paintBackground (g);

    // The first box is 850 wide to take in the mirrors at x 665 to 850 beside track 1.
    const Rectangle<float> boxes[] =
    {
        { 8.0f * s, 1.0f, 850.0f * s, 158.0f * s },   // its top stays at one pixel
        { 8.0f * s, 166.0f * s, 660.0f * s, 158.0f * s },
        { 8.0f * s, 331.0f * s, 660.0f * s, 158.0f * s },
        { 8.0f * s, 496.0f * s, 660.0f * s, 158.0f * s },
    };

    g.setColour (boxColour);

    for (const auto& box : boxes)
        g.fillRoundedRectangle (box, 10.0f * s);

    g.setColour (boxOutline);

    for (const auto& box : boxes)
        g.drawRoundedRectangle (box, 10.0f * s, 2.0f * s);

    g.setColour (Colours::white);
    const int baselines[] = { 18, 183, 348, 513 };

    for (int k = 0; k < numTracks; ++k)
        g.drawSingleLineText ("SEQUENCER  " + String (k + 1), scaled (21.0f, s), scaled ((float) baselines[k], s),
                              Justification::left);
}

void SeqPanel::paintSingleTrack (Graphics& g) const
{
    const float s = scale;
    paintBackground (g);

    // The upper box holds the mirrors and thumbnails; the lower one frames the large track at (88,
    // 100, 976, 522).
    const Rectangle<float> boxes[] =
    {
        { 78.0f * s, 2.0f, (float) (int) (992.0f * s), 84.0f * s },   // its top stays at two pixels
        { 78.0f * s, 95.0f * s, 992.0f * s, 532.0f * s },
    };

    g.setColour (boxColour);

    for (const auto& box : boxes)
        g.fillRoundedRectangle (box, 10.0f * s);

    g.setColour (boxOutline);

    for (const auto& box : boxes)
        g.drawRoundedRectangle (box, 10.0f * s, 2.0f * s);

    g.setColour (Colours::white);
    // Drawn at x 91 above the on/off switch at (91, 40), which is why showSingleTrack blanks the
    // switch's own name.
    g.drawSingleLineText ("SEQUENCER  " + String (shownTrack + 1), scaled (91.0f, s), scaled (18.0f, s),
                          Justification::left);

    g.setFont (Font ("Arial", 11.0f * s, Font::plain));

    for (int k = 0; k < numTracks; ++k)
    {
        g.setColour (Colours::white);
        // These captions sit 30 units right of each slot's left edge.
        g.drawSingleLineText ("SEQUENCER " + String (k + 1), scaled ((float) (250 + 143 * k), s), scaled (16.0f, s),
                              Justification::left);

        // The shown track's slot is left empty, since that track is drawn large below.
        if (k == shownTrack)
        {
            g.setColour (emptySlotColour);
            g.fillRect (scaledRect ({ 220 + 143 * k, 20, 136, 58 }, s));
        }
    }
}
