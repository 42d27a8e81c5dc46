#include "pages/KeyboardTestSupport.h"
#include <dlfcn.h>
#include <set>

using namespace keyboard_test;
using namespace testing_support;

// The computer-keyboard strip, driven with key presses and a scripted key
// state (which keys are down), and once with real key events under X.
namespace
{
    struct Strip
    {
        explicit Strip (int digitMode = KeyPlayClass::digitsPostCommands)
            : strip (*link.link, digitMode)
        {
            strip.setKeyDownQuery ([this] (int code) { return down.count (code) > 0; });
        }

        // A key goes down (or repeats while held): JUCE reports the key
        // state, then the press. Returns whether the press was consumed.
        bool press (int keyCode)
        {
            down.insert (upper (keyCode));
            strip.keyStateChanged (true);
            return strip.keyPressed (juce::KeyPress (keyCode));
        }

        // The key comes up: JUCE reports the key state once.
        void release (int keyCode)
        {
            down.erase (upper (keyCode));
            strip.keyStateChanged (false);
        }

        void tap (int keyCode)     { press (keyCode); release (keyCode); }

        static int upper (int code) { return (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code; }

        Messages sent()            { return link.takeSent(); }

        std::vector<int> commands()
        {
            std::vector<int> codes;

            for (const auto& p : link.link.takePosted())
                if (p.code == MidiStateCode::keyCommand)
                    codes.push_back (p.c);

            return codes;
        }

        LinkOnDevices link;
        KeyPlayClass strip;
        std::set<int> down;
    };

    const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

//==============================================================================
TEST (KeyPlayClass, LetterKeysPlayAChromaticOctaveFromTheBaseNote)
{
    Strip s;

    for (int i = 0; i < 12; ++i)
    {
        const int key = KeyPlayClass::noteKeys[(size_t) i];
        const int lower = key - 'A' + 'a';

        EXPECT_TRUE (s.press (i % 2 == 0 ? lower : key)) << (char) key;
        EXPECT_EQ (s.sent(), Messages ({ noteOn (36 + i, 100) })) << (char) key;
        EXPECT_EQ (s.strip.getDisplayText(), juce::String ("Play Chn: 1 Key: ") + names[i] + "3 Vel: 100");

        s.release (key);
        EXPECT_EQ (s.sent(), Messages ({ noteOff (36 + i) })) << (char) key;
    }

    // On another channel the text names it as the channel menu does.
    s.link.link->setMidiChannel (5);
    s.tap ('m');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (47, 100, 5), noteOff (47, 5) }));
    EXPECT_EQ (s.strip.getDisplayText(), "Play Chn: 5 Key: B3 Vel: 100");

    EXPECT_EQ (KeyPlayClass::noteName (60), "C5");
    EXPECT_EQ (KeyPlayClass::noteName (0), "C0");
    EXPECT_EQ (KeyPlayClass::noteName (127), "G10");
}

TEST (KeyPlayClass, HeldKeyRepeatsWithOneNoteOnAndOthersKeepSounding)
{
    Strip s;

    for (int repeat = 0; repeat < 5; ++repeat)
        EXPECT_TRUE (s.press ('z'));

    EXPECT_EQ (s.sent(), Messages ({ noteOn (36, 100) }));

    // Holding V and pressing another letter keeps V sounding until V itself comes up.
    s.press ('v');
    s.press ('b');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (41, 100), noteOn (43, 100) }));
    s.release ('b');
    EXPECT_EQ (s.sent(), Messages ({ noteOff (43) }));
    s.release ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOff (41) }));
    s.release ('z');
    EXPECT_EQ (s.sent(), Messages ({ noteOff (36) }));

    // A key event that releases nothing reports so.
    EXPECT_FALSE (s.strip.keyStateChanged (false));
}

TEST (KeyPlayClass, OctaveKeysStepByTwelveBetweenMinusTwoAndEight)
{
    Strip s;

    const std::vector<std::pair<int, const char*>> steps =
    {
        { 'o', "Octave 0" }, { 'o', "Octave -1" }, { 'o', "Octave -2" }, { 'o', "Octave -2" },
        { 'p', "Octave -1" },
    };

    for (const auto& [key, text] : steps)
    {
        EXPECT_TRUE (s.press (key));
        s.release (key);
        EXPECT_EQ (s.strip.getDisplayText(), text);
    }

    EXPECT_EQ (s.strip.baseNote, 12);

    // Seven presses of P from the start reach 120, shown as octave 8.
    s.strip.baseNote = 36;

    for (int i = 0; i < 7; ++i)
        s.tap ('p');

    EXPECT_EQ (s.strip.baseNote, 120);
    EXPECT_EQ (s.strip.getDisplayText(), "Octave 8");

    s.tap ('z');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (120, 100), noteOff (120) }));
    EXPECT_TRUE (s.press ('m'));   // 131: consumed, plays nothing
    s.release ('m');
    EXPECT_TRUE (s.sent().empty());

    s.tap ('p');
    EXPECT_EQ (s.strip.baseNote, 120);
    EXPECT_EQ (s.strip.getDisplayText(), "Octave 8");
    EXPECT_TRUE (s.sent().empty());   // octave keys send nothing
}

