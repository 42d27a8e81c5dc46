#include "editor/RavlexAudioProcessorEditor.h"
#include "editor/MainComp.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/HostRouting.h"
#include "synth/NativeWindows.h"

using namespace juce;

namespace
{
    // The resize corner takes presses on its whole square, not only on and
    // below its diagonal: it lies over the keyboard drawer's strip, and a
    // press beside the grip must not start a drag of the drawer instead.
    class ResizeCorner : public ResizableCornerComponent
    {
    public:
        using ResizableCornerComponent::ResizableCornerComponent;
        bool hitTest (int, int) override   { return true; }
    };
}

RavlexAudioProcessorEditor::RavlexAudioProcessorEditor (RavlexAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p),
      tooltipDelayMs (p.getState().getHostRouting().tooltipDelayMs())
{
    // Whatever JUCE's X11 code meets in the host's windows, the host's own X
    // error handler (which ends many hosts) never hears of it.
    NativeWindows::keepXErrorsFromHost();

    tooltipWindow = std::make_unique<TooltipWindow> (nullptr, tooltipDelayMs);

    mainComp = std::make_unique<MainComp> (processor);
    addAndMakeVisible (*mainComp);
    mainComp->setBounds (0, 0, 10, 10);

    constrainer = std::make_unique<ComponentBoundsConstrainer>();
    corner = std::make_unique<ResizeCorner> (this, constrainer.get());
    addAndMakeVisible (*corner);
    corner->setAlwaysOnTop (true);   // above every page and overlay, at every size

    constrainer->setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    constrainer->setFixedAspectRatio (aspectRatio);

    // The host may resize the editor from its own window frame, within the same limits.
    setResizable (true, false);
    setConstrainer (constrainer.get());

    const auto size = proportionalSize (processor.editorWidth.load(), processor.editorHeight.load());
    setBounds (getX(), getY(), size.x, size.y);
}

RavlexAudioProcessorEditor::~RavlexAudioProcessorEditor()
{
    cancelPendingUpdate();
    setConstrainer (nullptr);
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

    if (! isProportional (w, h))
        triggerAsyncUpdate();
}

void RavlexAudioProcessorEditor::handleAsyncUpdate()
{
    const Point<int> current (getWidth(), getHeight());

    if (isProportional (current.x, current.y) || current == lastCorrectedSize)
        return;

    lastCorrectedSize = current;
    const auto size = proportionalSize (current.x, current.y);
    setSize (size.x, size.y);
}

Point<int> RavlexAudioProcessorEditor::proportionalSize (int width, int height)
{
    // A wide, short size keeps its height; every other keeps its width.
    if (height > 0 && (double) width / (double) height > aspectRatio)
        width = roundToInt ((double) height * aspectRatio);

    width = jlimit (minimumWidth, maximumWidth, width);
    return { width, jlimit (minimumHeight, maximumHeight, roundToInt ((double) width / aspectRatio)) };
}

bool RavlexAudioProcessorEditor::isProportional (int width, int height)
{
    if (width < minimumWidth || width > maximumWidth || height < minimumHeight || height > maximumHeight)
        return false;

    const double exact = (double) width / aspectRatio;
    return height == (int) std::floor (exact) || height == (int) std::ceil (exact);
}

void RavlexAudioProcessorEditor::changeListenerCallback (ChangeBroadcaster*) {}
