#include "editor/RavlexAudioProcessorEditor.h"
#include "editor/MainComp.h"
#include "editor/ResizeCorner.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/HostRouting.h"
#include "editor/KeyboardFocus.h"

using namespace juce;

RavlexAudioProcessorEditor::RavlexAudioProcessorEditor (RavlexAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p),
      tooltipDelayMs (p.getState().getHostRouting().tooltipDelayMs()),
      openingSize (proportionalSize (p.editorWidth.load(), p.editorHeight.load()))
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
    constrainer->setFixedAspectRatio (PageDesign::aspectRatio);

    // The host may resize the editor from its own window frame, within the same limits.
    setResizable (true, false);
    setConstrainer (constrainer.get());

    opening = p.getState().getHostRouting().opensEditorAtSmallestSize() && openingSize != proportionalSize (0, 0);
    const auto size = opening ? proportionalSize (0, 0) : openingSize;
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

    // Drawn on screen for the first time: the host has read the first size
    // and shown its window, so the size it opens at is asked for now.
    if (opening && ! askedOnScreen)
    {
        askedOnScreen = true;
        triggerAsyncUpdate();
    }
}

Rectangle<int> RavlexAudioProcessorEditor::getHostArea() const
{
    if (auto* parent = getParentComponent())
        return getLocalArea (parent, parent->getLocalBounds());

    return getLocalBounds();
}

Rectangle<int> RavlexAudioProcessorEditor::getShownArea() const
{
    return getLocalBounds().getIntersection (getHostArea());
}

void RavlexAudioProcessorEditor::layOutChildren()
{
    const auto shown = getShownArea();

    if (mainComp != nullptr)
        mainComp->setBounds (PageDesign::fitIn (shown.getWidth(), shown.getHeight()) + shown.getPosition());

    if (corner != nullptr)
        corner->setBounds (shown.getRight() - 16, shown.getBottom() - 16, 16, 16);
}

//==============================================================================
void RavlexAudioProcessorEditor::resized()
{
    const auto shown = largestShownSize();
    keepSize (shown);

    // The size is answered first: where the editor takes a smaller size that
    // the host's view holds whole, its pages are laid out once, at that size.
    if (! askingHost)
        sizeGiven (shown);

    layOutChildren();
}

void RavlexAudioProcessorEditor::parentSizeChanged()
{
    checkHostTookRequest();

    // The host answered a request with a view that the editor, rounded to
    // its scale, covers exactly as it is, but that does not hold it whole
    // (a pixel too small): that view is a size given like any other.
    if (awaitingAnswer && ! askingHost && getHostArea() == getLocalBounds())
        sizeGiven (largestShownSize());

    layOutChildren();
}

void RavlexAudioProcessorEditor::parentHierarchyChanged()
{
    layOutChildren();
}

void RavlexAudioProcessorEditor::keepSize (Point<int> size)
{
    // Only a size the user or the host chose, at the page's proportions:
    // never one the editor passes through while it opens, nor one a host
    // keeps against the editor's requests.
    if (! opening && isProportional (size.x, size.y))
    {
        processor.editorWidth = size.x;
        processor.editorHeight = size.y;
    }
}

Point<int> RavlexAudioProcessorEditor::overHostView (Point<int> size) const
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return {};

    // The parent's coordinates are the host's pixels: the editor's times its
    // scale, rounded outwards.
    const auto view = parent->getLocalBounds();
    const auto area = parent->getLocalArea (this, Rectangle<int> (size.x, size.y));
    return { jmax (0, area.getRight() - view.getRight()), jmax (0, area.getBottom() - view.getBottom()) };
}

Point<int> RavlexAudioProcessorEditor::largestShownSize() const
{
    Point<int> size (getWidth(), getHeight());

    // A size the editor has of its own (the corner's, its own request) is
    // what it has. One the host's view gave it covers the view exactly:
    // at a content scale other than 1 the view's pixels divided by the
    // scale, rounded up, which in the view may take a pixel more than it
    // has. The largest that fits is at most a pixel smaller each way (and
    // at least 1 x 1).
    if (getHostArea() != getLocalBounds())
        return size;

    while (size.x > 1 && overHostView (size).x > 0)
        --size.x;

    while (size.y > 1 && overHostView (size).y > 0)
        --size.y;

    return size;
}

Point<int> RavlexAudioProcessorEditor::sizeWanted (Point<int> current) const
{
    if (opening)
        return openingSize;

    return isProportional (current.x, current.y) ? current : proportionalSize (current.x, current.y);
}

int RavlexAudioProcessorEditor::roundingSlack() const
{
    // At a content scale other than 1 the host's pixels are the editor's
    // times the scale, and a size passed between them is rounded outwards
    // each way: one asked for comes back larger by up to a pixel of the
    // host's, which is a pixel of the editor's once rounded (more at scales
    // below 1).
    const auto transform = getTransform();

    if (transform.isOnlyTranslation())
        return 0;

    const double scale = std::sqrt (std::abs ((double) transform.getDeterminant()));
    return scale > 0.0 ? jmax (1, (int) std::ceil (1.0 / scale - 1.0e-6)) : 0;
}

bool RavlexAudioProcessorEditor::sameSize (Point<int> a, Point<int> b) const
{
    const int slack = roundingSlack();
    return std::abs (a.x - b.x) <= slack && std::abs (a.y - b.y) <= slack;
}

