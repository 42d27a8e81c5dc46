/*
 * Implements the librarian's push button. It keeps a list of LibButListeners and reports presses,
 * entering and leaving to them, walking the list from the last entry down. paint scales the face
 * to 100 by 24 and a 5-pixel cap onto the right edge, both centred vertically, then draws the
 * caption over the whole button.
 */
#include "library/LibBut.h"
#include "library/LibraryImages.h"

using namespace juce;

LibBut::LibBut (const String& captionText, int buttonId, float height)
    : caption (captionText), id (buttonId), fontHeight (height)
{
    face = LibraryImages::libButtonImage();
    cap = LibraryImages::libButtonCapImage();
    setSize (60, 40);
}

LibBut::~LibBut() = default;

void LibBut::addListener (LibButListener* listener)
{
    const ScopedLock sl (listenerLock);

    // Null is ignored and each listener is held once, so a repeated add does not double its calls.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void LibBut::removeListener (LibButListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void LibBut::setCaption (const String& newCaption)
{
    caption = newCaption;
    repaint();
}

void LibBut::notifyClicked()
{
    // A listener may hide the window or the page that holds this button.
    SafePointer<LibBut> safeThis (this);

    // The loop stops as soon as a listener has deleted this button, so no later listener is called
    // with a dead pointer.
    for (int i = listeners.size(); --i >= 0 && safeThis != nullptr;)
        if (auto* listener = listeners[i])
            listener->libButClicked (this, id);
}

void LibBut::mouseDown (const MouseEvent&)
{
    notifyClicked();
}

void LibBut::mouseEnter (const MouseEvent&)
{
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->libButEntered (this, id);
}

void LibBut::mouseExit (const MouseEvent&)
{
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->libButExited (this, id);
}

void LibBut::paint (Graphics& g)
{
    // Example: a button 34 high puts the 24-high face at top 5. A button 40 high, the
    // constructor's size, puts it at 8.
    const int top = (getHeight() - 24) / 2;

    g.setOpacity (1.0f);
    g.drawImage (face, 0, top, 100, 24, 0, 0, face.getWidth(), face.getHeight());
    g.drawImage (cap, getWidth() - 5, top, 5, 24, 0, 0, cap.getWidth(), cap.getHeight());

    // An empty caption leaves just the face and cap.
    if (caption.isEmpty())
        return;

    g.setColour (Colour (0xfff7f7f7));
    g.setFont (Font ("Arial", fontHeight, Font::plain));
    g.drawText (caption, getLocalBounds(), Justification::centred, true);
}

void LibBut::resized() {}
