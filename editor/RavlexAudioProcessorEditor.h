#pragma once

#include "editor/EditorLookAndFeel.h"
#include "editor/PageDesign.h"
#include "editor/NativeWindows.h"
#include "synth/FileMan.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class RavlexAudioProcessor;
class MainComp;

// The window the host embeds. It takes its size from the processor, gives it
// back on every resize (so the next editor opens at the size the user left),
// lets the user resize it with a corner handle between fixed limits, and shows
// tooltips (after the delay of the processor's host routing: 700 ms in the VST3
// module, 200 ms in the VST2 module). Its only content is the main component.
//
// The page is drawn at the largest area of its proportions (1148:700) that
// fits the part of the editor the host shows, at its top left corner; the
// rest of the editor stays black, and the resize corner lies at the shown
// part's bottom right corner. So the page is whole at any size a host gives.
//
// The editor asks for the page's proportions too: the corner and the host's
// own window frame (the editor tells the host it is resizable, with the same
// limits and proportions) end there, and a size given from outside without
// them is answered a moment later by asking the host for the proportional size
// nearest to it. A host that answers maxCorrectionsInARow such requests in a
// row with other sizes keeps the size it gives.
//
// Where the host routing asks for it, the editor first shows itself at its
// smallest size and asks for the size it opens at once it is on screen: a
// host that takes the view's first size as the smallest its window may get
// for good (Ardour's VST3 window; Vst3HostRouting tells such hosts by their
// name) can then give it every size within the limits. The opening ends when
// the host shows the editor at that size (a host that shows it from inside the
// request, as Ardour does, once it gives that size itself), or gives it a size
// of its own choosing; sizes nobody chose (below the smallest, or the first
// size given back late) are answered with the opening size. Every other host
// gets the editor at its opening size straight away.
//
// At a host's content scale other than 1 the editor is drawn scaled, and a
// size passed to the host and back is rounded each way: a request counts as
// taken within that rounding, where the host's view holds the size asked for
// whole. A size the host's view gives reaches the editor rounded up, a pixel
// too large for the view at times: the editor takes the largest size that
// the view holds whole instead, and keeps that one, so the view never ends
// larger than the host's window and the next editor asks for the same size.
class RavlexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener,
                                   public FileMan::KeysAfterDialog,
                                   private juce::AsyncUpdater
{
public:
    static constexpr int minimumWidth = 452, minimumHeight = 276;
    static constexpr int maximumWidth = 1377, maximumHeight = 840;
    static constexpr int maxCorrectionsInARow = 3;

    // The size at the page's proportions nearest to the asked one: the asked
    // size's narrower side decides (a wide, short size keeps its height, a
    // tall, narrow one its width), within the limits.
    static juce::Point<int> proportionalSize (int width, int height);

    // True for a size within the limits whose height is the width's at the
    // page's proportions (rounded either way, as hosts round it).
    static bool isProportional (int width, int height);

    explicit RavlexAudioProcessorEditor (RavlexAudioProcessor& processor);
    ~RavlexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // A file dialog of the editor's has ended (KeyboardFocus::giveBackAfterDialog).
    void giveKeysBackAfterDialog (juce::Component& hadThem, juce::Component* dialogWindow) override;

    // The part of the editor that the host shows: the editor, cut to its
    // parent (the host's view of it) where it has one.
    juce::Rectangle<int> getShownArea() const;

    MainComp& getMainComp() noexcept                                 { return *mainComp; }
    juce::ResizableCornerComponent& getCorner() noexcept             { return *corner; }
    juce::ComponentBoundsConstrainer& getBoundsConstrainer() noexcept { return *constrainer; }
    juce::TooltipWindow& getTooltipWindow() noexcept                 { return *tooltipWindow; }
    int getTooltipDelayMs() const noexcept                           { return tooltipDelayMs; }

private:
    void handleAsyncUpdate() override;

    // The main component over the page's area, the corner at the shown part's corner.
    void layOutChildren();

    // The host's view of the editor (its parent's area), in the editor's
    // coordinates; the editor itself where it has no parent.
    juce::Rectangle<int> getHostArea() const;

    // How far the editor at this size reaches beyond the host's view, right
    // and down, in the view's pixels (none where it has no parent).
    juce::Point<int> overHostView (juce::Point<int> size) const;

    // The largest size the host's view shows whole: the editor's own, unless
    // the view gave it (it covers the view exactly), then the largest that
    // fits the view at the editor's scale.
    juce::Point<int> largestShownSize() const;

    // The size this editor asks the host for when it has this one.
    juce::Point<int> sizeWanted (juce::Point<int> current) const;

    // The processor keeps the size for the next editor: only a size at the
    // page's proportions, and none while the editor opens.
    void keepSize (juce::Point<int> size);

    // The pixels by which a size passed to the host and back may differ
    // from itself: none at a content scale of 1, else the rounding of the
    // scale. Sizes that differ by no more are the same size.
    int roundingSlack() const;
    bool sameSize (juce::Point<int> a, juce::Point<int> b) const;

    // The size given from outside (the host, the corner) is answered; the
    // host's view shows `size` of it whole.
    void sizeGiven (juce::Point<int> size);
    void askHostFor (juce::Point<int> size);
    bool hostShows (juce::Point<int> size) const;
    bool requestTaken() const;
    void checkHostTookRequest();
    void takeAskedSize();

    // The host's view shows this size whole: the editor takes it and settles.
    void takeSize (juce::Point<int> size);

    // The exchange with the host ends at this size (the one asked for, when
    // the host took it); at the size it opens at, so does the opening.
    void settle (juce::Point<int> size);

    RavlexAudioProcessor& processor;
    const int tooltipDelayMs;

    // Window events are handed on from Xlib's queue while an editor is open
    // (and until its librarian has gone with it).
    NativeWindows::QueuedEventsCheck queuedEventsCheck;

    // Installed first and released last: the look every child is drawn with.
    juce::SharedResourcePointer<EditorLookAndFeel> lookAndFeel;

    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> corner;

    // The size the editor opens at (the processor's, at the page's proportions).
    const juce::Point<int> openingSize;
    bool opening = false, askedOnScreen = false, openingShownAtOnce = false;

    // The host's answers to the sizes asked for.
    juce::Point<int> askedSize;
    bool askingHost = false, awaitingAnswer = false;
    bool requesting = false;   // within askHostFor, the host's answers at once included
    int correctionsInARow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavlexAudioProcessorEditor)
};
