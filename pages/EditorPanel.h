#pragma once

#include "editor/LCD_Comp.h"
#include "editor/QelBut.h"
#include "pages/QelCont.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;

// The editor page. Its sections and sound controls are not built yet: for now
// the page holds what the main component reaches on it, the program display,
// the "SEQUENCER" button and the (still empty) list of parameter controls, and
// places them for its scale; the rest of the page is empty.
class EditorPanel : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    explicit EditorPanel (RavlexAudioProcessor& processor);
    ~EditorPanel() override;

    // Every child to its design bounds times s.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // Shows the edit buffer again (the sound controls do this once they exist).
    void refreshFromEditBuffer();

    // control shows value (a null control is ignored).
    void setControlValue (QelCont* control, int value);

    // Whether the controls draw themselves (cleared while the magnified view is open).
    void setControlsShowing (bool showing);

    // The controls by parameter index (0 to 114), read by the main component.
    juce::OwnedArray<QelCont> controls;

    // 100 + section: the section the user asked to see magnified.
    int popupRequest = 0;

    std::unique_ptr<QelBut> sequencerButton;
    std::unique_ptr<LCD_Comp> lcd;

private:
    RavlexAudioProcessor* processor;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
