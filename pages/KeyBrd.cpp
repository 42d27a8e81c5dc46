/*
 * Builds the drawer that holds the on-screen keyboard with its wheels, velocity indicator, octave
 * strip and computer-keys field, all working on one MidiCntrState. The drawer slides vertically
 * inside its parent. A press on the handle strip at its top, or anywhere on the computer-keys
 * field, starts a drag that moves it between topBarHeight and the closed position, and release
 * snaps it closed or open. Each press first sends a synchronous change message so the owner can
 * restack, and each snap ends with an asynchronous one. setScale resizes every child except the
 * computer-keys field and puts the drawer back at its closed top.
 */
#include "pages/KeyBrd.h"
#include "pages/KeyboardImages.h"
#include "synth/MidiCntrState.h"

using namespace juce;

namespace
{
    // The wheels take design x positions; 90 and 140 lie one unit right of the wells painted at 89
    // and 139.
    constexpr int pitchWheelX = 90, modWheelX = 140;
    const Rectangle<int> octaveStripDesign { 20, 37, 269, 16 };
    constexpr float octaveStripScale = 0.7f;

    // Each edge is truncated. For example, the octave strip at 0.7 becomes (14, 25, 188, 11).
    Rectangle<int> scaled (Rectangle<int> r, float s)
    {
        return { (int) ((float) r.getX() * s), (int) ((float) r.getY() * s),
                 (int) ((float) r.getWidth() * s), (int) ((float) r.getHeight() * s) };
    }
}

KeyBrd::KeyBrd (MidiCntrState& stateToUse)
    : state (&stateToUse),
      wheelWellImage (KeyboardImages::wheelWellImage()),
      drawerHandleImage (KeyboardImages::drawerHandleImage())
{
    setOpaque (true);
    // The drawer is built at design size and scale 1; setScale resizes it later.
    setSize (designWidth, designHeight);

    velocityIndicator = std::make_unique<VelIndClass> (*state);
    addAndMakeVisible (*velocityIndicator);
    velocityIndicator->setScale (1.0f);
    velocityIndicator->setVelocity (state->keyVelocity.load());

    piano = std::make_unique<PianoPad> (*state);
    piano->setScale (1.0f);
    addAndMakeVisible (*piano);

    pitchWheel = std::make_unique<WheelCnt> (*state, WheelCnt::pitchRest, true);
    pitchWheel->setLayout (pitchWheelX);
    addAndMakeVisible (*pitchWheel);

    modWheel = std::make_unique<WheelCnt> (*state, 0, false);
    modWheel->setLayout (modWheelX);
    addAndMakeVisible (*modWheel);

    octaveStrip = std::make_unique<OctaveKeyClass> (*state);
    addAndMakeVisible (*octaveStrip);
    octaveStrip->setScale (octaveStripScale);
    octaveStrip->setBounds (scaled (octaveStripDesign, octaveStripScale));
    // The strip is given 12 times the state's octave.
    octaveStrip->setOctave (12 * state->keyOctave.load());

    computerKeys = std::make_unique<KeyPlayClass> (*state, KeyPlayClass::digitsPostCommands);
    addAndMakeVisible (*computerKeys);
    // The drawer hears the field's mouse events, so dragging the field moves the drawer; the
    // up-down cursor shows this.
    computerKeys->addListener (this);
    computerKeys->setMouseCursor (MouseCursor::UpDownResizeCursor);
    computerKeys->setWantsKeyboardFocus (true);
    computerKeys->backgroundColour = Colour (0x000a0a0a);
    computerKeys->textColour = Colour (0xffffffff);
    computerKeys->textHeight = 10.0f;
    computerKeys->setBounds (400, 4, 200, 12);   // pixels, never scaled
}

KeyBrd::~KeyBrd()
{
    // The strip stops its held notes and the keys theirs as they go.
    computerKeys.reset();
    octaveStrip.reset();
    modWheel.reset();
    pitchWheel.reset();
    piano.reset();
    velocityIndicator.reset();
}

//==============================================================================
void KeyBrd::setScale (float s)
{
    scale = s;
    // Any rescale puts the drawer at its closed top, which closes an open drawer.
    setBounds (0, getClosedTop(), (int) ((float) designWidth * s), (int) ((float) designHeight * s));

    // For example, s = 2 gives a strip scale of 1.4 and strip bounds of (28, 51, 376, 22).
    const float stripScale = octaveStripScale * s;
    octaveStrip->setScale (stripScale);
    octaveStrip->setBounds (scaled (octaveStripDesign, stripScale));

    pitchWheel->setScale (s);
    modWheel->setScale (s);
    velocityIndicator->setScale (s);
    piano->setScale (s);
}

