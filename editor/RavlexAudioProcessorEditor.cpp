#include "editor/RavlexAudioProcessorEditor.h"
#include "editor/MainComp.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/HostRouting.h"

using namespace juce;

RavlexAudioProcessorEditor::RavlexAudioProcessorEditor (RavlexAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p),
      tooltipDelayMs (p.getState().getHostRouting().tooltipDelayMs())
{
    tooltipWindow = std::make_unique<TooltipWindow> (nullptr, tooltipDelayMs);

    mainComp = std::make_unique<MainComp> (processor);
    addAndMakeVisible (*mainComp);
    mainComp->setBounds (0, 0, 10, 10);

    constrainer = std::make_unique<ComponentBoundsConstrainer>();
    corner = std::make_unique<ResizableCornerComponent> (this, constrainer.get());
    addAndMakeVisible (*corner);

    constrainer->setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    setBounds (getX(), getY(), processor.editorWidth.load(), processor.editorHeight.load());
}

RavlexAudioProcessorEditor::~RavlexAudioProcessorEditor()
{
    corner.reset();
    mainComp.reset();
    tooltipWindow.reset();
    constrainer.reset();
}

void RavlexAudioProcessorEditor::paint (Graphics& g)
{
    g.fillAll (Colour (0xff000000));
}

void RavlexAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    if (mainComp != nullptr)
        mainComp->setBounds (mainComp->getX(), mainComp->getY(), w, h);

    if (corner != nullptr)
        corner->setBounds (w - 16, h - 16, 16, 16);

    processor.editorWidth = w;
    processor.editorHeight = h;
}

void RavlexAudioProcessorEditor::changeListenerCallback (ChangeBroadcaster*) {}
