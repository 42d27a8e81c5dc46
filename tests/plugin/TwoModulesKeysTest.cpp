#include <gtest/gtest.h>
#include "RawVst2Host.h"
#include "RawVst3HostWindows.h"
#include "support/RealInput.h"
#include "support/XTestConnection.h"
#include <memory>

// Two modules of this plug-in in one host process, each with its own copy of
// JUCE and its own X connection: the VST2 module (with the simulated
// synthesizer on its MIDI ports) and the VST3 module, their editors one below
// the other in one window of the host (as a host's rack of plug-ins shows
// them), the host's loop serving both (effEditIdle for the VST2 editor).
// A real click (xdotool, XTEST) in one editor gives it the keys; the editor
// clicked a moment before never takes them back. (Real input: these tests
// run alone, the pointer is the display's.)
namespace
{
    using namespace juce;
    namespace real_input = testing_support::real_input;
    using testing_support::XTestConnection;

    // The editors' places in the host's window, and the MOPHO logo in each.
    const Point<int> vst2Place { 0, 0 }, vst3Place { 0, 380 }, logo { 760, 66 };

    // How long after the second click the user presses a key: past the
    // moment until which an editor once took the keys back after a click.
    constexpr int keyPressAfterMs = 700;

    struct RealXInputTwoModules : ::testing::Test
    {
        XTestConnection host;
        raw_vst3::HostLoop loop { host };
        raw_vst3::HostApplication application;
        raw_vst3::Module vst3 { VANTOREL_VST3_BINARY };
        raw_vst2::Module vst2 { VANTOREL_VST2_SIMULATED_MODULE };
        void (*release)() = vst2.find<void (*)()> ("simulatedRelease");
        int (*sentToSynthBytes) (uint8*, int) = vst2.find<int (*) (uint8*, int)> ("simulatedSentToSynth");

        std::unique_ptr<raw_vst3::Instance> instance;
        std::unique_ptr<raw_vst3::EditorWindow> vst3Editor;
        std::unique_ptr<raw_vst2::Effect> effect;
        unsigned long rack = 0, vst2Window = 0;

        void SetUp() override
        {
            ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
            ASSERT_TRUE (host.isOpen());
            ASSERT_TRUE (vst3.usable());
            ASSERT_NE (vst2.handle, nullptr) << dlerror();
            ASSERT_NE (sentToSynthBytes, nullptr);

            instance = std::make_unique<raw_vst3::Instance> (vst3, application);
            ASSERT_TRUE (instance->usable());
            effect = std::make_unique<raw_vst2::Effect> (vst2);
            ASSERT_NE (effect->effect, nullptr);
            effect->start();

            loop.onEveryTurn ([this] { if (vst2Window != 0) effect->dispatch (effEditIdle); });

            rack = host.createWindow ({ 0, 0, 1148, 1080 });
            host.map (rack);

            // Each processor's first editor shows its about panel for two
            // seconds, which holds every click: each is opened a second time.
            for (int opening = 0; opening < 2; ++opening)
            {
                closeEditors();
                ASSERT_NO_FATAL_FAILURE (openEditors());
            }

            park();
        }

        void TearDown() override
        {
            closeEditors();
            loop.onEveryTurn (nullptr);

            if (rack != 0)
                host.destroy (rack);

            effect.reset();
            instance.reset();

            if (release != nullptr)
                release();
        }

        void openEditors()
        {
            ERect* rect = nullptr;
            effect->dispatch (effEditGetRect, 0, 0, &rect);
            ASSERT_NE (rect, nullptr);
            vst2Window = host.createWindow ({ vst2Place.x, vst2Place.y, rect->right - rect->left, rect->bottom - rect->top }, rack);
            host.map (vst2Window);
            effect->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (vst2Window));

            vst3Editor = std::make_unique<raw_vst3::EditorWindow> (*instance, host, loop, vst3Place, rack);
            ASSERT_TRUE (vst3Editor->isOpen());

