/*
 * Edits one synthesizer global through a knob, a switch or a value list, set up from the static
 * globalRows table by setupGlobal. Mouse and wheel input all end in setGlobalValue, which clamps,
 * writes the byte into the state's globals and sends the NRPN. Painting reads the same slot back,
 * so the display follows values written elsewhere. A list opens a popup menu of every value that
 * has a text, handed to ParDes::runMenu with the state's menu runner.
 */
#include "editor/GlbCont.h"
#include "editor/SetupImages.h"
#include "synth/MidiCntrState.h"

using namespace juce;

// Rows are found by globalIndex, not by position: the table is not in index order, so lookups go
// through rowOf. Knobs draw their own name, so their nameOffset is 0.
const GlbCont::GlobalRow GlbCont::globalRows[GlbCont::numGlobalRows] =
{
    //  index nrpn  name                   kind       type max   x    y    w    h  offset
    {   0,  384, "COARSE",              knobKind,    1,  24,  44,  50,  64,  65,   0 },
    {   1,  385, "FINE",                knobKind,    2, 100, 114,  50,  64,  65,   0 },
    {   2,  386, "MIDI CHANNEL:",       listKind,    3,  16, 340,  50, 100,  30, 120 },
    {   8,  405, "AUDIO OUTPUT",        listKind,   16,   1, 340,  78, 100,  30, 120 },
    {   3,  388, "MIDI CLOCK MODE",     listKind,    4,   3, 142, 128, 100,  30, 120 },
    {   4,  390, "MIDI PARAM SEND",     listKind,    6,   2, 142, 162, 100,  30, 120 },
    {   5,  391, "MIDI PARAM RECV",     listKind,    7,   3, 142, 196, 100,  30, 120 },
    {   6,  394, "MIDI CONTROLLER ENA", switchKind,  8,   1, 430, 128,  40,  30, 150 },
    {  21,  392, "MIDI PROGRAM ENA",    switchKind,  8,   1, 430, 162,  40,  24, 150 },
    {   9,  406, "MIDI OUT SELECT",     listKind,   10,   1, 400, 196, 100,  30, 120 },
    {   7,  395, "MIDI SYSEX ENABLE",   switchKind,  8,   1, 172, 230,  40,  30, 150 },
    {  14,  396, "PEDAL MODE",          listKind,   12,   2, 400, 230, 100,  30, 120 },
};

// Linear search over the rows; an index with no row, such as 10, gives null.
const GlbCont::GlobalRow* GlbCont::rowOf (int index) noexcept
{
    for (const auto& row : globalRows)
        if (row.globalIndex == index)
            return &row;

    return nullptr;
}

GlbCont::GlbCont (MidiCntrState* stateToUse)
    : state (stateToUse)
{
}

GlbCont::~GlbCont() = default;

void GlbCont::setupGlobal (int index)
{
    const auto* row = rowOf (index);

    if (row == nullptr)
        return;

    globalIndex = row->globalIndex;
    nrpnNumber = row->nrpnNumber;
    name = row->name;
    kind = row->kind;
    displayType = row->displayType;
    // Every control starts at 0; only the maximum comes from the row.
    minimum = 0;
    maximum = row->maximum;

    // Only the picture for this kind is loaded; the other two Images stay empty.
    if (kind == knobKind)
        knobStrip = SetupImages::globalKnobStrip();
    else if (kind == switchKind)
        switchImage = SetupImages::globalSwitchImage();
    else
        listField = SetupImages::globalListImage();

    setBounds (row->x, row->y, row->width, row->height);
}

int GlbCont::getValue() const
{
    // A control that was never set up keeps globalIndex -1 and reads as 0.
    if (state == nullptr || ! isPositiveAndBelow (globalIndex, (int) state->globals.size()))
        return 0;

    return state->globals[(size_t) globalIndex].load();
}

void GlbCont::setGlobalValue (int v)
{
    if (state == nullptr || ! isPositiveAndBelow (globalIndex, (int) state->globals.size()))
        return;

    // Example: COARSE (maximum 24) asked for 30 stores 24; asked for -3 it stores 0.
    v = jlimit (minimum, maximum, v);

    // Returning here keeps a drag that stays on one value from sending the same NRPN again.
    if (v == getValue())
        return;

    state->globals[(size_t) globalIndex] = (uint8) v;

    if (nrpnNumber >= 0)
        state->sendGlobalNrpn (nrpnNumber, v);

    repaint();
}

//==============================================================================
String GlbCont::valueText (int type, int v)
{
    // Looks v up in a list of names; a value past the end of the list shows as its number.
    auto listText = [v] (std::initializer_list<const char*> texts) -> String
    {
        if (isPositiveAndBelow (v, (int) texts.size()))
            return texts.begin()[v];

        return String (v);
    };

    switch (type)
    {
        // Coarse tuning 0..24 shows as -12..12; fine tuning (type 2, maximum 100) shows 0..100 as
        // -50..50.
        case 1:  return String (v - 12);
        case 2:  return String (v - 50);
        case 3:
            if (v == 0)                   return "ALL CHANNELS";
            if (v >= 1 && v <= 16)        return "CHANNEL " + String (v);
            // Other values give an empty text, which showValueMenu leaves out of the menu.
            return {};
        case 4:  return listText ({ "INTERNAL", "INT + SEND", "EXTERNAL", "EXT + SEND" });
        case 6:  return listText ({ "NRPN", "CC", "OFF" });
        case 7:  return listText ({ "ALL", "NRPN", "CC", "OFF" });
        case 8:  return listText ({ "OFF", "ON" });
        case 10: return listText ({ "MIDI OUT", "MIDI THRU" });
        case 12: return listText ({ "NORMAL", "ARP" });
        case 16: return listText ({ "STEREO", "MONO" });
        default: return String (v);
    }
}

