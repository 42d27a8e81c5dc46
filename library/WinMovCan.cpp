/*
 * Draws the librarian window's hide glyph and reports a click on it: mouseDown records the code,
 * and mouseUp tells every listener, the newest first. The other mouse and layout overrides do
 * nothing.
 */
#include "library/WinMovCan.h"
#include "library/LibraryImages.h"

using namespace juce;

WinMovCan::WinMovCan()
{
    // paint cuts the glyph from this shared strip.
    glyphs = LibraryImages::windowButtonsImage();
    setSize (17, 30);
}

WinMovCan::~WinMovCan() = default;

void WinMovCan::addListener (winToolListener* listener)
{
    const ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void WinMovCan::mouseMove (const MouseEvent&) {}
void WinMovCan::mouseEnter (const MouseEvent&) {}
void WinMovCan::mouseExit (const MouseEvent&) {}
void WinMovCan::mouseDrag (const MouseEvent&) {}
void WinMovCan::resized() {}
void WinMovCan::moved() {}

void WinMovCan::mouseDown (const MouseEvent&)
{
    pressedCode = WindowButtonCode::hide;
}

void WinMovCan::mouseUp (const MouseEvent&)
{
    notifyListeners (WindowButtonCode::hide);
}

void WinMovCan::notifyListeners (int code)
{
    SafePointer<WinMovCan> safeThis (this);

    // The loop runs from the end so the newest listener hears first, and it stops if a listener
    // has deleted this button.
    for (int i = listeners.size(); --i >= 0 && safeThis != nullptr;)
        if (auto* listener = listeners[i])
            listener->windowButtonPressed (this, code);
}

void WinMovCan::paint (Graphics& g)
{
    g.setOpacity (1.0f);
    g.drawImage (glyphs, 0, 0, 17, 15, 36, 0, 17, 15);
}
