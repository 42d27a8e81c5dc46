/*
 * Builds the editor page from EditorControlTable: 115 controls, of which only those with a row are
 * shown, three envelope graphs, the sequencer button and the program display. Everything is placed
 * in design units and moved by setScale. Values reach controls through refreshFromEditBuffer or
 * setControlValue, which also update the envelope graphs, and a dragged graph pushes its stage
 * values back into its four controls. A right press on a control, a graph or a section frame sets
 * popupRequest to 100 plus the section and sends a change message. The static background is cached
 * in an image while the context is unscaled.
 */
#include "pages/EditorPanel.h"
#include "editor/PageDesign.h"
#include "pages/EditorControlTable.h"
#include "pages/EditorPageImages.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    // This is the QelCont event code for a right press.
    constexpr int rightPressCode = 100;
    // popupRequest is this plus the section, so section 3 gives 103.
    constexpr int popupBase = 100;

    const Colour pageColour (0xffd27b08);
    const Colour ringColour (0xffd69000);
    const Colour frameFill (0xff363a3f);
    const Colour frameLine (0xffe4e4e4);

    // The result truncates toward zero: 910 at scale 0.75 gives 682.
    int px (float designUnits, float s)   { return (int) (designUnits * s); }
}

EditorPanel::EditorPanel (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    setOpaque (true);

    synthLogo = EditorPageImages::synthLogoImage();
    synthMakerLogo = EditorPageImages::synthMakerLogoImage();

    // Position p holds parameter p's control; all start hidden, and setupControls shows those that
    // have a row.
    for (int p = 0; p < EditorControlTable::numControls; ++p)
        addChildComponent (controls.add (new QelCont (*processor)));

    setupControls();

    for (int i = 0; i < EditorControlTable::numEnvelopes; ++i)
    {
        auto* graph = envelopes.add (new Envel());
        graph->index = i;
        // These are design-unit bounds, which setScale replaces.
        graph->setBounds (EditorControlTable::envelopeBounds (i));
        graph->setVisible (true);
        addAndMakeVisible (graph);
    }

    sequencerButton = std::make_unique<QelBut> ("SEQUENCER", EditorButtonId::sequencer, QelButStyle::painted);
    sequencerButton->setVisible (true);
    addAndMakeVisible (*sequencerButton);
    sequencerButton->setup (910, 20, 96, 24, true);

    lcd = std::make_unique<LCD_Comp> (&processor->getState());
    addAndMakeVisible (*lcd);
    lcd->setTopLeftPosition (674, 90);
    lcd->setVisible (true);

    for (auto* control : controls)
        control->addListener (this);

    for (auto* graph : envelopes)
        graph->addChangeListener (this);

    // The section frames are kept in parallel arrays for the hit test in mouseDown and for
    // paintBackground.
    for (const auto& section : EditorControlTable::sections)
    {
        sectionX.add (section.x);
        sectionY.add (section.y);
        sectionW.add (section.w);
        sectionH.add (section.h);
        sectionTitles.add (section.title);
    }

    numSections = EditorControlTable::numSections;

    for (auto* control : controls)
        control->setOpaqueBackground();

    setSize (PageDesign::width, PageDesign::height);
}

EditorPanel::~EditorPanel()
{
    controls.clear();
    envelopes.clear();
    lcd.reset();
    sequencerButton.reset();
}

void EditorPanel::setupControls()
{
    EditorControlTable::setupControls (controls);
}

//==============================================================================
void EditorPanel::setScale (float s)
{
    scale = s;

    // Only controls placed in a section are scaled; the hidden rest are left as they are.
    for (auto* control : controls)
        if (control->section >= 0)
            control->setScale (s);

    for (auto* graph : envelopes)
    {
        const auto design = EditorControlTable::envelopeBounds (graph->index);
        graph->scale = s;
        graph->setBounds (px ((float) design.getX(), s), px ((float) design.getY(), s),
                          px ((float) design.getWidth(), s), px ((float) design.getHeight(), s));
        graph->rebuildPath();   // also when the bounds came out the same
    }

    sequencerButton->setFontHeight (12.0f * s);
    sequencerButton->setBounds (px (910.0f, s), px (20.0f, s), px (96.0f, s), px (24.0f, s));

    lcd->setPosition (px (674.0f, s), px (90.0f, s), s);
    lcd->repaint();
}

void EditorPanel::setControlValue (QelCont* control, int value)
{
    if (control == nullptr)
        return;

    EditorControlTable::showValue (*control, envelopes, value);
}

void EditorPanel::refreshFromEditBuffer()
{
    const auto& editBuffer = processor->getHostPresetBank();

    for (int p = 0; p < controls.size(); ++p)
    {
        auto* control = controls[p];
        // Each control is invalidated and then given the edit-buffer byte at its own position,
        // which is also its parameter number.
        control->invalidateValue();
        setControlValue (control, editBuffer.getCurrentByte (p));
    }

    repaint();
}

void EditorPanel::setControlsShowing (bool showing)
{
    for (auto* control : controls)
        control->setShowing (showing);

    for (auto* graph : envelopes)
        graph->setShowing (showing);
}

