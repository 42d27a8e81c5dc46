/*
 * Builds a second, complete set of controls and envelope graphs and shows one section of them at
 * 1.5 times its design size, in a framed panel over a dark veil. The constructor and prepareGroups
 * make each control's position relative to its section's enlarged frame. showGroup and
 * placeShownGroup then place only that section's controls, plus the graph whose index equals the
 * section number if there is one, centring the frame in the given area. shownControls, rebuilt on
 * each layout, decides which values setControlValue lets through. A graph drag becomes user edits
 * on the view's own envelope controls, and a press outside the frame sends the change message.
 */
#include "pages/FlashPanel.h"
#include "editor/PageDesign.h"
#include "pages/EditorControlTable.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    const Colour veilColour (0x77000000);
    const Colour frameFill (0xff363a3f);
    const Colour frameLine (0xffe4e4e4);
    constexpr int frameGrowth = 5;
}

FlashPanel::FlashPanel (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    // One control is made per table entry, so a control's position in controls is treated as its
    // paramIndex. Each is added hidden.
    for (int p = 0; p < EditorControlTable::numControls; ++p)
        addChildComponent (controls.add (new QelCont (*processor)));

    EditorControlTable::setupControls (controls);

    // Right presses on the view's controls reach nobody; only the graphs are heard.
    for (int i = 0; i < EditorControlTable::numEnvelopes; ++i)
    {
        auto* graph = envelopes.add (new Envel());
        graph->index = i;
        graph->setBounds (EditorControlTable::envelopeBounds (i));
        graph->setVisible (true);
        addAndMakeVisible (graph);
        // The view listens only to its own graphs, and envelopeChanged turns their drags into
        // edits.
        graph->addChangeListener (this);
    }

    for (const auto& section : EditorControlTable::sections)
    {
        sectionX.add (section.x);
        sectionY.add (section.y);
        sectionW.add (section.w);
        sectionH.add (section.h);
        sectionTitles.add (section.title);
    }

    numSections = EditorControlTable::numSections;

    // prepareGroups must follow the copy of the frames, because it enlarges them and measures the
    // controls from them.
    prepareGroups();

    for (auto* control : controls)
        control->setOpaqueBackground();

    setSize (PageDesign::width, PageDesign::height);
    // The view starts with value drawing off for every control and graph.
    setControlsShowing (false);
}

FlashPanel::~FlashPanel()
{
    // The controls are deleted before the graphs, the reverse of the order the members' own
    // destruction would give.
    controls.clear();
    envelopes.clear();
}

//==============================================================================
void FlashPanel::prepareGroups()
{
    scale = magnification;
    shownSection = 0;
    shownControls.clearQuick();
    offsetX = 10;
    offsetY = 10;

    sectionTitles.set (EditorControlTable::sequencerSection, EditorControlTable::magnifiedSequencerTitle);

    // Each call adds frameGrowth again, so this runs once, from the constructor.
    for (int i = 0; i < numSections; ++i)
    {
        sectionW.set (i, sectionW[i] + frameGrowth);
        sectionH.set (i, sectionH[i] + frameGrowth);
    }

    for (int p = 0; p < controls.size(); ++p)
    {
        auto* control = controls[p];
        const int section = control->section;

        // A control outside every section keeps its position and stays hidden.
        if (! isPositiveAndBelow (section, numSections))
            continue;

        control->setVisible (false);

        const auto design = control->getDesignBounds();
        // Positions become relative to the section frame, plus (4, 2). For example, a control at
        // design (350, 120) in a section at (330, 100) moves to (24, 22), and at 1.5 it later
        // lands at (36, 33) plus the offsets.
        control->setDesignTopLeft (design.getX() - (float) sectionX[section] + 4.0f,
                                   design.getY() - (float) sectionY[section] + 2.0f);
        control->setScale (magnification);

        // Section 0 is listed as shown here, before any showGroup call.
        if (section == shownSection)
            shownControls.add (p);
    }
}

void FlashPanel::showGroup (int section, int centreWidth, int areaHeight)
{
    if (section < 0 || section >= numSections)
        return;

    // The view hides itself while it is laid out and stays hidden until it is made visible again.
    setVisible (false);

    shownSection = section;
    placeShownGroup (centreWidth, areaHeight);
}

