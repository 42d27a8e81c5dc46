#include "Vst3Loader.h"
#include "Vst3State.h"
#include "support/MessagePump.h"
#include <mutex>

// The built VST3 bundle, loaded through JUCE's hosting classes: what the host
// reads of the program parameters (its own cache, as every VST3 host keeps
// one) against what the plug-in holds.
namespace
{
    using namespace juce;
    using namespace vst3state;
    using hosted::numProgramParams;

    // Listens to the host's parameters 0-183 as a host's automation lanes and
    // generic editor do.
    struct LaneWatcher : AudioProcessorParameter::Listener
    {
        explicit LaneWatcher (AudioPluginInstance& i) : instance (i)
        {
            for (int p = 0; p < numProgramParams; ++p)
                instance.getParameters()[p]->addListener (this);
        }

        ~LaneWatcher() override
        {
            for (int p = 0; p < numProgramParams; ++p)
                instance.getParameters()[p]->removeListener (this);
        }

        void parameterValueChanged (int index, float value) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            seen[index] = value;
            ++changes;
            lastEvent = Time::getMillisecondCounter();
        }

        void parameterGestureChanged (int, bool) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            ++gestures;
        }

        void forget()
        {
            const std::lock_guard<std::mutex> sl (lock);
            seen.clear();
            changes = gestures = 0;
        }

        AudioPluginInstance& instance;
        std::mutex lock;
        std::map<int, float> seen;
        int changes = 0, gestures = 0;
        std::atomic<uint32> lastEvent { 0 };
    };

    struct HostedVst3Sync : Vst3Loader
    {
        // Runs the host's message loop until the plug-in has had its say: the
        // host's values tell the plug-in's own texts, and nothing moved for a while.
        void settle (AudioPluginInstance& instance, LaneWatcher* watcher = nullptr)
        {
            testing_support::pumpUntil ([&] { return staleTexts (instance).isEmpty(); }, 3000);
            auto quietSince = Time::getMillisecondCounter();

            testing_support::pumpUntil ([&]
            {
                if (watcher != nullptr)
                    quietSince = jmax (quietSince, watcher->lastEvent.load());

                return Time::getMillisecondCounter() - quietSince > 300;
            }, 10000);
        }

        // Parameters whose value on the host does not read as the plug-in's
        // text. (A host value of 1 also stands for stored bytes above the range.)
        StringArray staleTexts (AudioPluginInstance& instance)
        {
            StringArray stale;

            for (int i = 0; i < numProgramParams; ++i)
            {
                auto* parameter = instance.getParameters()[i];
                const auto value = parameter->getValue();

                if (tables.step (i, value) < tables.range (i) && parameter->getText (value, 64) != tables.text (i, value))
                    stale.add (parameter->getName (64) + " reads " + String (value) + ", plug-in says "
                               + parameter->getText (value, 64));
            }

            return stale;
        }

        std::vector<int> steps (AudioPluginInstance& instance)
        {
            std::vector<int> result;

            for (int i = 0; i < numProgramParams; ++i)
                result.push_back (tables.step (i, instance.getParameters()[i]->getValue()));

            return result;
        }

        std::vector<float> slotValues (int slot)
        {
            const auto record = hosted::craftedRecord (slot, {});
            std::vector<float> values;

            for (int i = 0; i < numProgramParams; ++i)
                values.push_back (tables.hostValue (i, record[(size_t) i]));

            return values;
        }

        std::vector<float> values (AudioPluginInstance& instance)
        {
            std::vector<float> result;

            for (int i = 0; i < numProgramParams; ++i)
                result.push_back (instance.getParameters()[i]->getValue());

            return result;
        }

        hosted::Tables tables;
    };
}

// Fault: after a host program selection (the wrapper's "Program", host
// parameters 184 and 217) the host kept the old program's values, so what it
// read differed from the project it saved.
TEST_F (HostedVst3Sync, NoStaleValuesAfterRandomParameterSetsAndAReload)
{
    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE (seed);
        auto first = load();
        ASSERT_NE (first, nullptr);
        LaneWatcher watcher (*first);

        Random random (seed);
        for (auto* parameter : first->getParameters())
            parameter->setValue (random.nextFloat());

        settle (*first, &watcher);
        EXPECT_EQ (staleTexts (*first), StringArray());
        const auto read = steps (*first);
        const auto saved = stateOf (*first);

        auto second = load();
        ASSERT_NE (second, nullptr);
        second->setStateInformation (saved.getData(), (int) saved.getSize());
        settle (*second);

        const auto reloaded = steps (*second);
        for (int i = 0; i < numProgramParams; ++i)
            EXPECT_EQ (read[(size_t) i], reloaded[(size_t) i]) << first->getParameters()[i]->getName (64);
    }
}

