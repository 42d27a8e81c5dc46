#pragma once

#include "editor/EditorLookAndFeel.h"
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
// The page is drawn at width / 1148 of its size, so the editor keeps the
// page's proportions (1148:700) at every size: the corner and the host's own
// window frame (the editor tells the host it is resizable, with the same
// limits and proportions) both end there. A size set from outside without
// them is brought back to the page's proportions a moment later, so that a
// host's wrapper passes the change on to the host's window.
class RavlexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener,
                                   private juce::AsyncUpdater
{
public:
    static constexpr int designWidth = 1148, designHeight = 700;
    static constexpr int minimumWidth = 452, minimumHeight = 276;
    static constexpr int maximumWidth = 1377, maximumHeight = 840;
    static constexpr double aspectRatio = (double) designWidth / (double) designHeight;

    // The size at the page's proportions that fits the asked one best: the
    // asked size's narrower side decides (a wide, short size keeps its
    // height, a tall, narrow one its width), within the limits.
    static juce::Point<int> proportionalSize (int width, int height);

    // True for a size within the limits whose height is the width's at the
    // page's proportions (rounded either way, as hosts round it).
    static bool isProportional (int width, int height);

    explicit RavlexAudioProcessorEditor (RavlexAudioProcessor& processor);
    ~RavlexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    MainComp& getMainComp() noexcept                                 { return *mainComp; }
    juce::ResizableCornerComponent& getCorner() noexcept             { return *corner; }
    juce::ComponentBoundsConstrainer& getBoundsConstrainer() noexcept { return *constrainer; }
    juce::TooltipWindow& getTooltipWindow() noexcept                 { return *tooltipWindow; }
    int getTooltipDelayMs() const noexcept                           { return tooltipDelayMs; }

private:
    void handleAsyncUpdate() override;

    RavlexAudioProcessor& processor;
    const int tooltipDelayMs;

    // Installed first and released last: the look every child is drawn with.
    juce::SharedResourcePointer<EditorLookAndFeel> lookAndFeel;

    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> corner;

    // The last size brought back to the page's proportions: a host that
    // insists on it is not asked again and again.
    juce::Point<int> lastCorrectedSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavlexAudioProcessorEditor)
};
