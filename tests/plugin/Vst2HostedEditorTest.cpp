#include <gtest/gtest.h>
#include "RawVst2Host.h"
#include "support/RealInput.h"
#include "support/XRecordTrace.h"
#include "support/XTestConnection.h"
#include <memory>

// The VST2 module (built like Vantorel's, with the simulated synthesizer on
// its MIDI ports) with its editor in a window of a host that is not built on
// JUCE, as Linux VST2 hosts hold it (Ardour, Qtractor): the host makes a
// top-level window of its own X connection and hands it to effEditOpen. While
// an editor is open, JUCE's VST2 wrapper stops its own message thread and
// runs the plug-in's windows only inside the host's effEditIdle calls, on the
// host's thread, as these hosts make them every few milliseconds. A real
// click (xdotool, XTEST) in the editor gives the editor's window the window
// system's keyboard focus, and a held key plays its note on the synthesizer.
// (Real input: these tests run alone, the pointer is the display's.)
namespace
{
    using namespace raw_vst2;
    using namespace juce;
    namespace real_input = testing_support::real_input;
    using testing_support::XTestConnection;

    struct RealXInputHostedVst2 : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
            ASSERT_TRUE (host.isOpen());
            ASSERT_NE (module.handle, nullptr) << dlerror();
            ASSERT_NE (release, nullptr);
            ASSERT_NE (sentToSynthBytes, nullptr);

            effect = std::make_unique<Effect> (module);
            ASSERT_NE (effect->effect, nullptr);
            effect->start();
            park();
        }

        void TearDown() override
        {
            closeEditor();
            effect.reset();

            if (release != nullptr)
                release();
        }

        // The host's window for the editor, at the size the editor asks for,
        // handed to the editor.
        void openEditor()
        {
            ERect* rect = nullptr;
            effect->dispatch (effEditGetRect, 0, 0, &rect);
            ASSERT_NE (rect, nullptr);

            window = host.createWindow ({ editorPlace.x, editorPlace.y, rect->right - rect->left, rect->bottom - rect->top });
            host.map (window);
            effect->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window));

            ASSERT_TRUE (waitFor ([this] { return pluginWindow() != 0 && host.isMapped (pluginWindow()); }))
                << "the editor's window never showed in the host's";
        }

        void closeEditor()
        {
            if (window == 0)
                return;

            effect->dispatch (effEditClose);
            host.destroy (window);
            window = 0;
        }

        unsigned long pluginWindow() const
        {
            const auto inside = host.children (window);
            return inside.empty() ? 0 : inside.front();
        }

        // What the plug-in sent to the synthesizer since the last call.
        Messages sentToSynth()
        {
            std::vector<uint8> stream (4096);
            stream.resize ((size_t) jmin (4096, sentToSynthBytes (stream.data(), (int) stream.size())));

            Messages messages;

            for (size_t i = 0; i < stream.size();)
            {
                const auto size = (size_t) jlimit (1, 3, MidiMessage::getMessageLengthFromFirstByte (stream[i]));
                messages.push_back (Bytes (stream.begin() + (long) i, stream.begin() + (long) jmin (stream.size(), i + size)));
                i += size;
            }

            return messages;
        }

        // The host's loop, calling effEditIdle while an editor is open.
        bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
        {
            const auto end = Time::getMillisecondCounter() + (uint32) timeoutMs;

            for (;;)
            {
                if (window != 0)
                    effect->dispatch (effEditIdle);

                if (condition())
                    return true;

                if (Time::getMillisecondCounter() >= end)
                    return false;

                Thread::sleep (10);
            }
        }

        void run (int ms)   { waitFor ([] { return false; }, ms); }

        // Real input runs the host's loop meanwhile.
        const real_input::LoopRunner hostLoop = [this] (const std::function<bool()>& finished) { waitFor (finished, 20000); };

        void park()   { real_input::xdotool ({ "mousemove", "1910", "1070" }, hostLoop); }

        // The first editor of an instance shows its about panel for two
        // seconds, which holds every click: the host opens it a second time,
        // as after the user closed it, and the drawer is opened by its handle.
        void openEditorWithTheDrawerOpen()
        {
            ASSERT_NO_FATAL_FAILURE (openEditor());
            closeEditor();
            ASSERT_NO_FATAL_FAILURE (openEditor());

            const auto handle = editorPlace + Point<int> (300, 688);
            ASSERT_TRUE (real_input::dragOnScreen (handle, handle - Point<int> (0, 152), 8, hostLoop));
        }

        // "z" held for a moment: what reached the synthesizer meanwhile.
        Messages holdZ()
        {
            sentToSynth();
            real_input::keyDown ("z", hostLoop);
            run (300);
            real_input::keyUp ("z", hostLoop);
            run (300);
            return sentToSynth();
        }

        const Point<int> editorPlace { 300, 200 };

        XTestConnection host;
        Module module { VANTOREL_VST2_SIMULATED_MODULE };
        void (*release)() = module.find<void (*)()> ("simulatedRelease");
        int (*sentToSynthBytes) (uint8*, int) = module.find<int (*) (uint8*, int)> ("simulatedSentToSynth");
        std::unique_ptr<Effect> effect;
        unsigned long window = 0;
    };
}

