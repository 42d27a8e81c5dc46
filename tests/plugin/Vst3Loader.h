#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "support/MessagePump.h"
#include <atomic>
#include <memory>

// Finds the built VST3 bundle and creates instances of it through JUCE's own
// hosting classes, as a host does.
struct Vst3Loader : ::testing::Test
{
    static juce::File bundle()
    {
        // .../Vantorel.vst3/Contents/x86_64-linux/Vantorel.so
        return juce::File (VANTOREL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
        manager.addFormat (new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> found;
        manager.getFormat (0)->findAllTypesForFile (found, bundle().getFullPathName());
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = manager.createPluginInstance (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager manager;
    juce::PluginDescription description;
};

// A plain window on the desktop that holds a hosted editor with its top left
// corner at topLeft and follows its size, as a host's plug-in window does.
struct Vst3HostWindow : juce::Component
{
    Vst3HostWindow (juce::AudioProcessorEditor& editorToHold, juce::Point<int> topLeft) : editor (editorToHold)
    {
        setOpaque (true);
        setBounds (topLeft.x, topLeft.y, editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
        addToDesktop (0);
        setVisible (true);
    }

    ~Vst3HostWindow() override
    {
        removeChildComponent (&editor);
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override   { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == &editor)
            setSize (editor.getWidth(), editor.getHeight());
    }

    juce::AudioProcessorEditor& editor;
};

// Lets the window system's late events arrive, then runs every message posted
// so far, and nothing after them. JUCE's X11 embedding of a hosted editor posts
// calls that reach back into its window (one for each configure event of the
// plug-in's window): they must have run before the hosted editor is deleted,
// or they touch a deleted window.
inline void runPostedMessages()
{
    testing_support::pumpMessages (50);

    const auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    EXPECT_TRUE (testing_support::pumpUntil ([ran] { return ran->load(); }, 10000));
}
