#pragma once

#include "editor/LCD_Comp.h"
#include "editor/QelBut.h"
#include "pages/Envel.h"
#include "pages/QelCont.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;

// The sound-editing page: a 1148 x 700 design canvas with a control for every
// sound parameter of the edit buffer in ten framed sections, three envelope
// graphs, the program display and the "SEQUENCER" button. The main component
// places and scales it, routes every value that comes back to setControlValue,
// refreshes it when the edit buffer is replaced, and opens the magnified view
// of a section when the page's change message carries popupRequest (100 +
// section) after a right press on a section, a control or a graph.
//
// The page edits nothing itself: its controls send edits to the processor, and
// an envelope drag becomes edits of the envelope's parameters through their
// controls. Message thread only.
class EditorPanel : public juce::Component,
                    public QelContListener,
                    public juce::ChangeListener,
                    public juce::ChangeBroadcaster
{
public:
    explicit EditorPanel (RavlexAudioProcessor& processor);
    ~EditorPanel() override;

    // Every control from the editor control table.
    void setupControls();

    // Every child to its design bounds times s.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // control shows value with its text; an envelope parameter also moves its
    // graph's stage. A null control is ignored.
    void setControlValue (QelCont* control, int value);

    // Every control shows the edit buffer again, then the page repaints.
    void refreshFromEditBuffer();

    // Whether the controls and graphs draw value changes (cleared while the
    // magnified view is open).
    void setControlsShowing (bool showing);

    // Asks the main component (change message) for the magnified view of section.
    void requestSectionPopup (int section);

    // The envelope graph's drag or right press.
    void envelopeChanged (Envel& graph);

    void qelContEvent (int code, int paramIndex, int section) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    std::unique_ptr<QelBut> sequencerButton;
    std::unique_ptr<LCD_Comp> lcd;

    // The controls by parameter index (0 to 114), read by the main component.
    juce::OwnedArray<QelCont> controls;

    // 100 + section: the section the user asked to see magnified.
    int popupRequest = 0;

    // 0 filter envelope, 1 amplifier envelope, 2 envelope 3.
    juce::OwnedArray<Envel> envelopes;

    // The section frames in design units, and their titles.
    juce::Array<int> sectionX, sectionY, sectionW, sectionH;
    juce::StringArray sectionTitles;
    int numSections = 0;

private:
    void paintBackground (juce::Graphics& g, float s);

    RavlexAudioProcessor* processor;
    juce::Image synthLogo, synthMakerLogo;
    float scale = 1.0f;

    // The rings, frames, titles and lettering drawn once per size and scale.
    juce::Image background;
    float backgroundScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
