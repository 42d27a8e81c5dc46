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
class RavlexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener
{
public:
    static constexpr int minimumWidth = 452, minimumHeight = 150;
    static constexpr int maximumWidth = 1377, maximumHeight = 1046;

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
    RavlexAudioProcessor& processor;
    const int tooltipDelayMs;

    // Installed first and released last: the look every child is drawn with.
    juce::SharedResourcePointer<EditorLookAndFeel> lookAndFeel;

    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> corner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavlexAudioProcessorEditor)
};