TEST (KeyPlayClass, VelocityKeyUStopsAtFiveBecauseVelocityZeroIsANoteOff)
{
    Strip s;

    for (int i = 0; i < 20; ++i)
        s.tap ('u');

    EXPECT_EQ (s.strip.velocity, 5);
    EXPECT_EQ (s.strip.getDisplayText(), "Note Velocity: 5");

    s.tap ('z');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (36, 5), noteOff (36) }));

    // I: up by five while below 122, so at most 125; the text shows every time.
    for (int i = 0; i < 30; ++i)
        s.tap ('i');

    EXPECT_EQ (s.strip.velocity, 125);
    EXPECT_EQ (s.strip.getDisplayText(), "Note Velocity: 125");

    s.strip.velocity = 8;
    s.tap ('u');
    EXPECT_EQ (s.strip.velocity, 5);
}

TEST (KeyPlayClass, SpaceSendsEveryNoteOffAndTheTextClearsAfter750Milliseconds)
{
    Strip s;
    s.press ('x');
    s.sent();

    EXPECT_TRUE (s.press (' '));
    s.release (' ');
    const auto sent = s.sent();
    ASSERT_EQ (sent.size(), 128u);

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (sent[(size_t) note], noteOff (note));

    for (auto entry : s.strip.noteTable)
        EXPECT_EQ (entry, 0);

    EXPECT_EQ (s.strip.getDisplayText(), "All Notes OFF");
    EXPECT_EQ (s.strip.getTimerInterval(), KeyPlayClass::displayMs);

    // The held X comes up later: nothing more to stop.
    s.release ('x');
    EXPECT_TRUE (s.sent().empty());

    // Even with nothing sounding, all 128 go out.
    s.tap (' ');
    EXPECT_EQ (s.sent().size(), 128u);

    const auto shown = juce::Time::getMillisecondCounter();
    s.strip.showText ("All Notes OFF");
    ASSERT_TRUE (pumpUntil ([&] { return s.strip.getDisplayText().isEmpty(); }, 10000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - shown, 700u);
    EXPECT_FALSE (s.strip.isTimerRunning());
}

TEST (KeyPlayClass, CommandKeysDigitsArrowsAndUnknownKeysByDigitMode)
{
    struct Case { int key; bool consumed; std::vector<int> posted; };

    const auto casesFor = [] (int mode) -> std::vector<Case>
    {
        const bool digitsPost = mode == 100, digitsSwallowed = mode == 101 || mode == 102;

        return
        {
            { juce::KeyPress::F7Key, true, { 624 } },
            { juce::KeyPress::F8Key, true, { 625 } },
            { juce::KeyPress::F9Key, true, { 623 } },
            { '3', digitsPost || digitsSwallowed, digitsPost ? std::vector<int> { 729 } : std::vector<int> {} },
            { '0', digitsPost || digitsSwallowed, digitsPost ? std::vector<int> { 726 } : std::vector<int> {} },
            { '9', digitsPost || digitsSwallowed, digitsPost ? std::vector<int> { 735 } : std::vector<int> {} },
            { juce::KeyPress::leftKey, true, {} },
            { juce::KeyPress::upKey, true, {} },
            { juce::KeyPress::rightKey, true, {} },
            { juce::KeyPress::downKey, true, {} },
            { juce::KeyPress::F1Key, false, {} },
            { juce::KeyPress::returnKey, false, {} },
            { 'q', false, {} },
            { 'A', false, {} },
            { '[', false, {} },
        };
    };

    for (int mode : { 100, 101, 102, 0 })
    {
        Strip s (mode);

        for (const auto& c : casesFor (mode))
        {
            EXPECT_EQ (s.press (c.key), c.consumed) << mode << ": " << c.key;
            s.release (c.key);
            EXPECT_EQ (s.commands(), c.posted) << mode << ": " << c.key;
            EXPECT_TRUE (s.sent().empty()) << mode << ": " << c.key;
        }
    }
}

//==============================================================================
TEST (KeyPlayClass, ReleasingAKeyHeldAcrossAnOctaveChangeStopsTheNoteItStarted)
{
    Strip s;

    s.press ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (41, 100) }));

    s.press ('p');
    s.release ('p');
    s.press ('v');   // V still held and repeating: nothing new
    EXPECT_TRUE (s.sent().empty());

    s.release ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOff (41) }));
    EXPECT_EQ (s.strip.noteTable[41], 0);
    EXPECT_EQ (s.strip.getHeldNote (5), -1);

    // The new octave plays as usual afterwards.
    s.tap ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (53, 100), noteOff (53) }));
}