int GlbCont::knobFrame (int value, int maximum)
{
    if (maximum <= 0)
        return 0;

    // Example: maximum 24, value 12: step 12.08, frame (290 - 145) / 5.35 = 27.1, rounded to 27;
    // value 24 gives 54.2, so 54.
    const double step = 290.0 / (double) maximum;
    const double frame = (290.0 - (double) (maximum - value) * step) / 5.35;

    // A value beyond the maximum (the synthesizer may send one) would point past
    // the strip's last frame.
    return roundToInt (jlimit (0.0, (double) (SetupImages::knobFrames - 1), frame));
}

//==============================================================================
void GlbCont::mouseDown (const MouseEvent& e)
{
    pressX = e.x;
    pressY = e.y;

    if (kind == listKind)
    {
        // A list opens its menu only on release, so the press only arms it here.
        menuArmed = true;
    }
    else if (kind == switchKind)
    {
        // A switch toggles on the press itself; any nonzero value becomes 0.
        setGlobalValue (getValue() == 0 ? 1 : 0);
    }
    else if (kind == knobKind)
    {
        dragging = true;
        // Drags are measured from the value at the press, not summed step by step, so truncation
        // never accumulates.
        dragStartValue = getValue();
    }
}

void GlbCont::mouseDrag (const MouseEvent& e)
{
    if (kind != knobKind || ! dragging)
        return;

    // Right and up raise the value; fine ranges move faster per pixel.
    const int divisor = maximum >= 30 ? 2 : 15;
    const int dx = e.x - pressX;
    const int dy = e.y - pressY;
    // Example: COARSE (maximum 24, divisor 15), dx 20 and dy -10: 20 / 15 = 1, -10 / 15 = 0, so
    // the value rises by 1.
    setGlobalValue (dragStartValue + dx / divisor - dy / divisor);
}

void GlbCont::mouseUp (const MouseEvent&)
{
    // Read before the flags are cleared; a drag off a list still opens the menu on release.
    const bool openMenu = kind == listKind && menuArmed;
    dragging = false;
    menuArmed = false;

    if (openMenu)
        showValueMenu();
}

void GlbCont::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    // One step per wheel event, whatever the size of the delta.
    if (wheel.deltaY > 0.0f)
        setGlobalValue (getValue() + 1);
    else if (wheel.deltaY < 0.0f)
        setGlobalValue (getValue() - 1);
}

void GlbCont::showValueMenu()
{
    if (state == nullptr)
        return;

    PopupMenu menu;

    // Item ids are value + 1 because a PopupMenu result of 0 means dismissed; the callback
    // subtracts it again.
    for (int v = 0; v <= maximum; ++v)
        if (const auto text = valueText (displayType, v); text.isNotEmpty())
            menu.addItem (v + 1, text);

    // The panel may be closed before the menu answers.
    ParDes::runMenu (state->getMenuRunner(), menu, PopupMenu::Options().withTargetComponent (this),
                     [safeThis = SafePointer<GlbCont> (this)] (int itemId)
                     {
                         // itemId 0 means the menu closed without a choice.
                         if (safeThis != nullptr && itemId > 0)
                             safeThis->setGlobalValue (itemId - 1);
                     });
}

//==============================================================================
void GlbCont::paint (Graphics& g)
{
    // Counted for getPaintCount.
    ++paintCount;
    const int w = getWidth(), h = getHeight();

    if (kind == knobKind)
        paintKnob (g, w, h);
    else if (kind == switchKind)
        paintSwitch (g);
    else
        paintList (g, w);
}

void GlbCont::paintKnob (Graphics& g, int w, int h)
{
    const int frame = knobFrame (getValue(), maximum);
    // Frames sit side by side every knobFramePitch pixels in the strip; the chosen one is scaled
    // to 50 by 50.
    g.drawImage (knobStrip, w / 2 - 15, 0, 50, 50,
                 frame * SetupImages::knobFramePitch, 0, SetupImages::knobFrameSize, SetupImages::knobFrameSize);

    g.setColour (Colours::white);
    g.setFont (Font ("Arial", 11.0f, Font::plain));
    g.drawText (getValueText(), 0, 9, w, h, Justification::centred, false);
    g.setFont (Font ("Arial", 12.0f, Font::plain));
    g.drawText (name, 0, 26, w, h, Justification::centred, false);
}

void GlbCont::paintSwitch (Graphics& g)
{
    // The switch picture holds the off state at x 0 and the on state at x 36, each 35 by 22.
    const int value = getValue();

    // A value other than 0 or 1 (from the synthesizer) shows nothing.
    if (value == 0 || value == 1)
        g.drawImage (switchImage, 0, 0, 35, 22, value == 0 ? 0 : 36, 0, 35, 22);
}

void GlbCont::paintList (Graphics& g, int w)
{
    // The field's left part, closed by the picture's right end.
    g.drawImage (listField, 0, 0, 200, 18, 0, 0, 200, 18);
    // Example: w 100 shows picture columns 0..95 (the first draw is clipped to the control) and
    // then columns 196..199 at x 96.
    g.drawImage (listField, w - 4, 0, 4, 18, 196, 0, 4, 18);

    g.setColour (Colour (0xfff7d8d2));
    g.setFont (Font ("Arial", 12.0f, Font::plain));
    g.drawText (getValueText(), 0, 0, w, 18, Justification::centred, false);
}
