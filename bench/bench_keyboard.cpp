// The on-screen piano's share of a played note: from a mouse press on a key
// (the event as the window's peer delivers it) to the note-on leaving through
// the MIDI seam (the output port's send call), on the message thread, beside
// the 0.96 ms the three bytes of a note-on take on a MIDI 1.0 wire (31,250
// baud, 10 bits a byte). The baseline, in the same process, is the note-on
// sent straight through the link state. Run under a display (xvfb-run).
#include "BenchSupport.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <vector>

namespace
{
    using namespace juce;
    using Clock = std::chrono::steady_clock;

    constexpr double wireSeconds = 3.0 / (31250.0 / 10.0);   // 0.96 ms

    // One output that notes when a note-on reaches it, and nothing else.
    struct SeamPorts : MidiBackend
    {
        struct Out : MidiOutputPort
        {
            explicit Out (SeamPorts& p) : ports (p) {}
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}

            void sendBlockOfMessages (const MidiBuffer& buffer, double, double) override
            {
                for (const auto meta : buffer)
                    if (meta.getMessage().isNoteOn())
                        ports.lastNoteOn = Clock::now();
            }

            void sendMessageNow (const MidiMessage&) override {}
            SeamPorts& ports;
        };

        Array<MidiDeviceInfo> getAvailableInputs() override  { return {}; }
        Array<MidiDeviceInfo> getAvailableOutputs() override { return { MidiDeviceInfo ("Synth Out", "out") }; }
        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return std::make_unique<Out> (*this); }

        Clock::time_point lastNoteOn;
    };

    // A mouse event at a point of the window, as the peer hands it on.
    void sendMouse (ComponentPeer& peer, Point<float> position, ModifierKeys buttons)
    {
        static int64 time = 0;
        time = jmax (time + 1, Time::currentTimeMillis());
        ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
        peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, buttons,
                               MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, time);
    }

    // Xvfb without a window manager lacks some window-property atoms; JUCE
    // installs its own X error handler only in applications, so errors are
    // ignored here as a host's handler would.
    void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    double mean (const std::vector<double>& values)
    {
        double sum = 0.0;
        for (auto v : values)
            sum += v;
        return sum / (double) values.size();
    }
}

int main()
{
    bench::TemporaryHome home;
    ignoreXErrors();
    ScopedJuceInitialiser_GUI gui;

    auto backend = std::make_unique<SeamPorts>();
    auto* ports = backend.get();
    RavlexAudioProcessor processor (std::move (backend));
    processor.getState().selectOutputPort (1);
    processor.getState().editorShownOnce = true;   // no about panel over the keys
    processor.editorWidth = 1148;
    processor.editorHeight = 700;

    std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    auto& main = dynamic_cast<RavlexAudioProcessorEditor&> (*editor).getMainComp();
    auto& drawer = *main.getKeyboardDrawer();
    drawer.setTopLeftPosition (0, (int) (KeyBrd::openTop * drawer.getScale()));

    auto* peer = editor->getPeer();

    if (peer == nullptr)
    {
        std::fprintf (stderr, "no window: run under a display (xvfb-run)\n");
        return 1;
    }

    auto& key = drawer.piano->getKey (24);   // C, two octaves up: note 72
    const auto at = peer->getComponent().getLocalPoint (&key, Point<float> (12.0f, 130.0f));

    std::printf ("Keyboard drawer: mouse press on a key to its note-on at the MIDI seam (message thread)\n\n");

    constexpr int rounds = 2000;
    std::vector<double> pressToSeam, overlayOnly, direct;
    auto& state = processor.getState();
    auto& overlay = drawer.piano->getOverlay();
    const auto inOverlay = overlay.getLocalPoint (&key, Point<float> (12.0f, 130.0f));

    const auto elapsedSince = [&] (Clock::time_point start)
    {
        return std::chrono::duration<double> (ports->lastNoteOn - start).count();
    };

    // The whole road: the peer's event, JUCE's hit test and mouse dispatch,
    // the overlay, the key, the link state and the port.
    sendMouse (*peer, at, {});

    for (int i = 0; i < rounds; ++i)
    {
        const auto start = Clock::now();
        sendMouse (*peer, at, ModifierKeys::leftButtonModifier);
        pressToSeam.push_back (elapsedSince (start));
        sendMouse (*peer, at, {});
    }

    // The drawer's own share: the overlay's press handler called directly.
    for (int i = 0; i < rounds; ++i)
    {
        const auto now = Time::getCurrentTime();
        const MouseEvent press (Desktop::getInstance().getMainMouseSource(), inOverlay, ModifierKeys::leftButtonModifier,
                                MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                MouseInputSource::defaultRotation, MouseInputSource::defaultTiltX, MouseInputSource::defaultTiltY,
                                &overlay, &overlay, now, inOverlay, now, 1, false);
        const auto start = Clock::now();
        overlay.mouseDown (press);
        overlayOnly.push_back (elapsedSince (start));
        overlay.mouseUp (press.withNewPosition (inOverlay));
    }

    // Baseline: the note-on straight through the link state.
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = Clock::now();
        state.sendNoteOn (1, 72, 100);
        direct.push_back (elapsedSince (start));
        state.sendNoteOff (1, 72);
    }

    const auto row = [] (const char* what, double seconds)
    {
        std::printf ("%-62s %9.1f us   %6.2f %% of the 0.96 ms wire time\n", what, seconds * 1e6, 100.0 * seconds / wireSeconds);
    };

    std::printf ("%d presses each, medians (mean of the whole road: %.1f us)\n\n", rounds, mean (pressToSeam) * 1e6);
    row ("baseline: note-on straight through the link state", median (direct));
    row ("overlay press handler -> note-on at the seam", median (overlayOnly));
    row ("mouse press at the window's peer -> note-on at the seam", median (pressToSeam));
    std::printf ("\nwhole road / baseline: %.0f; a 3-byte note-on takes %.2f ms on the wire\n",
                 median (pressToSeam) / median (direct), wireSeconds * 1e3);

    editor.reset();
    return 0;
}