// The channel halves of the two mends above: a key held while the channel
// changes stops its note on the channel the note started on, whether the key
// comes up or the space bar stops everything.
TEST (KeyPlayClass, ReleasingAKeyHeldAcrossAChannelChangeStopsTheNoteOnItsOwnChannel)
{
    Strip s;

    s.press ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (41, 100) }));

    s.link.link->setMidiChannel (5);
    s.release ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOff (41, 1) }));

    // The new channel plays as usual afterwards.
    s.tap ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (41, 100, 5), noteOff (41, 5) }));
}

TEST (KeyPlayClass, SpaceAfterAChannelChangeAlsoStopsHeldNotesOnTheirOwnChannel)
{
    Strip s;

    s.press ('x');
    s.press ('v');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (38, 100), noteOn (41, 100) }));

    s.link.link->setMidiChannel (5);
    s.tap (' ');
    const auto sent = s.sent();

    // Every note off on the channel now chosen, then the two held notes on channel 1.
    ASSERT_EQ (sent.size(), 130u);

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (sent[(size_t) note], noteOff (note, 5)) << note;

    EXPECT_EQ (Messages (sent.begin() + 128, sent.end()), Messages ({ noteOff (38, 1), noteOff (41, 1) }));

    // The keys come up later: nothing more to stop.
    s.release ('x');
    s.release ('v');
    EXPECT_TRUE (s.sent().empty());
}

TEST (KeyPlayClass, ReleaseTestSkipsNotesAbove127)
{
    Strip s;
    s.strip.baseNote = 120;

    // H, N, J and M would be notes 128 to 131: nothing plays, nothing is held.
    for (int key : { 'h', 'n', 'j', 'm' })
        EXPECT_TRUE (s.press (key));

    EXPECT_TRUE (s.sent().empty());

    for (int offset = 8; offset < 12; ++offset)
        EXPECT_EQ (s.strip.getHeldNote (offset), -1);

    for (int key : { 'h', 'n', 'j', 'm' })
    {
        s.release (key);
        EXPECT_FALSE (s.strip.keyStateChanged (false));
    }

    EXPECT_TRUE (s.sent().empty());

    // G (127) still plays and stops.
    s.tap ('b');
    EXPECT_EQ (s.sent(), Messages ({ noteOn (127, 100), noteOff (127) }));
}

//==============================================================================
namespace
{
    struct RecordingListener : KeyPlayListener
    {
        RecordingListener (std::vector<juce::String>& l, const char* n) : log (l), name (n) {}

        void keyPlayEvent() override                    { log.push_back (juce::String (name) + " event"); }
        void keyPlayMouseDown (int x, int y) override   { add ("down", x, y); }
        void keyPlayMouseUp (int x, int y) override     { add ("up", x, y); }
        void keyPlayMouseDrag (int x, int y) override   { add ("drag", x, y); }

        void add (const char* what, int x, int y)
        {
            log.push_back (juce::String (name) + " " + what + " " + juce::String (x) + "," + juce::String (y));
        }

        std::vector<juce::String>& log;
        const char* name;
    };
}

TEST (KeyPlayClass, MouseGoesToEveryListenerLastAddedFirstInTheParentsCoordinates)
{
    LinkOnDevices link;
    DesktopHost host (700, 100);
    KeyPlayClass strip (*link.link, KeyPlayClass::digitsSwallowed);
    host.addAndMakeVisible (strip);
    strip.setBounds (400, 4, 200, 12);

    std::vector<juce::String> log;
    RecordingListener first (log, "first"), second (log, "second");
    strip.addListener (&first);
    strip.addListener (&second);
    strip.addListener (&first);   // once only

    mouse::drag (strip, { 10, 5 }, { 30, 8 }, 1);

    const std::vector<juce::String> expected =
    {
        "second down 410,9", "first down 410,9",
        "second drag 430,12", "first drag 430,12",
        "second up 430,12", "first up 430,12",
    };
    EXPECT_EQ (log, expected);
    EXPECT_TRUE (strip.hasKeyboardFocus (false));   // a click gives it the keys
}

