/*
 * Builds the global settings panel: it creates one GlbCont per slot, sets up the slots listed in
 * setupOrder and shows only those that got a row. Each resize renders the panel's frame, title,
 * list and switch names and close box into a cached image, which paint only copies. A press in the
 * close box tells every registered listener, last added first. The listener list is guarded by a
 * lock.
 */
#include "editor/Global_Container.h"
#include "editor/SetupImages.h"

using namespace juce;

// Every index in GlbCont::globalRows appears here once.
const int Global_Container::setupOrder[GlbCont::numGlobalRows] = { 0, 1, 2, 3, 4, 5, 7, 9, 21, 6, 8, 14 };

Global_Container::Global_Container (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    // Slots are indexed by global index; a slot whose index has no row stays a hidden child.
    for (int i = 0; i < numControls; ++i)
        addChildComponent (controls.add (new GlbCont (state)));

    closeImage = SetupImages::globalCloseImage();

    for (const int index : setupOrder)
        controls[index]->setupGlobal (index);

    for (auto* control : controls)
        if (control->getGlobalIndex() >= 0)
            control->setVisible (true);

    setSize (600, 400);
}

Global_Container::~Global_Container()
{
    removeAllChildren();
    controls.clear();
}

void Global_Container::addListener (Global_Listener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void Global_Container::removeListener (Global_Listener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

GlbCont* Global_Container::getControl (int globalIndex) const
{
    auto* control = controls[globalIndex];
    // controls[] gives null past its end; a slot with no row gives null as well.
    return control != nullptr && control->getGlobalIndex() >= 0 ? control : nullptr;
}

bool Global_Container::isInCloseBox (int x, int y) const noexcept
{
    const int w = getWidth();
    // Example: width 600 accepts x 574..589 and y 9..24, around the close picture drawn at x 575,
    // y 10, 15 by 15.
    return x > w - 27 && x < w - 10 && y >= 9 && y <= 24;
}

//==============================================================================
void Global_Container::resized()
{
    renderBackground();
}

void Global_Container::renderBackground()
{
    const int w = getWidth(), h = getHeight();

    // A zero-sized panel keeps no image, so paint draws nothing.
    if (w <= 0 || h <= 0)
    {
        background = {};
        return;
    }

    // Built cleared and transparent, so the rounded corners stay see-through.
    background = Image (Image::ARGB, w, h, true);
    Graphics g (background);

    g.setColour (Colour (0xdd000000));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 10.0f);
    g.setColour (Colour (0xdd457089));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 10.0f, 3.0f);

    g.setColour (Colours::white);
    g.setFont (Font ("Arial", 16.0f, Font::bold));
    g.drawText ("Global Settings:", 14, 4, 200, 30, Justification::centredLeft, false);

    // The names of the lists and switches stand left of their controls; the
    // knobs draw their own.
    g.setFont (Font ("Arial", 12.0f, Font::plain));

    for (const auto& row : GlbCont::globalRows)
        if (row.kind != GlbCont::knobKind)
            g.drawText (row.name, row.x - row.nameOffset, row.y + 1, 200, 18, Justification::centredLeft, false);

    g.drawImage (closeImage, w - 25, 10, 15, 15, 0, 0, closeImage.getWidth(), closeImage.getHeight());
}

void Global_Container::paint (Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

void Global_Container::mouseDown (const MouseEvent& e)
{
    if (! isInCloseBox (e.x, e.y))
        return;

    // The last added hears first. A listener may only schedule the closing.
    Array<Global_Listener*> toTell;

    {
        const ScopedLock sl (listenerLock);
        toTell = listeners;
    }

    // Working on a copy lets a listener remove itself during the call without disturbing the loop;
    // the second argument is always 0.
    for (int i = toTell.size(); --i >= 0;)
        toTell.getUnchecked (i)->globalPanelEvent (closeCode, 0);
}
