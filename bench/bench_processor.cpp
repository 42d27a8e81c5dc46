// Cost of the processor on the host's side: construction and destruction,
// processBlock on a 512-sample stereo block at 48 kHz (with and without MIDI
// waiting for the host), setParameter from the audio thread, and reporting a
// whole program replacement to the host (all 184 values, on the message
// thread), each as a share of the block's real-time budget, with allocations
// on the audio thread counted.
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "synth/RavlexAudioProcessor.h"
#include <cstdio>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;
    constexpr double budget = blockSize / sampleRate;   // 10.7 ms

    // Stands in for the host's side of the processor: a cache of every value.
    struct HostCache : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (juce::isPositiveAndBelow (index, HostParam::count))
                values[(size_t) index] = value;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::array<float, HostParam::count> values {};
    };

    // Runs fn on a separate thread standing in for the host's audio thread.
    template <typename Fn>
    void onAudioThread (Fn&& fn)
    {
        std::thread audio (std::forward<Fn> (fn));
        audio.join();
    }
}

int main()
{
    bench::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("Vantorel processor, %d-sample stereo block at %.0f Hz (budget %.2f ms)\n\n",
                 blockSize, sampleRate, budget * 1e3);

    const double construct = bench::secondsPerCall ([]
    {
        RavlexAudioProcessor p (std::make_unique<testing_support::NoMidiBackend>());
    }, 1.0, 5);

    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
    processor.prepareToPlay (sampleRate, blockSize);
    auto& state = processor.getState();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::AudioBuffer<float> copy (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    constexpr int rounds = 20000;
    double baseline = 0, plain = 0, withMidi = 0, automation = 0;
    long long allocations = 0;

    onAudioThread ([&]
    {
        using clock = std::chrono::steady_clock;

        // Baseline: copying the block once, the least any pass-through costs.
        auto t0 = clock::now();
        for (int i = 0; i < rounds; ++i)
            for (int ch = 0; ch < 2; ++ch)
                copy.copyFrom (ch, 0, buffer, ch, 0, blockSize);
        baseline = std::chrono::duration<double> (clock::now() - t0).count() / rounds;

        bench::AllocationCounter::start();

        t0 = clock::now();
        for (int i = 0; i < rounds; ++i)
            processor.processBlock (buffer, midi);
        plain = std::chrono::duration<double> (clock::now() - t0).count() / rounds;

        // 16 notes wait in the host queue before each block (inserted outside the timing).
        double total = 0;
        for (int i = 0; i < rounds / 4; ++i)
        {
            bench::AllocationCounter::counting = false;
            for (int n = 0; n < 16; ++n)
                state.recordNoteOn (1, 40 + n, 0.8f);
            bench::AllocationCounter::counting = true;

            const auto start = clock::now();
            processor.processBlock (buffer, midi);
            total += std::chrono::duration<double> (clock::now() - start).count();
        }
        withMidi = total / (rounds / 4);

        // Host automation: a changed value each call.
        t0 = clock::now();
        for (int i = 0; i < rounds; ++i)
            processor.setParameter (i % 184, (float) ((i / 184) % 2));
        automation = std::chrono::duration<double> (clock::now() - t0).count() / rounds;

        allocations = bench::AllocationCounter::stop();
    });

    processor.getAutomationSender().flush();

    // A whole program replacement reported to the host (message thread): the
    // edit buffer alternates between two programs that differ in all 184 values.
    HostCache host;
    processor.addListener (&host);
    std::array<juce::uint8, ProgramLayout::recordSize> low {}, high {};
    for (int i = 0; i < HostParam::numProgramParams; ++i)
        high[(size_t) i] = (juce::uint8) juce::jmax (1, (int) state.maxValues[(size_t) i]);

    bool flip = false;
    int reportedValues = 0;
    long long reportAllocations = 0;
    processor.getHostPresetBank().setCurrentBytes (low.data(), ProgramLayout::recordSize);
    processor.reportEditBufferToHost();

    const double report = bench::secondsPerCall ([&]
    {
        flip = ! flip;
        processor.getHostPresetBank().setCurrentBytes ((flip ? high : low).data(), ProgramLayout::recordSize);
        bench::AllocationCounter::start();
        reportedValues = processor.reportEditBufferToHost();
        reportAllocations = bench::AllocationCounter::stop();
    }, 0.5, 100);

    processor.removeListener (&host);

    bench::printRow ("construct + destroy a processor (message thread)", construct, budget);
    bench::printRow ("baseline: copy the stereo block", baseline, budget);
    bench::printRow ("processBlock, no MIDI", plain, budget);
    bench::printRow ("processBlock, 16 queued notes", withMidi, budget);
    bench::printRow ("setParameter from the audio thread", automation, budget);
    bench::printRow ("report a whole program to the host (message thread)", report, budget);

    std::printf ("\nprocessBlock / baseline: %.2f (no MIDI), %.2f (16 notes)\n", plain / baseline, withMidi / baseline);
    std::printf ("allocations on the audio thread during %d blocks and %d parameter changes: %lld\n",
                 rounds + rounds / 4, rounds, allocations);
    std::printf ("program report: %d values sent to the host, %.1f x baseline, %lld allocations on the message thread\n",
                 reportedValues, report / baseline, reportAllocations);

    const bool withinBudget = plain < 0.001 * budget && withMidi < 0.001 * budget && automation < 0.001 * budget;
    std::printf ("audio-thread costs under 0.1%% of the budget: %s\n", withinBudget ? "yes" : "NO");
    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
