#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RavlexAudioProcessor;

// The plug-in's editor window.
class RavlexAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit RavlexAudioProcessorEditor (RavlexAudioProcessor& processor);
    ~RavlexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    RavlexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RavlexAudioProcessorEditor)
};
