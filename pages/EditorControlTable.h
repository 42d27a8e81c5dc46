#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Envel;
class QelCont;

// One parameter control of the editor page: parameter (also its position in
// the pages' control arrays), label, position as QelCont::setup takes it (the
// top edge is y - 16), size, range, look (QelContStyle), ParamDisplayType and
// section. Coordinates are design units of the 1148 x 700 page.
struct EditorControlRow
{
    int param;
    const char* name;
    int x, y, w, h;
    int min, max;
    int style;
    int type;
    int section;
};

// A framed, titled group of controls on the editor page.
struct EditorSection
{
    const char* title;
    int x, y, w, h;
};

// The data the editor page and its magnified section view are both built from:
// every control they show, the ten sections and the three envelope graphs.
struct EditorControlTable
{
    static constexpr int numControls = 115;   // positions 0..114 of the control arrays
    static constexpr int numRows = 105;       // controls 0..100 and 105..108
    static constexpr int numSections = 10;
    static constexpr int numEnvelopes = 3;

    static const EditorControlRow rows[numRows];
    static const EditorSection sections[numSections];

    // The magnified view titles section 6, which the page leaves untitled.
    static constexpr const char* magnifiedSequencerTitle = "SEQUENCER";
    static constexpr int sequencerSection = 6;

    // The envelope graphs on the page (226 x 82 at x 340), in sections 0, 1 and
    // 2, and their attack, decay, sustain and release parameters.
    static constexpr int envelopeX = 340, envelopeW = 226, envelopeH = 82;
    static constexpr int envelopeY[numEnvelopes] { 170, 333, 496 };
    static constexpr int envelopeParameters[numEnvelopes][4] { { 28, 29, 30, 31 }, { 36, 37, 38, 39 }, { 65, 66, 67, 68 } };

    static juce::Rectangle<int> envelopeBounds (int envelope)
    {
        return { envelopeX, envelopeY[juce::jlimit (0, numEnvelopes - 1, envelope)], envelopeW, envelopeH };
    }

    // The envelope graph and its stage (0 to 3) that parameter p drives; false
    // for every other parameter.
    static bool findEnvelopeStage (int p, int& envelope, int& stage) noexcept
    {
        for (envelope = 0; envelope < numEnvelopes; ++envelope)
            for (stage = 0; stage < 4; ++stage)
                if (envelopeParameters[envelope][stage] == p)
                    return true;

        return false;
    }

    // Shows value on control and, for an envelope stage, on its graph among
    // envelopes (the page's graphs, in envelope order).
    static void showValue (QelCont& control, const juce::OwnedArray<Envel>& envelopes, int value);

    // The row of parameter p, or null for the controls that are never shown.
    static const EditorControlRow* findRow (int p);

    // Sets up controls (numControls of them, position = parameter) from the
    // rows: each gets its row, is made visible and learns its section. The
    // others only learn their parameter and stay hidden, without size or section.
    static void setupControls (const juce::OwnedArray<QelCont>& controls);
};
