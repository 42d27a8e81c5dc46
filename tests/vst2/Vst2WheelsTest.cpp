#include "pages/KeyboardTestSupport.h"

// The keyboard drawer's wheels in the VST2 module: the user's moves reach the
// host as MIDI events in its next block, and the synthesizer as before; no host
// parameter moves.
using namespace keyboard_test;
using namespace testing_support;

namespace
{
    // The plug-in created as JUCE's VST2 wrapper creates it, its drawer open.
    std::unique_ptr<PluginWithSynth> openVst2Plugin()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST);
        auto plugin = std::make_unique<PluginWithSynth>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        plugin->openDrawer();
        plugin->processor->prepareToPlay (48000.0, 512);
        return plugin;
    }

    Messages hostBlock (RavlexAudioProcessor& processor)
    {
        juce::AudioBuffer<float> audio (2, 512);
        audio.clear();
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);

        Messages events;
        for (const auto meta : midi)
            events.push_back (Bytes (meta.data, meta.data + meta.numBytes));

        return events;
    }
}

TEST (Vst2Wheels, TheDrawersWheelsReachTheHostInItsNextBlockAndTheSynthesizer)
{
    auto plugin = openVst2Plugin();
    auto& processor = *plugin->processor;
    ASSERT_EQ (processor.getNumParameters(), 184);
    plugin->takeSent();
    hostBlock (processor);
    plugin->host.clear();

    // The pitch wheel dragged 10 pixels up, then let go: 74, back to 64.
    auto& pitch = *plugin->drawer().pitchWheel;
    const juce::Point<int> start (15, 80);
    mouse::move (pitch, start);
    mouse::press (pitch, start);
    mouse::dragTo (pitch, start - juce::Point<int> (0, 10));
    mouse::release (pitch, start - juce::Point<int> (0, 10));

    const Messages bends { bytes ({ 0xe0, 0x00, 0x4a }), bytes ({ 0xe0, 0x00, 0x40 }) };
    EXPECT_EQ (hostBlock (processor), bends);
    EXPECT_EQ (plugin->takeSent(), bends);

    // The modulation wheel dragged 30 pixels up stays at 30.
    mouse::drag (*plugin->drawer().modWheel, { 15, 100 }, { 15, 70 }, 1);
    EXPECT_EQ (hostBlock (processor), Messages { bytes ({ 0xb0, 0x01, 0x1e }) });
    EXPECT_EQ (plugin->takeSent(), Messages { bytes ({ 0xb0, 0x01, 0x1e }) });

    settle();
    EXPECT_TRUE (plugin->host.changes.empty()) << "no host parameter moves";
    ASSERT_TRUE (plugin->synth.waitUntilIdle());
    EXPECT_EQ (plugin->synth.pitchBend(), 8192);
    EXPECT_EQ (plugin->synth.controllerValue (1), 30);

    // The synthesizer's own wheels move the drawer's and give the host nothing.
    plugin->synth.movePitchWheel (16383);
    ASSERT_TRUE (pumpUntil ([&] { return pitch.getValue() == 127; }, 10000));
    settle();
    EXPECT_TRUE (hostBlock (processor).empty());
    EXPECT_TRUE (plugin->takeSent().empty());
    EXPECT_TRUE (plugin->host.changes.empty());
}