// A host program selection, then all 184 values read: the slot's values, told
// to the host's listeners without a gesture.
TEST_F (HostedVst3Sync, AProgramSelectionShowsTheSlotsValuesWithoutAGesture)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    giveBankChunk (*instance, hosted::craftedChunk());
    settle (*instance);
    ASSERT_EQ (instance->getCurrentProgram(), 42);

    LaneWatcher watcher (*instance);

    for (const int slot : { 7, 99, 0, 127 })
    {
        SCOPED_TRACE (slot);
        watcher.forget();
        const auto before = values (*instance);
        instance->setCurrentProgram (slot);

        const auto expected = slotValues (slot);
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return values (*instance) == expected; }));
        settle (*instance, &watcher);

        EXPECT_EQ (values (*instance), expected);
        EXPECT_EQ (instance->getCurrentProgram(), slot);
        EXPECT_EQ (watcher.gestures, 0);

        // Every value that changed reached the listener.
        for (int i = 0; i < numProgramParams; ++i)
            if (before[(size_t) i] != expected[(size_t) i])
                EXPECT_TRUE (watcher.seen.count (i) == 1 && watcher.seen[i] == expected[(size_t) i]) << i;
    }
}

// Fault: the edited program was lost when a reloaded project's current
// program was selected again. Every order of the host's calls around a state
// load that JUCE's VST3 wrapper passes on keeps it.
TEST_F (HostedVst3Sync, TheEditedProgramSurvivesAReloadAndTheHostsProgramSelection)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    giveBankChunk (*first, hosted::craftedChunk());
    settle (*first);
    first->getParameters()[5]->setValue (1.0f);
    first->getParameters()[20]->setValue (0.25f);
    settle (*first);

    const auto saved = stateOf (*first);
    const auto edited = steps (*first);
    ASSERT_EQ (first->getCurrentProgram(), 42);

    struct Order { const char* what; std::function<void (AudioPluginInstance&)> calls; };
    const std::vector<Order> orders =
    {
        { "state, then the current program", [&] (AudioPluginInstance& i)
            {
                i.setStateInformation (saved.getData(), (int) saved.getSize());
                i.setCurrentProgram (i.getCurrentProgram());
            } },
        { "program 0, state, program 42", [&] (AudioPluginInstance& i)
            {
                i.setCurrentProgram (0);
                i.setStateInformation (saved.getData(), (int) saved.getSize());
                i.setCurrentProgram (42);
            } },
        { "state, program 42 twice with the loop running", [&] (AudioPluginInstance& i)
            {
                i.setStateInformation (saved.getData(), (int) saved.getSize());
                i.setCurrentProgram (42);
                testing_support::pumpMessages (50);
                i.setCurrentProgram (42);
            } },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.what);
        auto second = load();
        ASSERT_NE (second, nullptr);
        order.calls (*second);
        settle (*second);

        EXPECT_EQ (second->getCurrentProgram(), 42);
        EXPECT_EQ (steps (*second), edited);
        EXPECT_EQ (staleTexts (*second), StringArray());
        EXPECT_EQ (bankChunk (stateOf (*second)), bankChunk (saved));
    }
}

// Fault: host parameters 105-119 had no title, which VST3 requires (the SDK's
// validator fails a module on it).
TEST_F (HostedVst3Sync, EveryParameterHasATitle)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    for (auto* parameter : instance->getParameters())
    {
        EXPECT_FALSE (parameter->getName (128).trim().isEmpty()) << parameter->getParameterIndex();
        EXPECT_FALSE (parameter->getName (8).trim().isEmpty()) << parameter->getParameterIndex();
    }

    EXPECT_EQ (instance->getParameters()[105]->getName (128), "Knob 1");
    EXPECT_EQ (instance->getParameters()[108]->getName (128), "Knob 4");
    EXPECT_EQ (instance->getParameters()[112]->getName (128), "Reserved");
    EXPECT_EQ (instance->getParameters()[104]->getName (128), "Seq 4 Dest");
}