int KeyBrd::getClosedTop() const
{
    // In a parent, only the handle strip shows at the parent's bottom edge. For example, a parent
    // 700 high with 30 handle pixels gives 670. The result is never above 0.
    if (auto* parent = getParentComponent())
        return jmax (0, parent->getHeight() - getHandlePixels());

    return (int) ((float) closedTop * scale);
}

void KeyBrd::askToBeInFront()
{
    // The owner brings the drawer in front of what it covers (and keeps in
    // front of it what stays above it) before the press goes on.
    sendSynchronousChangeMessage();
}

void KeyBrd::snapDrawer()
{
    const int closed = getClosedTop();
    const int open = (int) ((float) openTop * scale);
    const int half = (int) ((float) (designHeight / 2) * scale);
    const int top = getY();

    // The closed position is checked first. For example, if half came to 100, with closed at 670
    // and open at 200, any top below 570 closes, any top from 101 to 570 opens, and a higher top
    // stays where it is.
    if (top > closed - half)
        setTopLeftPosition (getX(), closed);
    else if (top > open - half)
        setTopLeftPosition (getX(), open);

    // The message is sent after every snap, whether or not the drawer moved.
    sendChangeMessage();
}

void KeyBrd::dragTo (int y)
{
    if (! dragging)
        return;

    const int closed = getClosedTop();
    // y is measured in coordinates that move with the drawer, so adding its difference from the
    // press point to getY keeps the grabbed point under the pointer.
    int top = getY() + y - dragStartY;

    if (top > closed)
        top = closed;

    // The closed limit is applied first, so in a parent too low for both limits the top bar limit
    // wins.
    if (top < topBarHeight)
        top = topBarHeight;

    setTopLeftPosition (getX(), top);
}

//==============================================================================
void KeyBrd::mouseMove (const MouseEvent& e)
{
    setMouseCursor ((float) e.y < (float) handleHeight * scale ? MouseCursor::UpDownResizeCursor
                                                                : MouseCursor::NormalCursor);
}

void KeyBrd::mouseDown (const MouseEvent& e)
{
    // Every press, on the handle or not, lets the owner restack first.
    askToBeInFront();
    // Only a press within the handle strip (handleHeight design units, scaled) starts a drag.
    dragging = (float) e.y < (float) handleHeight * scale;

    if (dragging)
        dragStartY = e.y;
}

void KeyBrd::mouseDrag (const MouseEvent& e)
{
    dragTo (e.y);
}

void KeyBrd::mouseUp (const MouseEvent&)
{
    // Every release snaps and notifies, including one after a press below the handle.
    dragging = false;
    snapDrawer();
}

void KeyBrd::changeListenerCallback (ChangeBroadcaster*) {}
void KeyBrd::keyPlayEvent() {}

void KeyBrd::keyPlayMouseDown (int, int y)
{
    askToBeInFront();
    // A press anywhere on the computer-keys field starts a drag.
    dragStartY = y;
    dragging = true;
}

void KeyBrd::keyPlayMouseDrag (int, int y)
{
    dragTo (y);
}

void KeyBrd::keyPlayMouseUp (int, int)
{
    // Unlike mouseUp, a release here snaps only while a drag is under way.
    if (! dragging)
        return;

    dragging = false;
    snapDrawer();
}

//==============================================================================
void KeyBrd::paint (Graphics& g)
{
    const float s = scale;

    g.fillAll (Colour (0xff965805));
    // The handle picture is stretched over the drawer's full width and the scaled handleHeight.
    g.drawImage (drawerHandleImage, 0, 0, (int) ((float) designWidth * s), (int) ((float) handleHeight * s),
                 0, 0, drawerHandleImage.getWidth(), drawerHandleImage.getHeight());

    // The wells sit at design x 89 and 139, each 43 x 116 design units, starting at y 43.
    for (int wellX : { 89, 139 })
        g.drawImage (wheelWellImage, (int) ((float) wellX * s), (int) (43.0f * s), (int) (43.0f * s), (int) (116.0f * s),
                     0, 0, wheelWellImage.getWidth(), wheelWellImage.getHeight());
}