// The drawer opened by its handle, the editor's logo clicked, "z" held: the
// keys are the editor's and the note reaches the synthesizer.
TEST_F (RealXInputHostedVst2, ComputerKeysPlayAfterAClickInTheEditor)
{
    ASSERT_NO_FATAL_FAILURE (openEditorWithTheDrawerOpen());
    ASSERT_TRUE (real_input::clickAt (editorPlace + Point<int> (760, 66), hostLoop));   // the MOPHO logo
    park();

    EXPECT_TRUE (waitFor ([this] { return host.hasKeyboardFocusIn (pluginWindow()); }))
        << "the keyboard focus is on 0x" << String::toHexString ((int64) host.focusedWindow());

    EXPECT_EQ (holdZ(), Messages ({ bytes ({ 0x90, 36, 100 }), bytes ({ 0x80, 36, 0 }) }));
}

// The window manager and the host's toolkit answer a click in the editor with
// the click's own time (openbox focuses the host's window and asks GTK to take
// the focus, and GTK sets it on a window of its own): when the editor takes
// the keys within the click's millisecond, as a host that runs the plug-in on
// its own thread lets it, the server accepts the toolkit's request after the
// editor's. Here the host's window takes the focus just after the editor's
// window did, stamped with the click's own time (as the server recorded the
// press): the keys stay with the editor and a held key plays.
TEST_F (RealXInputHostedVst2, ComputerKeysNoLongerStayWithTheHostsWindowThatAnsweredTheClick)
{
    ASSERT_NO_FATAL_FAILURE (openEditorWithTheDrawerOpen());

    testing_support::XRecordTrace trace;
    ASSERT_TRUE (trace.isRecording());

    ASSERT_TRUE (real_input::clickAt (editorPlace + Point<int> (760, 66), hostLoop));   // the MOPHO logo
    ASSERT_TRUE (waitFor ([this] { return host.hasKeyboardFocusIn (pluginWindow()); }));
    trace.stop();
    ASSERT_EQ (trace.pressTimes().size(), 1u);

    host.focus (window, trace.pressTimes().front());
    park();

    EXPECT_TRUE (host.hasKeyboardFocusIn (pluginWindow()))
        << "the keyboard focus went to 0x" << String::toHexString ((int64) host.focusedWindow());

    EXPECT_EQ (holdZ(), Messages ({ bytes ({ 0x90, 36, 100 }), bytes ({ 0x80, 36, 0 }) }));
}

// The user clicks the editor, and 150 ms later the host's own part of the
// window that holds it (its toolbar, say), while the host calls the plug-in
// no more (effEditIdle: its interface thread is busy): the host's toolkit
// takes the keys for its own click, stamped with that click's time. When the
// plug-in hears its press afterwards, its request for the keys carries a time
// that this later choice overrides: the host's window keeps them. (A plug-in
// that asks without a time, or with a time later than its press, takes them.)
TEST_F (RealXInputHostedVst2, ComputerKeysNoLongerTakenFromTheHostsWindowClickedWhileThePlugInWasLate)
{
    ASSERT_NO_FATAL_FAILURE (openEditorWithTheDrawerOpen());

    // The host's own strip below the editor, where the host hears its presses.
    ERect* rect = nullptr;
    effect->dispatch (effEditGetRect, 0, 0, &rect);
    ASSERT_NE (rect, nullptr);
    const auto editorHeight = rect->bottom - rect->top;
    host.resize (window, { rect->right - rect->left, editorHeight + 60 });
    host.selectPresses (window);

    testing_support::XRecordTrace trace;
    ASSERT_TRUE (trace.isRecording());

    const auto logo = editorPlace + Point<int> (760, 66);
    const auto strip = editorPlace + Point<int> (300, editorHeight + 30);
    ASSERT_TRUE (real_input::xdotoolWhileLate ({ "mousemove", String (logo.x), String (logo.y), "click", "1", "sleep", "0.15",
                                                 "mousemove", String (strip.x), String (strip.y), "click", "1" }));

    // The toolkit's answer to its own click, with that click's time.
    const auto stripPressed = host.nextPressTime (window);
    ASSERT_NE (stripPressed, 0u) << "the host never heard its own click";
    host.focus (window, stripPressed);

    // The plug-in hears its press and asks for the keys.
    const auto plugin = pluginWindow();
    EXPECT_TRUE (waitFor ([&] { return ! trace.focusRequestsOf (plugin).empty(); }))
        << "the plug-in never asked for the keys";
    run (100);
    trace.stop();

    for (const auto& request : trace.focusRequestsOf (plugin))
        EXPECT_NE (request.time, 0u) << "the plug-in asked for the keys without a time";

    EXPECT_EQ (host.focusedWindow(), window)
        << "the keyboard focus went to 0x" << String::toHexString ((int64) host.focusedWindow());
}
