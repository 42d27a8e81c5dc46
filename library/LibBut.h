#pragma once

#include "library/LibButListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The librarian's push button: a dark rounded face with a light caption. It
// acts on the press (not the release) and tells its listeners, the last added
// first; it also tells them when the mouse enters and leaves it, so that the
// owner can show the button's hint. It has no pressed or hover look.
class LibBut : public juce::Component
{
public:
    LibBut (const juce::String& caption, int id, float fontHeight);
    ~LibBut() override;

    void addListener (LibButListener* listener);
    void removeListener (LibButListener* listener);

    // Tells every listener that the button was clicked, as a press does.
    void notifyClicked();

    int getId() const noexcept                       { return id; }
    const juce::String& getCaption() const noexcept  { return caption; }
    void setCaption (const juce::String& newCaption);
    const juce::String& getHint() const noexcept     { return hint; }
    void setHint (const juce::String& newHint)       { hint = newHint; }
    float getFontHeight() const noexcept             { return fontHeight; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Array<LibButListener*> listeners;
    juce::CriticalSection listenerLock;
    juce::String hint;
    juce::String caption;
    int id;
    float fontHeight;
    juce::Image face, cap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibBut)
};