//==============================================================================
namespace
{
    // The X server's keyboard focus window, for the failure message (0 when unknown).
    unsigned long xFocusWindow()
    {
        using Open = void* (*) (const char*);
        using Close = int (*) (void*);
        using GetFocus = int (*) (void*, unsigned long*, int*);

        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        auto open = x11 != nullptr ? reinterpret_cast<Open> (dlsym (x11, "XOpenDisplay")) : nullptr;
        auto close = x11 != nullptr ? reinterpret_cast<Close> (dlsym (x11, "XCloseDisplay")) : nullptr;
        auto getFocus = x11 != nullptr ? reinterpret_cast<GetFocus> (dlsym (x11, "XGetInputFocus")) : nullptr;
        unsigned long window = 0;
        int revert = 0;

        if (open != nullptr && close != nullptr && getFocus != nullptr)
        {
            if (auto* display = open (nullptr))
            {
                getFocus (display, &window, &revert);
                close (display);
            }
        }

        return window;
    }
}

// Real key events from the X server (xdotool, XTEST) to the editor's window:
// a click on the drawer's text strip gives it the keys, then Z held and let go
// plays and stops note 36 on the synthesizer. (RealXInput tests run alone: the
// pointer and the keyboard focus are the whole display's.)
TEST (RealXInput, ComputerKeysPlayTheSynthesizerThroughTheFocusedStrip)
{
    const juce::File xdotool ("/usr/bin/xdotool");
    ASSERT_TRUE (xdotool.existsAsFile()) << "xdotool is missing: run scripts/packages.sh";

    PluginWithSynth plugin;

    // Away from the other test windows, which sit at the screen's top left.
    plugin.window->editor().setTopLeftPosition (740, 360);
    pumpMessages (50);

    auto& strip = *plugin.drawer().computerKeys;
    const auto target = strip.getScreenBounds().getCentre();

    const auto run = [&] (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command { xdotool.getFullPathName() };
        command.addArray (args);

        if (! process.start (command))
            return false;

        // Keep the message loop going: the window must take the events.
        pumpUntil ([&] { return ! process.isRunning(); }, 20000);
        return process.getExitCode() == 0;
    };

    const auto sentCount = [&] { return plugin.backend.sentMessages (synthOutId).size(); };
    bool played = false;
    juce::String attempts;   // what each failed attempt lacked

    for (int attempt = 0; attempt < 3 && ! played; ++attempt)
    {
        plugin.takeSent();
        ASSERT_TRUE (run ({ "mousemove", juce::String (target.x), juce::String (target.y), "click", "1" }));

        if (! pumpUntil ([&] { return strip.hasKeyboardFocus (false); }, 3000))
        {
            attempts << "no focus (focused: "
                     << (juce::Component::getCurrentlyFocusedComponent() != nullptr ? "another component" : "none")
                     << ", X focus " << juce::String::toHexString ((juce::int64) xFocusWindow()) << ", window "
                     << juce::String::toHexString ((juce::pointer_sized_int) strip.getPeer()->getNativeHandle()) << "); ";
            continue;
        }

        // A note-off a slow earlier attempt let through late belongs to that attempt.
        pumpMessages (50);
        plugin.takeSent();

        ASSERT_TRUE (run ({ "keydown", "z" }));
        const bool struck = pumpUntil ([&] { return sentCount() >= 1; }, 3000);
        const auto shown = strip.getDisplayText();

        ASSERT_TRUE (run ({ "keyup", "z" }));

        if (! struck || ! pumpUntil ([&] { return sentCount() >= 2; }, 3000))
        {
            attempts << (struck ? "no note-off" : "no note-on") << " (X focus "
                     << juce::String::toHexString ((juce::int64) xFocusWindow()) << "); ";
            continue;
        }

        EXPECT_EQ (plugin.takeSent(), Messages ({ noteOn (36, 100), noteOff (36) }));
        EXPECT_EQ (shown, "Play Chn: 1 Key: C3 Vel: 100");
        played = true;
    }

    EXPECT_TRUE (played) << "the strip never received the real key events: " << attempts;
    parkSystemPointer();
}
