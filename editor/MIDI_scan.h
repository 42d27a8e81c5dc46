#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class MidiCntrState;

// The connection check: it finds the synthesizer on the MIDI ports by itself.
//
// It first gives the ports that are open a chance to answer. When they don't,
// it opens every input and output pair of the device lists in turn (inputs
// outside, outputs inside), asks for the global dump and waits for the answer
// or answerTimeoutMs before it moves on. It stops at the first pair that
// answers and leaves that pair open, chosen and saved in the port settings;
// the global dump that answered records the same pair in the settings (the
// link state reads the scan indices, which name the pair being asked). When no
// pair answers it reopens the ports that were open before and shows
// "NOT CONNECTED!". Once found, it checks the synthesizer's global values and
// shows "WARNING!" with what to set by hand, or closes itself when all is well.
//
// Everything runs on the message thread, one small step per timer tick, never
// waiting: the answer arrives on the MIDI input thread and is seen here through
// MidiCntrState::synthOnline. Before a pair gives up its turn, its input is
// closed (which waits for a delivery in progress) and only then is the next
// pair named: an answer that arrived in a pair's time is counted and recorded
// as that pair's, never as the next one's. (A device that answers later than
// the timeout cannot be told from one that answers the next request.)
//
// While searching the overlay has no size and shows nothing; its boxes take
// the box rectangle as bounds, centred in the editor's width (drawn smaller in
// an editor too narrow for them, see PixelFit). A click on a box stops it and
// sends a change message, on which the main component closes and deletes it.
class MIDI_scan : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public juce::Timer
{
public:
    // How long a pair has to answer the global dump request.
    static constexpr int answerTimeoutMs = 300;

    // Timer period while searching, and after the search has ended.
    static constexpr int searchTickMs = 10;
    static constexpr int idleTickMs = 100;

    static constexpr int boxWidth = 560;
    static constexpr int boxTop = 60;
    static constexpr int notConnectedBoxHeight = 100;
    static constexpr int boxMargin = 10;   // kept free on each side of a box

    // The help page behind "Host settings".
    static const char* const hostSettingsHelpUrl;

    // Opens a page the link leads to: the system's browser unless another
    // opener is set (tests).
    using UrlOpener = std::function<void (const juce::URL&)>;
    void setUrlOpener (UrlOpener opener);

    explicit MIDI_scan (MidiCntrState* state);
    ~MIDI_scan() override;

    bool isSearching() const noexcept                { return phase == checkingOpenPorts || phase == probingPairs; }
    bool isNotConnected() const noexcept             { return notConnected; }
    bool isProbing() const noexcept                  { return probing; }
    const juce::StringArray& getHints() const noexcept { return hints; }
    juce::Rectangle<int> getBox() const noexcept     { return { boxX, boxY, boxW, boxH }; }
    juce::HyperlinkButton& getHostSettingsLink() const noexcept { return *hostSettingsLink; }

    // Pairs asked so far (the open ports' own check not counted).
    int getNumPairsProbed() const noexcept           { return pairsProbed; }

    // The hints for the synthesizer's current global values.
    static juce::StringArray hintsForGlobals (const MidiCntrState& state);

    // Centres a shown box in the parent's width again (after the editor was resized).
    void layoutBox();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

private:
    enum Phase { checkingOpenPorts, probingPairs, finished };

    void abandon();
    double now() const;
    bool answered() const;
    void openNextAnsweringCandidate();
    bool openPair (int input, int output);
    void giveUpCurrentPair();
    void foundSynth();
    void endNotConnected();
    void restorePreviousPorts();
    void followOpenPorts();
    void saveOpenPortNames();
    void showBox (int height);
    void paintBox (juce::Graphics& g);

    MidiCntrState* state;
    bool notConnected = false;
    bool probing = false;
    juce::StringArray hints;
    int inputCount = 0, outputCount = 0;
    int inputPosition = 0, outputPosition = 0;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    // The link hands its page to the opener.
    class HelpLink : public juce::HyperlinkButton
    {
    public:
        HelpLink (const juce::String& linkText, const juce::URL& page) : juce::HyperlinkButton (linkText, page) {}

        UrlOpener opener;

    protected:
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override   { clicked(); }
    };

    std::unique_ptr<HelpLink> hostSettingsLink;

    Phase phase = probingPairs;
    bool hadParent = false;
    double deadline = 0.0;
    int pairsProbed = 0;
    int skippedInput = -1, skippedOutput = -1;   // the open pair, already asked
    juce::String previousInputName, previousOutputName;
    juce::String previousInputSetting, previousOutputSetting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_scan)
};
