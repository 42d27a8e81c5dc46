#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"

RavlexAudioProcessorEditor::RavlexAudioProcessorEditor (RavlexAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (processor.editorWidth.load(), processor.editorHeight.load());
}

RavlexAudioProcessorEditor::~RavlexAudioProcessorEditor() = default;

void RavlexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void RavlexAudioProcessorEditor::resized() {}
