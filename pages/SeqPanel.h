#pragma once

#include "editor/QelBut.h"
#include "pages/QelCont.h"
#include "pages/SeqClass.h"
#include "pages/SeqClassListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class RavlexAudioProcessor;

// The sequencer page: the synthesizer's four 16-step tracks (SeqClass), the
// mirrors of the sequencer's parameters that the editor page also shows
// (tempo, clock divide, trigger, on/off and the four track destinations), a
// "PROGRAM" button back to the editor page, an "Edit" button per track, an
// "OK" button back to all tracks and the "Draw Mode" menu.
//
// Two layouts: all four tracks one below the other (the main component shows
// a miniature of the editor page beside tracks 2 to 4), or one track large
// with the other three as thumbnails above it. The page edits nothing itself:
// tracks and mirrors send through RavlexAudioProcessor::setProgramParameter
// and show a value when it comes back through the main component. Layout
// changes that the main component must follow are left in pendingCommand
// (SeqPanelCommand) and pendingTrack, followed by a change message.
// Message thread only.
class SeqPanel : public juce::Component,
                 public SeqClassListener,
                 public qelbutChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numTracks = 4;
    static constexpr int numMirrors = 8;

    // "Draw Mode" menu items.
    static constexpr int slidersItem = 1;
    static constexpr int penItem = 2;
    static constexpr int quantizeItem = 3;

    explicit SeqPanel (RavlexAudioProcessor& processor);
    ~SeqPanel() override;

    // The GuiScale: every child to its design bounds times s, for the current layout.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // Back to the layout with all four tracks.
    void showAllTracks();

    // The layout with track `track` (0 to 3) large and the others as thumbnails.
    void showSingleTrack (int track);

    // Every mirror and every track shows the edit buffer again.
    void refreshFromEditBuffer();

    // control (the editor page's control of a parameter from 95 to 114, or a
    // mirror of this page) shows value, and so does this page's mirror of that
    // parameter; a destination also chooses note names or numbers for its track.
    void setControlValue (QelCont* control, int value);

    // Track 0 to 3, or null.
    SeqClass* getTrack (int track) const noexcept   { return tracks[track]; }

    // This page's mirror of parameter 95, 96, 99, 100 or 101 to 104; null for any other.
    QelCont* getMirror (int parameter) const noexcept;

    // The "Draw Mode" menu, shown asynchronously through the state's menu runner.
    void showDrawModeMenu();
    void applyDrawMode (int itemId);

    void seqTrackEvent (int code, int track, int extra) override;
    void qelbutStateChanged (QelBut* button) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    std::unique_ptr<QelBut> programButton;
    std::unique_ptr<QelBut> okButton;
    std::array<std::unique_ptr<QelBut>, numTracks> editButtons;
    std::unique_ptr<QelBut> drawModeButton;

    // Destinations of tracks 1 to 4 (101 to 104), tempo (95), clock divide
    // (96), sequencer trigger (99), sequencer on/off (100).
    juce::OwnedArray<QelCont> mirrorControls;
    juce::OwnedArray<SeqClass> tracks;

    bool singleTrack = false;
    int shownTrack = 0;

    // What the main component does after the page's change message: 500 all
    // tracks shown again, 501 track pendingTrack shown alone.
    int pendingCommand = 0;
    int pendingTrack = 0;

private:
    void paintBackground (juce::Graphics& g) const;
    void paintAllTracks (juce::Graphics& g) const;
    void paintSingleTrack (juce::Graphics& g) const;
    void placeMirror (int mirror, int x, int y);
    void nameOnOffSwitch (const juce::String& name);

    RavlexAudioProcessor* processor;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};
