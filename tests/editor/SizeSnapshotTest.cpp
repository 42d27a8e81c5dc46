#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/EditorControlTable.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;

// Pictures of the editor at its smallest and largest sizes (452 x 276 and
// 1377 x 840), for people to look at: a processor's first editor with its about
// panel, the editor page, the magnified view, the bank page and the MIDI setup
// page. Each test also checks that what it pictured lies whole in the picture.
namespace
{
    // child's area in the editor, transforms included.
    juce::Rectangle<float> inEditor (RavlexAudioProcessorEditor& editor, juce::Component& child, juce::Rectangle<float> area)
    {
        return editor.getLocalArea (&child, area);
    }

    bool whole (RavlexAudioProcessorEditor& editor, juce::Rectangle<float> area)
    {
        return editor.getLocalBounds().toFloat().expanded (0.01f).contains (area);
    }

    struct Size { int width, height; int magnifiedSection; };
    const Size sizes[] = { { 452, 276, 7 }, { 1377, 840, 7 } };   // the widest section

    juce::String prefix (const Size& size)
    {
        return "size-" + juce::String (size.width) + "x" + juce::String (size.height) + "-";
    }
}

TEST (SizeSnapshots, EditorPageMagnifiedViewBankAndSetupPagesAndTheFirstAboutPanel)
{
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        TestProcessor processor;
        processor->editorWidth = size.width;
        processor->editorHeight = size.height;

        // The first opening's about panel would close itself after two
        // seconds, which a loaded machine can spend in showing the editor:
        // it is pictured without its timer.
        EditorWindow window (*processor, [] (MainComp& main)
        {
            if (auto* about = main.getAboutPanel())
                about->stopTimer();
        });
        auto& editor = window.editor();
        auto& main = window.mainComp();
        main.getAppBar()->getStatusLabel().setText ("DSI:  MOPHO DSK ON-LINE");
        ASSERT_EQ (editor.getBounds().getWidth(), size.width);
        ASSERT_EQ (editor.getHeight(), size.height);

        // A processor's first editor: the about panel, its pictures whole.
        ASSERT_NE (main.getAboutPanel(), nullptr);
        auto& about = *main.getAboutPanel();
        const auto pictures = inEditor (editor, about, about.panelArea.getUnion ({ 378, 400, 389, 162 }).toFloat());
        EXPECT_TRUE (whole (editor, pictures)) << pictures.toString();
        const auto withAbout = snapshotOf (editor);
        EXPECT_TRUE (hasDetail (withAbout, pictures.toNearestInt().reduced (4)));
        saveSnapshot (withAbout, prefix (size) + "about-first-opening");

        main.showAboutPanel (false, 0);
        pumpMessages (20);
        const auto page = snapshotOf (editor);
        EXPECT_TRUE (hasDetail (page, { 0, 23, size.width, size.height - 23 }));
        saveSnapshot (page, prefix (size) + "editor-page");

        // The magnified view: its frame whole in the editor.
        main.openSection (100 + size.magnifiedSection);
        pumpMessages (20);
        const auto frame = inEditor (editor, *main.getMagnifiedView(), main.getMagnifiedView()->getMagnifiedFrame());
        EXPECT_TRUE (whole (editor, frame)) << frame.toString();
        saveSnapshot (editor, prefix (size) + "magnified-" + juce::String (EditorControlTable::sections[size.magnifiedSection].title).trim());
        main.closeSection();

        main.showOverlay (MainComp::bankPageOverlay, true, 0);
        pumpMessages (20);
        auto& bank = *main.getBankPage();
        const auto panel = inEditor (editor, bank, bank.getPanel().toFloat());
        EXPECT_TRUE (whole (editor, panel)) << panel.toString();
        saveSnapshot (editor, prefix (size) + "bank-page");
        main.showOverlay (MainComp::bankPageOverlay, false, 0);

        main.showMidiSetup (true);
        pumpMessages (20);
        auto& setup = *main.getMidiSetup();
        const auto setupBox = inEditor (editor, setup, setup.getHintLabel().getBounds().getUnion ({ 40, 20, 749, 250 }).toFloat());
        EXPECT_TRUE (whole (editor, setupBox)) << setupBox.toString();
        saveSnapshot (editor, prefix (size) + "midi-setup-page");
        main.showMidiSetup (false);
        pumpMessages (20);
    }
}
