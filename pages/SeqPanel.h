#pragma once

#include "editor/QelBut.h"
#include "pages/QelCont.h"
#include "pages/SeqClass.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;

// The sequencer page. Its tracks and controls are not built yet: for now the
// page holds the "PROGRAM" button, which the main component listens to, the
// four (still invisible) tracks and the layout state and command the main
// component reads; the rest of the page is empty.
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

    // The layout with track `track` (0 to 3) alone.
    void showSingleTrack (int track);

    // control (the editor page's control of a parameter from 95 to 114) shows
    // value, and so does the page's mirror of that parameter.
    void setControlValue (QelCont* control, int value);

    // Track 0 to 3, or null.
    SeqClass* getTrack (int track) const noexcept   { return tracks[track]; }

    std::unique_ptr<QelBut> programButton;
    juce::OwnedArray<SeqClass> tracks;
    bool singleTrack = false;

    // What the main component does after the page's change message: 500 all
    // tracks shown again, 501 track pendingTrack shown alone.
    int pendingCommand = 0;
    int pendingTrack = 0;

private:
    RavlexAudioProcessor* processor;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};
