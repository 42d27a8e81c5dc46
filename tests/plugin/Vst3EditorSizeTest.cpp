#include "Vst3Loader.h"
#include "support/MessagePump.h"
#include "synth/FileMan.h"
#include "synth/MidiCntrState.h"

// The built VST3 bundle's editor in JUCE's hosting classes, on the display:
// the host resizes its own window to sizes of every shape, as a user does by
// dragging the host window's frame. The plug-in is resizable to the host, so
// the host asks it which size it takes and both end at the page's proportions;
// the editor is never left unscaled in a larger black window.
namespace
{
    using namespace juce;

    // The page's proportions, 1148:700, within the editor's limits: the
    // height is the width's, rounded either way.
    bool atPageProportions (int w, int h)
    {
        const double exact = w * 700.0 / 1148.0;
        return w >= 452 && w <= 1377 && h >= 276 && h <= 840 && std::abs (h - exact) < 1.0;
    }

    // The editor size the plug-in stored in its settings (slots 6 and 7),
    // written to the settings file when the plug-in goes.
    Point<int> storedEditorSize()
    {
        const auto settings = MidiCntrState::splitSettingsText (FileMan::settingsFile().loadFileAsString());
        return { settings[6].getIntValue(), settings[7].getIntValue() };
    }

    using HostedVst3Editor = Vst3Loader;
}

TEST_F (HostedVst3Editor, HostWindowResizedToAnyShapeEndsAtThePagesProportions)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    std::unique_ptr<AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // JUCE's host names itself after its program, not as Ardour does: the
    // view's first size is the size the editor opens at, with nothing to ask.
    EXPECT_EQ (editor->getBounds(), Rectangle<int> (0, 0, 1148, 700));

    struct Case { const char* what; int w, h; int expectedW, expectedH; };
    const Case cases[] =
    {
        { "tall, as wide as the limit",  1377, 1046, 1377, 840 },
        { "wide and short",              1300,  500,  820, 500 },
        { "tall and narrow",              600, 1000,  600, 366 },
        { "far too large",               2000, 2000, 1377, 840 },
        { "the default size",            1148,  700, 1148, 700 },
    };

    Point<int> lastSize;

    {
        Vst3HostWindow window (*editor, { 100, 80 });
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return editor->getWidth() == 1148; }, 5000));
        EXPECT_EQ (editor->getBounds(), Rectangle<int> (0, 0, 1148, 700));
        testing_support::pumpMessages (100);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            editor->setSize (c.w, c.h);
            testing_support::pumpMessages (60);

            EXPECT_EQ (editor->getWidth(), c.expectedW);
            EXPECT_EQ (editor->getHeight(), c.expectedH);
            EXPECT_TRUE (atPageProportions (editor->getWidth(), editor->getHeight()));
        }

        // The smallest: the host's rounding may add a pixel to the width.
        editor->setSize (300, 100);
        testing_support::pumpMessages (60);
        EXPECT_NEAR (editor->getWidth(), 452, 1);
        EXPECT_EQ (editor->getHeight(), 276);
        EXPECT_TRUE (atPageProportions (editor->getWidth(), editor->getHeight()));

        editor->setSize (1377, 1046);
        testing_support::pumpMessages (60);
        lastSize = { editor->getWidth(), editor->getHeight() };
        ASSERT_EQ (lastSize, Point<int> (1377, 840));
    }

    runPostedMessages();
    editor.reset();
    testing_support::pumpMessages (50);
    instance.reset();

    // The plug-in's own editor took the host's size: it stored it for the next opening.
    EXPECT_EQ (storedEditorSize(), lastSize);
}
