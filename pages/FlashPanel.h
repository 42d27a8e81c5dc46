#pragma once

#include "pages/Envel.h"
#include "pages/QelCont.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// The magnified view of one section of the editor page, 1.5 times its size,
// over a darkened editor. It has its own complete set of controls and graphs
// built from the editor control table; they edit the same parameters and, like
// the page's, show values only when they come back. The main component opens
// it (showGroup, then copies the page's values of the section) and closes it on
// the view's change message, sent by a press anywhere outside the magnified
// frame. While open, the view covers the main component's whole area, so that
// nothing of the page beneath can be reached. Message thread only.
class FlashPanel : public juce::Component,
                   public QelContListener,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster
{
public:
    explicit FlashPanel (RavlexAudioProcessor& processor);
    ~FlashPanel() override;

    static constexpr float magnification = 1.5f;

    // Moves every control into its section's enlarged frame at scale 1.5 (once).
    void prepareGroups();

    // The magnified frame's top edge wherever it fits below it.
    static constexpr int frameTop = 100;

    // Lays out section (0 to 9) centred in centreWidth; other numbers change
    // nothing. The frame's top lies at frameTop, or, in an area too low to
    // hold the frame there, where the frame is centred in areaHeight.
    void showGroup (int section, int centreWidth, int areaHeight = 700);

    // The shown section laid out again for an area of width x height (the
    // editor was resized while the view was open); it stays visible.
    void placeShownGroup (int width, int height);

    // The view's own control shows value when its section is on show (a null control is ignored).
    void setControlValue (QelCont* control, int value);

    // control shows value with its text; an envelope parameter also moves the view's graph.
    void applyControlValue (QelCont* control, int value);

    // The controls of the shown section show the edit buffer again.
    void refreshShownGroup();

    void setControlsShowing (bool showing);

    void envelopeChanged (Envel& graph);

    // The magnified frame of the shown section, in pixels of the view.
    juce::Rectangle<float> getMagnifiedFrame() const;

    // The pixels the view needs to show section's magnified frame whole, with
    // a margin of frameMargin on each side (nothing for other numbers). The
    // main component draws the view smaller in an editor below that size.
    juce::Point<int> neededSize (int section) const;
    static constexpr int frameMargin = 8;

    void qelContEvent (int code, int paramIndex, int section) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    // The view's own controls by parameter index (0 to 114).
    juce::OwnedArray<QelCont> controls;

    // Positions of the shown section's controls, in increasing order.
    juce::Array<int> shownControls;
    int shownSection = 0;
    int offsetX = 10, offsetY = 10;

    // 0 filter envelope, 1 amplifier envelope, 2 envelope 3.
    juce::OwnedArray<Envel> envelopes;

    // The section frames (enlarged by 5 each way) in design units, and their titles.
    juce::Array<int> sectionX, sectionY, sectionW, sectionH;
    juce::StringArray sectionTitles;
    int numSections = 0;

    float getScale() const noexcept   { return scale; }

private:
    RavlexAudioProcessor* processor;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashPanel)
};