bool RavlexAudioProcessorEditor::hostShows (Point<int> size) const
{
    const auto area = getHostArea();
    return area.getPosition().isOrigin() && sameSize ({ area.getWidth(), area.getHeight() }, size)
            && overHostView (size).isOrigin();
}

bool RavlexAudioProcessorEditor::requestTaken() const
{
    return awaitingAnswer && sameSize ({ getWidth(), getHeight() }, askedSize) && hostShows (askedSize);
}

void RavlexAudioProcessorEditor::sizeGiven (Point<int> size)
{
    // A size given while a request is open is the host's answer to it; any
    // other starts a new exchange.
    if (awaitingAnswer)
    {
        if (requestTaken())
        {
            takeAskedSize();
            return;
        }

        awaitingAnswer = false;
    }
    else
    {
        correctionsInARow = 0;
    }

    if (opening)
    {
        // Not on screen yet: the size it opens at is asked for once it is.
        if (! askedOnScreen)
            return;

        // While it opens, a host gives sizes of its own that nobody chose: a
        // size below the smallest in both directions, from a host window
        // being laid out or embedded (Ardour's embedding gives 1 x 1), and
        // the editor's own first size, the smallest, which a host may give
        // back late. Each is answered with the size the editor opens at;
        // but once the host has shown that size from inside the request, such
        // a size only says it is still laying its window out, and the editor
        // waits for the host's own size. Any other is a size the host or the
        // user chose, and the opening is over.
        const bool belowSmallest = size.x < minimumWidth && size.y < minimumHeight;

        if (! belowSmallest && ! sameSize (size, proportionalSize (0, 0)))
            opening = false;
        else if (openingShownAtOnce)
            return;
    }

    if (size == sizeWanted (size))
    {
        takeSize (size);
        return;
    }

    if (correctionsInARow >= maxCorrectionsInARow)
    {
        // The host does not take the sizes asked for: it keeps the one it
        // gives, and the editor the largest size that it shows whole.
        takeSize (size);
        return;
    }

    triggerAsyncUpdate();
}

void RavlexAudioProcessorEditor::handleAsyncUpdate()
{
    const auto size = largestShownSize();
    const auto wanted = sizeWanted (size);

    if (size == wanted)
    {
        checkHostTookRequest();
        return;
    }

    ++correctionsInARow;
    askHostFor (wanted);
}

void RavlexAudioProcessorEditor::askHostFor (Point<int> size)
{
    const ScopedValueSetter<bool> inRequest (requesting, true);
    askedSize = size;
    awaitingAnswer = true;

    {
        // The client wrapper passes the new size on to the host.
        const ScopedValueSetter<bool> asking (askingHost, true);
        setSize (size.x, size.y);
    }

    checkHostTookRequest();
}

void RavlexAudioProcessorEditor::checkHostTookRequest()
{
    // Taken: the host shows the editor at the size asked for (at once, or
    // later when it resizes its view), within the rounding of its scale.
    if (requestTaken())
        takeAskedSize();
}

void RavlexAudioProcessorEditor::takeAskedSize()
{
    awaitingAnswer = false;

    // The host shows the size asked for, within the rounding of its scale.
    takeSize (askedSize);
}

void RavlexAudioProcessorEditor::takeSize (Point<int> size)
{
    // The host's view shows this size whole: the editor takes it exactly
    // (so the host is asked for nothing).
    if (getWidth() != size.x || getHeight() != size.y)
    {
        const ScopedValueSetter<bool> asking (askingHost, true);
        setSize (size.x, size.y);
    }

    settle (size);
}

void RavlexAudioProcessorEditor::settle (Point<int> size)
{
    correctionsInARow = 0;

    if (opening && sameSize (size, openingSize))
    {
        // A host that shows the size it was asked for from inside the
        // request (Ardour tells the view at once) lays its window out only
        // afterwards: the opening is over when the host gives the size itself.
        if (requesting)
        {
            openingShownAtOnce = true;
            return;
        }

        // At the size it opens at, the opening is over; the next editor
        // opens at this size too.
        opening = false;
        keepSize (openingSize);
        return;
    }

    keepSize (size);
}

//==============================================================================
Point<int> RavlexAudioProcessorEditor::proportionalSize (int width, int height)
{
    // A wide, short size keeps its height; every other keeps its width.
    if (height > 0 && (double) width / (double) height > PageDesign::aspectRatio)
        width = roundToInt ((double) height * PageDesign::aspectRatio);

    width = jlimit (minimumWidth, maximumWidth, width);
    return { width, jlimit (minimumHeight, maximumHeight, roundToInt ((double) width / PageDesign::aspectRatio)) };
}

bool RavlexAudioProcessorEditor::isProportional (int width, int height)
{
    if (width < minimumWidth || width > maximumWidth || height < minimumHeight || height > maximumHeight)
        return false;

    const double exact = (double) width / PageDesign::aspectRatio;
    return height == (int) std::floor (exact) || height == (int) std::ceil (exact);
}

void RavlexAudioProcessorEditor::changeListenerCallback (ChangeBroadcaster*) {}

void RavlexAudioProcessorEditor::giveKeysBackAfterDialog (Component& hadThem, Component* dialogWindow)
{
    KeyboardFocus::giveBackAfterDialog (hadThem, dialogWindow);
}
