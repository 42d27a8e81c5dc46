#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's default look: JUCE's own (LookAndFeel_V4), except that a font
// family the system lacks is drawn with its metric-compatible stand-in. The
// editor names "Arial" everywhere; where no Arial is installed (Linux), JUCE
// would otherwise draw every style of it with one plain fallback face.
//
// While an instance exists it is JUCE's default look and feel; share it with
// juce::SharedResourcePointer<EditorLookAndFeel> so that it lives exactly as
// long as the editors that need it.
class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EditorLookAndFeel();
    ~EditorLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // The installed family that draws `family`: the family itself when it is
    // installed, else the first installed stand-in, else an empty string.
    static juce::String resolveFamily (const juce::String& family);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorLookAndFeel)
};
