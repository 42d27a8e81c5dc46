// Cost of the processor on the host's side, for the VST3 module and for the
// VST2 module (a processor created as each client wrapper creates it):
// construction and destruction, processBlock on a 512-sample stereo block at
// 48 kHz (with and without 16 events waiting for the host: notes the
// synthesizer played in the VST3 module, the editor's wheel moves and program
// selections in the VST2 module), setParameter from the audio thread, and
// reporting a whole program replacement to the host (on the message thread),
// each as a share of the block's real-time budget, with allocations on the
// audio thread counted.
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/HostRouting.h"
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

    std::unique_ptr<RavlexAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType wrapper)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        auto processor = std::make_unique<RavlexAudioProcessor> (std::make_unique<testing_support::NoMidiBackend>());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    // 16 events for the host's next block, as each module makes them.
    void queueSixteenHostEvents (juce::AudioProcessor::WrapperType wrapper, MidiCntrState& state, int round)
    {
        if (wrapper != juce::AudioProcessor::wrapperType_VST)
        {
            for (int n = 0; n < 16; ++n)
                state.recordNoteOn (1, 40 + n, 0.8f);

            return;
        }

        auto& routing = state.getHostRouting();

        for (int n = 0; n < 7; ++n)
        {
            routing.reportWheel (true, (round + n) % 128);
            routing.reportWheel (false, (round + 2 * n) % 128);
        }

        state.selectBankProgram (round % 3, round % 128, false, true);   // bank select and program change
    }

    // Returns whether the audio-thread costs stay under 0.1 % of the budget without allocating.
    bool measure (juce::AudioProcessor::WrapperType wrapper, const char* moduleName)
    {
        const char* eventsName = wrapper == juce::AudioProcessor::wrapperType_VST ? "16 queued editor events" : "16 queued notes";

        std::printf ("%s (%s)\n", moduleName, juce::AudioProcessor::getWrapperTypeDescription (wrapper));

        const double construct = bench::secondsPerCall ([wrapper]
        {
            makeProcessor (wrapper);
        }, 1.0, 5);

        auto owned = makeProcessor (wrapper);
        auto& processor = *owned;
        processor.prepareToPlay (sampleRate, blockSize);
        auto& state = processor.getState();
        const int numParameters = processor.getNumParameters();

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::AudioBuffer<float> copy (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        constexpr int rounds = 20000;
        double baseline = 0, plain = 0, withMidi = 0, automation = 0;
        long long allocations = 0;
        int eventsPerBlock = 0;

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

            // 16 events wait in the host queue before each block (queued outside the timing).
            double total = 0;
            for (int i = 0; i < rounds / 4; ++i)
            {
                bench::AllocationCounter::counting = false;
                queueSixteenHostEvents (wrapper, state, i);
                bench::AllocationCounter::counting = true;

                const auto start = clock::now();
                processor.processBlock (buffer, midi);
                total += std::chrono::duration<double> (clock::now() - start).count();
                eventsPerBlock = midi.getNumEvents();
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

        const auto eventsRow = juce::String ("processBlock, ") + eventsName;

        bench::printRow ("construct + destroy a processor (message thread)", construct, budget);
        bench::printRow ("baseline: copy the stereo block", baseline, budget);
        bench::printRow ("processBlock, no MIDI", plain, budget);
        bench::printRow (eventsRow.toRawUTF8(), withMidi, budget);
        bench::printRow ("setParameter from the audio thread", automation, budget);
        bench::printRow ("report a whole program to the host (message thread)", report, budget);

        std::printf ("\n%d host parameters; %d events in each block with queued events\n", numParameters, eventsPerBlock);
        std::printf ("processBlock / baseline: %.2f (no MIDI), %.2f (%s)\n", plain / baseline, withMidi / baseline, eventsName);
        std::printf ("allocations on the audio thread during %d blocks and %d parameter changes: %lld\n",
                     rounds + rounds / 4, rounds, allocations);
        std::printf ("program report: %d values sent to the host, %.1f x baseline, %lld allocations on the message thread\n",
                     reportedValues, report / baseline, reportAllocations);

        const bool withinBudget = plain < 0.001 * budget && withMidi < 0.001 * budget && automation < 0.001 * budget;
        std::printf ("audio-thread costs under 0.1%% of the budget: %s; no allocation: %s\n\n",
                     withinBudget ? "yes" : "NO", allocations == 0 ? "yes" : "NO");
        return withinBudget && allocations == 0;
    }
}

int main()
{
    bench::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    std::printf ("Vantorel processor, %d-sample stereo block at %.0f Hz (budget %.2f ms)\n\n",
                 blockSize, sampleRate, budget * 1e3);

    const bool vst3 = measure (juce::AudioProcessor::wrapperType_VST3, "Vantorel.vst3");
    const bool vst2 = measure (juce::AudioProcessor::wrapperType_VST, "Vantorel.dll");

    std::printf ("both modules within budget and without allocation on the audio thread: %s\n",
                 vst3 && vst2 ? "yes" : "NO");
    return 0;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
