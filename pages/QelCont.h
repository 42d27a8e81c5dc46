#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// Looks of a QelCont, and how each reacts to a left press.
namespace QelContStyle
{
    constexpr int none          = -1;
    constexpr int valueList     = 0;     // a press in the top 18 rows arms the value menu
    constexpr int smallSwitch   = 1;     // LED at the left, name beside it; toggles in the first 25 pixels
    constexpr int knob          = 3;     // filmstrip knob; a press starts a drag
    constexpr int centredSwitch = 101;   // LED centred, name below; toggles in the 20-unit band round the centre
}

// Told when the user presses the right mouse button on a QelCont.
class QelContListener
{
public:
    virtual ~QelContListener() = default;

    // code 100: a right press on the control of paramIndex, in section (-1 none).
    virtual void qelContEvent (int code, int paramIndex, int section) = 0;
};

// A parameter control: one program parameter shown as a value list, an LED
// switch or a knob. It never changes its own value: every user edit goes to
// RavlexAudioProcessor::setProgramParameter, and the control shows the new
// value only when its page is told it (setDisplayedValue), when the edit comes
// back as parameterChanged. A change made on the synthesizer arrives the same
// way. While its page is hidden the control only marks itself dirty and
// repaints once when it is shown again.
//
// Design bounds are in units of the 1148-wide editor page; the component's
// bounds are the design bounds times the scale. Message thread only.
class QelCont : public juce::Component
{
public:
    explicit QelCont (RavlexAudioProcessor& processor);
    ~QelCont() override;

    // Binds the control to a parameter: design bounds (x, y - 16, w, h), range
    // min..max, the look (QelContStyle) and the ParamDisplayType of its texts.
    void setup (int paramIndex, const juce::String& name, int x, int y, int w, int h,
                int min, int max, int style, int displayType);

    // Fills the background with the page's panel colour (and makes the control opaque).
    void setOpaqueBackground();

    void setScale (float s);

    // New design position (x, y - 16), size unchanged.
    void setPosition (int x, int y);

    // Shows value (clamped into the range) with text; a value equal to the
    // one shown is ignored, text and all.
    void setDisplayedValue (int value, const juce::String& text);

    // Shows value with its own text; the text is looked up only when the value
    // (clamped) differs from the one shown.
    void showValue (int value);

    // The next setDisplayedValue takes effect even with the same value.
    void invalidateValue();

    // Whether the page shows the control; a control marked dirty repaints now.
    void setShowing (bool showing);

    // A user edit: v clamped into the range, sent unless it is the value shown.
    void setValueFromUser (int v);

    // A switch's click: 1 when it shows 0, else 0.
    void toggle();

    // Opens the value menu attached to the control (asynchronously, through the
    // state's MenuRunner); a chosen value is sent with the gesture ended.
    void showValueMenu();

    // The value menu: an item (id value + 1) for every value 0..max except
    // those whose text is "*/*".
    juce::PopupMenu makeValueMenu() const;

    void addListener (QelContListener* listener);

    // The filmstrip frame (0 to 54) for value within min..max.
    static int knobFrameFor (int value, int min, int max);

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    //==============================================================================
    // Read by the pages and the main component.
    int displayType = 0;
    int displayedValue = -1;   // the value shown: -1 before setup and after invalidateValue
    int paramIndex = -1;
    int section = -1;          // the editor page's section, -1 for none

    int getMinimum() const noexcept                 { return minimum; }
    int getMaximum() const noexcept                 { return maximum; }
    int getStyle() const noexcept                   { return style; }
    int getKnobFrame() const noexcept               { return knobFrame; }
    float getScale() const noexcept                 { return scale; }
    bool isShowingFlagSet() const noexcept          { return showing; }
    bool isDirty() const noexcept                   { return dirty; }
    bool isDragging() const noexcept                { return dragging; }
    bool isMenuArmed() const noexcept               { return menuArmed; }
    const juce::String& getLabel() const noexcept   { return label; }
    const juce::String& getValueText() const noexcept { return valueText; }
    juce::Rectangle<float> getDesignBounds() const noexcept { return { designX, designY, designW, designH }; }

    // The design position of the top-left corner (the magnified view moves its controls).
    void setDesignTopLeft (float x, float top) noexcept { designX = x; designY = top; }

private:
    void applyScaledBounds();
    void paintBackground (juce::Graphics& g, float s);
    void paintLabel (juce::Graphics& g, float s);
    void paintSwitch (juce::Graphics& g, float s, bool centred);
    void paintKnobFrame (juce::Graphics& g, float s, bool onPixelGrid);
    void paintValueText (juce::Graphics& g, float s);
    const juce::Image& getStaticLayer();

    RavlexAudioProcessor* processor;

    juce::Array<QelContListener*> listeners;
    juce::CriticalSection listenerLock;

    int minimum = 0, maximum = 0;
    bool fillBackground = false;
    juce::Colour backgroundColour;
    juce::String label;
    float designX = 0.0f, designY = 0.0f, designW = 0.0f, designH = 0.0f;
    bool showing = true, dirty = false;

    juce::Image knobStrip, listField, listArrow, listLabel, switchStrip;

    // What a knob or a list draws the same at every value (background, list
    // field, label), kept per size; and the knob frames at the drawn size.
    juce::Image staticLayer, knobFrames;

    // The value text laid out once per text and scale (as Graphics::drawText
    // lays it out), so a repaint only draws its glyphs.
    juce::GlyphArrangement valueLayout;
    bool valueLayoutOutdated = true;
    juce::Rectangle<int> knobContent;
    float staticLayerScale = 0.0f;

    int dragStartValue = 0;
    int width = 0, height = 0;
    int style = QelContStyle::none;
    juce::String valueText;
    bool dragging = false, menuArmed = false;
    int knobFrame = 0;
    int pressY = 0, pressX = 0;
    int knobRange = 0;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelCont)
};
