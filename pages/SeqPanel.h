#pragma once

#include "editor/QelBut.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;

// The sequencer page. Its tracks and controls are not built yet: for now the
// page holds the "PROGRAM" button, which the main component listens to, and
// the layout state the main component reads; the rest of the page is empty.
class SeqPanel : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    explicit SeqPanel (RavlexAudioProcessor& processor);
    ~SeqPanel() override;

    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // Back to the layout with all four tracks.
    void showAllTracks();

    // Shows the edit buffer again (the tracks and controls do this once they exist).
    void refreshFromEditBuffer();

    std::unique_ptr<QelBut> programButton;
    bool singleTrack = false;

private:
    RavlexAudioProcessor* processor;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};
