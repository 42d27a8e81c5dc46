#include "Vst3Loader.h"
#include "Vst3State.h"
#include "support/MessagePump.h"

// The built VST3 bundle in JUCE's hosting classes with its editor open on the
// display: the user opens the librarian window from the editor's top bar and
// clicks a row of the PRESET BANK page with the real pointer (xdotool, XTEST),
// and the host sees its current program change and reads the new program's
// values. (Real input: these tests run alone, the pointer is the display's.)
namespace
{
    using namespace juce;
    using hosted::numProgramParams;

    struct RealXInputVst3 : Vst3Loader
    {
        static File xdotool()   { return File ("/usr/bin/xdotool"); }

        bool run (const StringArray& args)
        {
            ChildProcess process;
            StringArray command { xdotool().getFullPathName() };
            command.addArray (args);

            if (! process.start (command))
                return false;

            // The host's loop keeps running: the plug-in's windows live on it.
            testing_support::pumpUntil ([&] { return ! process.isRunning(); }, 20000);
            return process.getExitCode() == 0;
        }

        bool clickAt (Point<int> screen)
        {
            return run ({ "mousemove", String (screen.x), String (screen.y), "click", "1" });
        }

        std::vector<float> values (AudioPluginInstance& instance)
        {
            std::vector<float> result;

            for (int i = 0; i < numProgramParams; ++i)
                result.push_back (instance.getParameters()[i]->getValue());

            return result;
        }

        std::vector<float> slotValues (int slot)
        {
            const auto record = hosted::craftedRecord (slot, {});
            std::vector<float> result;

            for (int i = 0; i < numProgramParams; ++i)
                result.push_back (tables.hostValue (i, record[(size_t) i]));

            return result;
        }

        hosted::Tables tables;
    };
}

TEST_F (RealXInputVst3, AClickedPresetRowBecomesTheHostsCurrentProgram)
{
    ASSERT_TRUE (xdotool().existsAsFile()) << "xdotool is missing: run scripts/packages.sh";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    vst3state::giveBankChunk (*instance, hosted::craftedChunk());
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return instance->getCurrentProgram() == 42; }, 3000));

    std::unique_ptr<AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        Vst3HostWindow window (*editor, { 200, 100 });
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return editor->getWidth() == 1148; }, 5000));

        // The about panel that the first editor shows closes by itself after two seconds.
        testing_support::pumpMessages (2800);

        // The top bar's librarian button, then row 3 of the preset list. The
        // librarian window (1000 x 620) is centred on the 1920 x 1080 display;
        // its list starts at (20, 60) and shows the current program (42) first.
        const auto editorOnScreen = editor->getScreenPosition();
        const Point<int> listOnScreen (460 + 20, 230 + 50 + 10);
        const auto expected = slotValues (45);
        bool changed = false;
        String attempts;

        for (int attempt = 0; attempt < 3 && ! changed; ++attempt)
        {
            ASSERT_TRUE (clickAt (editorOnScreen + Point<int> (28, 14)));
            testing_support::pumpMessages (700);
            ASSERT_TRUE (clickAt (listOnScreen + Point<int> (100, 3 * 34 + 17)));

            changed = testing_support::pumpUntil ([&]
            {
                return instance->getCurrentProgram() == 45 && values (*instance) == expected;
            }, 4000);

            if (! changed)
                attempts << "program " << instance->getCurrentProgram() << "; ";
        }

        EXPECT_TRUE (changed) << "the host never saw program 45: " << attempts;

        // Park the pointer away from the windows before they go.
        run ({ "mousemove", "1910", "1070" });
    }

    runPostedMessages();
    editor.reset();
    testing_support::pumpMessages (100);
}