            ASSERT_TRUE (loop.runUntil ([this]
            {
                const auto shown = [this] (unsigned long w) { return w != 0 && host.isMapped (w); };
                return shown (pluginWindowOfVst2()) && shown (vst3Editor->pluginWindow());
            }, 10000)) << "the editors never showed in the host's window";
        }

        void closeEditors()
        {
            vst3Editor.reset();

            if (vst2Window != 0)
            {
                effect->dispatch (effEditClose);
                host.destroy (vst2Window);
                vst2Window = 0;
            }

            loop.run (50);
        }

        unsigned long pluginWindowOfVst2() const
        {
            const auto inside = host.children (vst2Window);
            return inside.empty() ? 0 : inside.front();
        }

        bool run (const StringArray& args)
        {
            return real_input::xdotool (args, [this] (const std::function<bool()>& finished) { loop.runUntil (finished, 20000); });
        }

        bool clickAt (Point<int> screen)   { return run ({ "mousemove", String (screen.x), String (screen.y), "click", "1" }); }
        void park()                        { run ({ "mousemove", "1910", "1070" }); }

        // What the VST2 module sent to the synthesizer since the last call.
        int bytesSentToSynth()
        {
            std::vector<uint8> stream (4096);
            return sentToSynthBytes (stream.data(), (int) stream.size());
        }
    };

    enum class Module { vst2, vst3 };

    const char* describe (Module m)   { return m == Module::vst2 ? "the VST2 editor" : "the VST3 editor"; }
}

// One editor clicked, the other 100 ms later (the user's timing): the second
// keeps the keys, and a key held then reaches it (the VST2 module's note
// reaches its synthesizer).
TEST_F (RealXInputTwoModules, AClickInOneEditorNoLongerMakesTheOtherTakeTheKeysBack)
{
    struct Order { Module first, second; };

    for (const auto& order : { Order { Module::vst3, Module::vst2 }, Order { Module::vst2, Module::vst3 } })
    {
        const auto first = order.first, second = order.second;
        SCOPED_TRACE (String (describe (first)) + " clicked, then " + describe (second));

        const auto placeOf = [] (Module m) { return (m == Module::vst2 ? vst2Place : vst3Place) + logo; };
        const auto windowOf = [this] (Module m) { return m == Module::vst2 ? pluginWindowOfVst2() : vst3Editor->pluginWindow(); };

        ASSERT_TRUE (clickAt (placeOf (first)));
        ASSERT_TRUE (loop.runUntil ([&] { return host.hasKeyboardFocusIn (windowOf (first)); }, 5000))
            << describe (first) << " never took the keys";

        loop.run (100);
        ASSERT_TRUE (clickAt (placeOf (second)));
        const auto clicked = Time::getMillisecondCounter();
        ASSERT_TRUE (loop.runUntil ([&] { return host.hasKeyboardFocusIn (windowOf (second)); }, 5000))
            << describe (second) << " never took the keys";

        // From here on, the keys never come back to the first.
        XTestConnection observer;
        observer.watchFocusInto (windowOf (first));
        park();

        loop.run (jmax (0, keyPressAfterMs - (int) (Time::getMillisecondCounter() - clicked)));
        EXPECT_EQ (observer.focusArrivals(), 0) << describe (first) << " took the keys back";
        EXPECT_TRUE (host.hasKeyboardFocusIn (windowOf (second)))
            << "the keyboard focus went to 0x" << String::toHexString ((int64) host.focusedWindow());

        if (second == Module::vst2)
        {
            bytesSentToSynth();
            run ({ "keydown", "z" });
            const bool played = loop.runUntil ([this] { return bytesSentToSynth() > 0; }, 5000);
            run ({ "keyup", "z" });
            EXPECT_TRUE (played) << "the held key never reached the VST2 module's synthesizer";
            loop.run (100);
        }
    }
}