void FlashPanel::placeShownGroup (int centreWidth, int areaHeight)
{
    const int section = shownSection;
    const float frameHeight = (float) sectionH[section] * magnification;

    // For example, a section 200 high gives a 300-pixel frame. In an area 700 high, 100 + 300
    // fits, so offsetY is 100. In an area 350 high it does not, so offsetY is (350 - 300) / 2 =
    // 25.
    offsetY = (float) frameTop + frameHeight <= (float) areaHeight ? frameTop
                                                                   : (int) (((float) areaHeight - frameHeight) * 0.5f);
    // The frame is always centred horizontally. For example, a width of 1000 and a section 400
    // wide give (1000 - 600) / 2 = 200; the offset goes negative when the frame is wider than the
    // area.
    offsetX = (int) (((float) centreWidth - (float) sectionW[section] * magnification) * 0.5f);

    // The previously shown controls and every graph are hidden before the new section's controls
    // are listed.
    for (auto p : shownControls)
        if (auto* control = controls[p])
            control->setVisible (false);

    for (auto* graph : envelopes)
        graph->setVisible (false);

    shownControls.clearQuick();

    for (int p = 0; p < controls.size(); ++p)
    {
        auto* control = controls[p];

        if (control->section != section)
            continue;

        shownControls.add (p);
        const auto design = control->getDesignBounds();
        // Only the position changes; the control keeps the size its scale of 1.5 gave it.
        control->setBounds ((int) (magnification * design.getX()) + offsetX,
                            (int) (magnification * design.getY()) + offsetY,
                            control->getWidth(), control->getHeight());
        control->setVisible (true);
    }

    // OwnedArray returns null past its end, so only section numbers that have a graph show one.
    if (auto* graph = envelopes[section])
    {
        graph->scale = magnification;
        graph->setBounds ((int) (magnification * 330.0f) + offsetX, (int) (magnification * 4.0f) + offsetY,
                          (int) (magnification * (float) Envel::designWidth),
                          (int) (magnification * (float) Envel::designHeight));
        // Scale is set before the bounds so that resized rebuilds at 1.5. The explicit rebuild
        // covers bounds that did not change, where resized is not called.
        graph->rebuildPath();
        graph->setVisible (true);
    }

    repaint();
}

void FlashPanel::setControlValue (QelCont* control, int value)
{
    // Values for controls outside the shown section are dropped; refreshShownGroup reads the shown
    // ones from the edit buffer again.
    if (control != nullptr && shownControls.contains (control->paramIndex))
        applyControlValue (control, value);
}

void FlashPanel::applyControlValue (QelCont* control, int value)
{
    if (control == nullptr)
        return;

    EditorControlTable::showValue (*control, envelopes, value);
}

void FlashPanel::refreshShownGroup()
{
    const auto& editBuffer = processor->getHostPresetBank();

    // Each shown control is invalidated and then given the edit buffer's byte at its paramIndex.
    for (auto p : shownControls)
    {
        if (auto* control = controls[p])
        {
            control->invalidateValue();
            applyControlValue (control, editBuffer.getCurrentByte (control->paramIndex));
        }
    }
}

void FlashPanel::setControlsShowing (bool showing)
{
    // This reaches every control and graph, whether shown or not.
    for (auto* control : controls)
        control->setShowing (showing);

    for (auto* graph : envelopes)
        graph->setShowing (showing);
}

//==============================================================================
void FlashPanel::qelContEvent (int, int, int) {}

void FlashPanel::changeListenerCallback (ChangeBroadcaster* source)
{
    for (auto* graph : envelopes)
        if (source == graph)
            envelopeChanged (*graph);
}

void FlashPanel::envelopeChanged (Envel& graph)
{
    // Right presses on a graph (lastEvent 100) are ignored here, as are graphs whose index is
    // outside the envelope table.
    if (graph.lastEvent != Envel::dragEvent || ! isPositiveAndBelow (graph.index, EditorControlTable::numEnvelopes))
        return;

    // The four stage values go through the envelope's own controls as if the user had set them, so
    // those controls send the edits. A null control is skipped.
    for (int stage = 0; stage < 4; ++stage)
        if (auto* control = controls[EditorControlTable::envelopeParameters[graph.index][stage]])
            control->setValueFromUser ((int) graph.stageValues[stage]);
}

Rectangle<float> FlashPanel::getMagnifiedFrame() const
{
    // For example, a section 400 x 200 (after growth) gives a 600 x 300 frame at the current
    // offsets.
    return { (float) offsetX, (float) offsetY,
             (float) sectionW[shownSection] * magnification, (float) sectionH[shownSection] * magnification };
}

Point<int> FlashPanel::neededSize (int section) const
{
    if (section < 0 || section >= numSections)
        return {};

    // For example, a width of 405 gives ceil(607.5) = 608, plus 16, which is 624.
    return { (int) std::ceil ((float) sectionW[section] * magnification) + 2 * frameMargin,
             (int) std::ceil ((float) sectionH[section] * magnification) + 2 * frameMargin };
}

void FlashPanel::mouseDown (const MouseEvent& e)
{
    const auto frame = getMagnifiedFrame();
    const auto x = (float) e.x, y = (float) e.y;

    // The frame's edges count as inside. A press inside the frame that no control or graph takes
    // does nothing.
    if (frame.getX() <= x && x <= frame.getRight() && frame.getY() <= y && y <= frame.getBottom())
        return;

    // Any press on the veil outside the frame sends the change message.
    sendChangeMessage();
}

void FlashPanel::paint (Graphics& g)
{
    const auto frame = getMagnifiedFrame();
    const float corner = 10.0f * magnification;

    g.fillAll (veilColour);

    g.setColour (frameFill);
    g.fillRoundedRectangle (frame, corner);

    g.setColour (frameLine);
    g.drawRoundedRectangle (frame, corner, 2.0f * magnification);

    g.setColour (Colours::white);
    g.setFont (Font ("Arial", 14.0f * magnification, Font::bold));
    // The title's 12 and 27 pixel offsets from the frame corner do not scale, while its font size
    // does.
    g.drawSingleLineText (sectionTitles[shownSection], offsetX + 12, offsetY + 27, Justification::left);
}