//==============================================================================
void EditorPanel::requestSectionPopup (int section)
{
    if (section < 0)
        return;

    // Change messages are delivered later and merged, so if two requests come before delivery, the
    // listener sees only the last one in popupRequest.
    popupRequest = popupBase + section;
    sendChangeMessage();
}

void EditorPanel::qelContEvent (int code, int, int section)
{
    if (code == rightPressCode && section >= 0)
        requestSectionPopup (section);
}

void EditorPanel::changeListenerCallback (ChangeBroadcaster* source)
{
    for (auto* graph : envelopes)
        if (source == graph)
            envelopeChanged (*graph);
}

void EditorPanel::envelopeChanged (Envel& graph)
{
    // Graph i lies in section i, so its index serves as the section for the popup.
    if (graph.lastEvent == Envel::rightPressEvent)
    {
        popupRequest = popupBase + graph.index;
        sendChangeMessage();
        return;
    }

    // Only a drag writes values, and only for an index that has a row in envelopeParameters.
    if (graph.lastEvent != Envel::dragEvent || ! isPositiveAndBelow (graph.index, EditorControlTable::numEnvelopes))
        return;

    // Each stage value goes through its parameter's control as if the user had set it.
    for (int stage = 0; stage < 4; ++stage)
        if (auto* control = controls[EditorControlTable::envelopeParameters[graph.index][stage]])
            control->setValueFromUser ((int) graph.stageValues[stage]);
}

void EditorPanel::mouseDown (const MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    const float s = scale;
    const auto x = (float) e.x, y = (float) e.y;

    // Frames are tested in scaled coordinates with strict bounds, and the first match in table
    // order wins; at scale 0.5, a frame at x 10 with width 300 catches x 6 to 154.
    for (int i = 0; i < numSections; ++i)
    {
        const auto fx = (float) sectionX[i], fy = (float) sectionY[i];
        const auto fw = (float) sectionW[i], fh = (float) sectionH[i];

        if (fx * s < x && x < (fx + fw) * s && fy * s < y && y < (fy + fh) * s)
        {
            requestSectionPopup (i);
            return;
        }
    }
}

//==============================================================================
// The rings, frames, titles and lettering change only with the size and the
// scale: they are drawn once into an image and copied from there, unless the
// context scales (a high-density display), where they are drawn directly.
void EditorPanel::paint (Graphics& g)
{
    // At any other pixel scale the cached image would be resampled, so the background is drawn
    // directly instead.
    const bool onPixelGrid = std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) < 1.0e-4f;

    if (! onPixelGrid || getWidth() <= 0 || getHeight() <= 0)
    {
        paintBackground (g, scale);
        return;
    }

    // The cache is rebuilt only when the size or the scale has changed since it was last drawn.
    if (background.getWidth() != getWidth() || background.getHeight() != getHeight() || backgroundScale != scale)
    {
        backgroundScale = scale;
        // An RGB image is enough because paintBackground starts with an opaque fill.
        background = Image (Image::RGB, getWidth(), getHeight(), false);
        Graphics bg (background);
        paintBackground (bg, scale);
    }

    g.drawImageAt (background, 0, 0);
}

void EditorPanel::paintBackground (Graphics& g, float s)
{
    g.fillAll (pageColour);

    // Five rings round (740, 500), each 1.7 times the one before.
    g.setColour (ringColour);
    // Diameter and stroke both grow by 1.7 before each ring is drawn, so the first ring is 204
    // units across with a 25.5-unit stroke, and the fifth is about 1704 across.
    float d = 120.0f, t = 15.0f;

    for (int i = 0; i < 5; ++i)
    {
        d *= 1.7f;
        t *= 1.7f;
        g.drawEllipse ((740.0f - d / 2.0f) * s, (500.0f - d / 2.0f) * s, d * s, d * s, t * s);
    }

    g.setColour (frameFill);
    for (int i = 0; i < numSections; ++i)
        g.fillRoundedRectangle ((float) sectionX[i] * s, (float) sectionY[i] * s,
                                (float) sectionW[i] * s, (float) sectionH[i] * s, 10.0f * s);

    g.setColour (frameLine);
    for (int i = 0; i < numSections; ++i)
        g.drawRoundedRectangle ((float) sectionX[i] * s, (float) sectionY[i] * s,
                                (float) sectionW[i] * s, (float) sectionH[i] * s, 10.0f * s, 2.0f * s);

    g.setFont (Font ("Arial", 14.0f * s, Font::bold));
    g.setColour (Colours::white);
    // Each title's baseline sits 16 units below its frame's top, 8 units in from the left edge.
    for (int i = 0; i < numSections; ++i)
        g.drawSingleLineText (sectionTitles[i], px ((float) (sectionX[i] + 8), s), px ((float) (sectionY[i] + 16), s),
                              Justification::left);

    // Each logo is scaled from its full picture into its design rectangle.
    g.drawImage (synthLogo, px (662.0f, s), px (13.0f, s), px (200.0f, s), px (65.0f, s), 0, 0, 200, 65);
    g.drawImage (synthMakerLogo, px (365.0f, s), px (580.0f, s), px (179.0f, s), px (52.0f, s), 0, 0, 179, 52);
}
