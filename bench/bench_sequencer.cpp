// Cost of the sequencer page: a full repaint of the editor showing the page at
// 1148 x 700 (all four tracks with the miniature editor page, the page alone,
// and one track shown large), each beside the 16 ms frame budget on one core
// (JUCE's software renderer paints on the calling thread), with a fill of the
// same frame as the baseline; and a pen stroke across all 16 steps of a track:
// the NRPN bytes it sends and the time it takes on the message thread (the
// mouse events, which send every step, then the routing of the returning
// parameterChanged messages to the track), beside the time those bytes take
// on the MIDI wire. Run under a display (xvfb-run).
#include "BenchSupport.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/SeqPanel.h"
#include "synth/RavlexAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>

namespace
{
    using namespace juce;

    constexpr double repaintBudget = 0.016;
    constexpr double wireBytesPerSecond = 3125.0;   // 31,250 baud, 10 bits a byte

    // One output that counts what it is asked to send.
    struct Counter
    {
        std::atomic<long long> bytes { 0 }, messages { 0 };
    };

    class CountingOutput : public MidiOutputPort
    {
    public:
        explicit CountingOutput (Counter& c) : counter (c) {}

        void startBackgroundThread() override {}
        void stopBackgroundThread() override {}
        void clearAllPendingMessages() override {}

        void sendBlockOfMessages (const MidiBuffer& buffer, double, double) override
        {
            for (const auto meta : buffer)
                count (meta.numBytes);
        }

        void sendMessageNow (const MidiMessage& message) override   { count (message.getRawDataSize()); }

    private:
        void count (int size)
        {
            counter.bytes += size;
            ++counter.messages;
        }

        Counter& counter;
    };

    class CountingBackend : public MidiBackend
    {
    public:
        explicit CountingBackend (Counter& c) : counter (c) {}

        Array<MidiDeviceInfo> getAvailableInputs() override   { return {}; }
        Array<MidiDeviceInfo> getAvailableOutputs() override  { return { MidiDeviceInfo ("Bench Out", "bench-out") }; }
        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return std::make_unique<CountingOutput> (counter); }

    private:
        Counter& counter;
    };

    void paintInto (Component& component, Image& frame)
    {
        Graphics g (frame);
        component.paintEntireComponent (g, true);
    }

    // A mouse event on the track as the desktop would deliver it.
    MouseEvent eventOn (Component& target, Point<int> at, Point<int> downAt, bool dragged)
    {
        const auto now = Time::getCurrentTime();
        return MouseEvent (Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                           ModifierKeys (ModifierKeys::leftButtonModifier),
                           MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                           MouseInputSource::defaultRotation, MouseInputSource::defaultTiltX, MouseInputSource::defaultTiltY,
                           &target, &target, now, downAt.toFloat(), now, 1, dragged);
    }

    // A press on step 0 and a stroke to step 15 at the height of value, in 64 moves.
    void penStroke (SeqClass& track, int value)
    {
        const int sw = track.getStepWidth();
        const int y = (int) ((148.0f - (float) value) * track.getVerticalFactor());
        const Point<int> from (sw / 2, y), to (15 * sw + sw / 2, y);

        track.mouseDown (eventOn (track, from, from, false));

        for (int i = 1; i <= 64; ++i)
            track.mouseDrag (eventOn (track, from + (to - from) * i / 64, from, true));

        track.mouseUp (eventOn (track, to, from, true));
    }
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI gui;

    Counter counter;
    RavlexAudioProcessor processor (std::make_unique<CountingBackend> (counter));
    processor.editorWidth = 1148;
    processor.editorHeight = 700;
    processor.getState().editorShownOnce = true;   // no about panel
    processor.getState().selectOutputPort (1);

    // Steps worth drawing on every track.
    auto& bank = processor.getHostPresetBank();

    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 16; ++s)
            bank.setCurrentByte (120 + 16 * t + s, (s * 37 + t * 11) % 128);

    bank.setCurrentByte (101, 1);   // note names on track 1

    std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& main = dynamic_cast<RavlexAudioProcessorEditor&> (*editor).getMainComp();
    main.setPage (MainComp::sequencerPageCode);
    auto& page = *main.getSequencerPage();

    Image frame (Image::RGB, 1148, 700, true);

    std::printf ("Sequencer page, 1148 x 700, software rendering on one thread\n\n");

    const double fill = bench::secondsPerCall ([&]
    {
        Graphics g (frame);
        g.fillAll (Colours::black);
    });
    bench::printRow ("baseline: fill the frame", fill, repaintBudget);

    const double editorRepaint = bench::secondsPerCall ([&] { paintInto (*editor, frame); });
    bench::printRow ("full repaint: four tracks and the miniature editor page", editorRepaint, repaintBudget);

    const double pageRepaint = bench::secondsPerCall ([&] { paintInto (page, frame); });
    bench::printRow ("full repaint of the sequencer page alone", pageRepaint, repaintBudget);

    // "Edit" of track 3 as the main component follows it: the miniature editor page goes.
    main.sequencerCommand (SeqPanelCommand::singleTrack, 2);
    const double singleRepaint = bench::secondsPerCall ([&] { paintInto (*editor, frame); });
    bench::printRow ("full repaint: track 3 large with three thumbnails", singleRepaint, repaintBudget);
    page.showAllTracks();
    main.sequencerCommand (SeqPanelCommand::allTracks, 0);

    std::printf ("\nfull repaint / fill baseline: %.1f\n\n", editorRepaint / fill);

    // The pen stroke, alternating between two heights so that every step changes.
    page.applyDrawMode (SeqPanel::penItem);
    auto& track = *page.getTrack (0);
    main.handleUpdateNowIfNeeded();

    int value = 80;
    long long strokes = 0;
    counter.bytes = 0;
    counter.messages = 0;

    const double strokeTime = bench::secondsPerCall ([&]
    {
        penStroke (track, value);
        value = value == 80 ? 81 : 80;
        ++strokes;
        main.handleUpdateNowIfNeeded();   // the returning values reach the track
    });

    const double bytesPerStroke = (double) counter.bytes.load() / (double) strokes;
    const double messagesPerStroke = (double) counter.messages.load() / (double) strokes;
    const double wireTime = bytesPerStroke / wireBytesPerSecond;

    bool allSet = true;

    for (int s = 0; s < 16; ++s)
        allSet = allSet && (track.getStep (s) == 80 || track.getStep (s) == 81);

    std::printf ("pen stroke across 16 steps (64 mouse moves): %.0f NRPN bytes in %.0f controller messages"
                 " (%.1f bytes a step), every step set: %s\n",
                 bytesPerStroke, messagesPerStroke, bytesPerStroke / 16.0, allSet ? "yes" : "NO");
    bench::printRow ("pen stroke on the message thread, routing included", strokeTime, wireTime);
    std::printf ("\nmessage-thread time / MIDI wire time of its bytes (%.2f ms): %.4f\n", wireTime * 1e3, strokeTime / wireTime);

    const double trackRepaint = bench::secondsPerCall ([&] { paintInto (track, frame); });
    bench::printRow ("repaint of the whole stroked track", trackRepaint, repaintBudget);

    return 0;
}
