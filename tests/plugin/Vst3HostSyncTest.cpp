#include "Vst3Loader.h"
#include "Vst3State.h"
#include "RawVst3Host.h"
#include "support/MessagePump.h"
#include "synth/DSI_Program.h"
#include "synth/RavlexAudioProcessor.h"
#include <cmath>
#include <mutex>
#include <set>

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
            testing_support::pumpUntil ([&] { return staleTexts (instance).isEmpty(); }, 20000);   // TSan on a busy machine: past 3 s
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

// Fault: every parameter declared a default of 0 and no steps, so a host's
// "reset to default" meant 0 for every program parameter, and switches and
// value lists showed as continuous knobs that recorded automation between
// their values. Each now declares what a fresh instance holds as its default,
// and its range + 1 steps; a switch has two steps, the VST3 form of a switch.
TEST_F (HostedVst3Sync, EveryDefaultIsTheFreshValueAndEveryParameterStepsThroughItsRange)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();

    // What the host holds once it has made the instance: the plug-in's values.
    for (int i = 0; i < HostParam::count; ++i)
    {
        auto* parameter = parameters[i];
        SCOPED_TRACE (parameter->getName (64));
        const int range = RavlexAudioProcessor::hostRange (i, tables.state);

        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), parameter->getValue());
        EXPECT_TRUE (parameter->isDiscrete());
        EXPECT_EQ (parameter->getNumSteps(), range + 1);
    }

    struct Case { int index; const char* name; float value; int steps; };
    for (const auto c : { Case { 1, "OSC1 Fine Tune", 0.5f, 101 },
                          Case { 4, "OSC1 Kbd On/Off", 1.0f, 2 },
                          Case { 20, "Filter Freq", 140.0f / 164.0f, 165 },
                          Case { 40, "Program Volume", 10.0f / 12.0f, 13 },
                          Case { 184, "PROGRAM", 0.0f, 128 },
                          Case { 192, "VOLUME", 100.0f / 127.0f, 128 },
                          Case { 217, "BANK", 0.0f, 3 },
                          Case { 441, "PITCHBEND", 0.0f, 16364 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (parameters[c.index]->getName (64), c.name);
        EXPECT_FLOAT_EQ (parameters[c.index]->getDefaultValue(), c.value);
        EXPECT_EQ (parameters[c.index]->getNumSteps(), c.steps);
    }
}

//==============================================================================
// The built VST3 module in a host that is not built on JUCE: the edit
// controller as such a host finds it, before the host has given it anything.
namespace
{
    using namespace Steinberg;

    struct RawVst3 : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (module.usable()) << VANTOREL_VST3_BINARY;
            instance = std::make_unique<raw_vst3::Instance> (module, host);
            ASSERT_TRUE (instance->usable());
            ASSERT_EQ (instance->ownParameters().size(), (size_t) HostParam::count);
        }

        void TearDown() override   { instance.reset(); }

        // Whether a normalised value lies on one of stepCount + 1 steps.
        static bool onStep (double value, int32 stepCount)
        {
            return std::abs (value - std::round (value * stepCount) / stepCount) < 1.0e-6;
        }

        static juce::String title (const Vst::ParameterInfo& info)
        {
            return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
        }

        raw_vst3::HostApplication host;
        raw_vst3::Module module { VANTOREL_VST3_BINARY };
        std::unique_ptr<raw_vst3::Instance> instance;
        hosted::Tables tables;
    };
}

// Fault: a host that reads the controller before the plug-in reports anything
// (Ardour does) held 0 where a fresh instance holds the default program's
// value ("OSC1 Fine Tune" 0 instead of 0.5) and 0 for "VOLUME": JUCE's VST3
// wrapper starts its controller's values at the declared defaults.
TEST_F (RawVst3, AHostReadingTheControllerFirstGetsThePluginsValues)
{
    const auto first = instance->ownValues();

    // Given the component's state, the controller reads every value the
    // processor holds, as JUCE's own hosting classes make it do at once.
    instance->syncController();
    const auto plugins = instance->ownValues();
    const auto infos = instance->ownParameters();

    for (int i = 0; i < HostParam::count; ++i)
        EXPECT_EQ (first[(size_t) i], plugins[(size_t) i]) << title (infos[(size_t) i]);

    EXPECT_FLOAT_EQ ((float) plugins[1], 0.5f);
    EXPECT_FLOAT_EQ ((float) plugins[HostParam::volume], 100.0f / 127.0f);
}

// A host restoring a project gives the state to the component and then to the
// controller: afterwards the controller holds the restored program's values,
// for every parameter, and a further look finds nothing else to move.
TEST_F (RawVst3, AfterAStateRestoreTheControllerHoldsThePluginsValues)
{
    const auto fresh = instance->ownValues();

    // A program unlike the default one in every parameter, as the edit buffer.
    const DSI_Program defaultProgram;
    auto chunk = hosted::craftedChunk();
    auto* editBuffer = static_cast<juce::uint8*> (chunk.getData()) + hosted::editBufferAt;

    for (int i = 0; i < hosted::numProgramParams; ++i)
    {
        const int range = tables.range (i);
        const int byte = defaultProgram.getData()[i];
        editBuffer[i] = (juce::uint8) ((byte + 1 + i % range) % (range + 1));
        ASSERT_NE (tables.hostValue (i, editBuffer[i]), tables.hostValue (i, byte)) << i;
    }

    instance->restore (chunk);
    const auto restored = instance->ownValues();

    for (int i = 0; i < HostParam::count; ++i)
    {
        if (i < hosted::numProgramParams)
            EXPECT_FLOAT_EQ ((float) restored[(size_t) i], tables.hostValue (i, editBuffer[i])) << i;
        else
            EXPECT_EQ (restored[(size_t) i], fresh[(size_t) i]) << i;
    }

    instance->syncController();
    EXPECT_EQ (instance->ownValues(), restored);
}

// The parameter checks of the SDK's validator (not on this machine), made on
// every parameter the controller describes, the wrapper's own included:
// identifiers, titles and units, defaults and steps, flags, current values.
// They once passed with every default 0 and no steps declared: the values were
// read before the controller held the processor's, so their checks repeated
// the default checks, and without steps the step checks were skipped. The
// values are read once the controller has the processor's, and the plug-in's
// own parameters, whole values 0..range, must declare that range as steps.
TEST_F (RawVst3, ValidatorsParameterChecksNoLongerPassOnDefaultsWithoutSteps)
{
    instance->syncController();

    const auto infos = instance->parameterInfos();
    ASSERT_EQ (infos.size(), (size_t) HostParam::count + 2);

    const auto own = instance->ownParameters();
    for (int i = 0; i < HostParam::count; ++i)
        EXPECT_EQ (own[(size_t) i].stepCount, RavlexAudioProcessor::hostRange (i, tables.state)) << title (own[(size_t) i]);

    std::set<Vst::UnitID> units { Vst::kRootUnitId };

    if (auto* unitInfo = raw_vst3::queryAs<Vst::IUnitInfo> (instance->controller))
    {
        for (int32 u = 0; u < unitInfo->getUnitCount(); ++u)
        {
            Vst::UnitInfo unit {};

            if (unitInfo->getUnitInfo (u, unit) == kResultOk)
                units.insert (unit.id);
        }

        unitInfo->release();
    }

    std::set<int32> ids;
    int bypass = 0, programChange = 0;

    for (const auto& info : infos)
    {
        SCOPED_TRACE (title (info));
        EXPECT_GE ((int32) info.id, 0);
        EXPECT_TRUE (ids.insert ((int32) info.id).second) << "identifier used twice";
        EXPECT_FALSE (title (info).isEmpty());
        EXPECT_EQ (units.count (info.unitId), 1u);

        EXPECT_GE (info.stepCount, 0);
        EXPECT_GE (info.defaultNormalizedValue, 0.0);
        EXPECT_LE (info.defaultNormalizedValue, 1.0);

        const auto value = instance->controller->getParamNormalized (info.id);
        EXPECT_GE (value, 0.0);
        EXPECT_LE (value, 1.0);

        if (info.stepCount > 0)
        {
            EXPECT_TRUE (onStep (info.defaultNormalizedValue, info.stepCount)) << info.defaultNormalizedValue;
            EXPECT_TRUE (onStep (value, info.stepCount)) << value;
        }

        const bool readOnly = (info.flags & Vst::ParameterInfo::kIsReadOnly) != 0;
        const bool automatable = (info.flags & Vst::ParameterInfo::kCanAutomate) != 0;
        EXPECT_FALSE (readOnly && automatable);

        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
        {
            ++bypass;
            EXPECT_EQ (info.stepCount, 1);
        }

        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            ++programChange;
            EXPECT_EQ (info.stepCount, 127);
        }
    }

    EXPECT_EQ (bypass, 1);
    EXPECT_EQ (programChange, 1);
}

// A host thread that is not the module's message thread sets program
// parameters of each kind through the edit controller, several values in a
// row, and reads each one's text back at once (the controller asks the
// plug-in for the text of the value it holds). The module's automation worker
// stored the byte of each value as it sent it, also when the host had stored a
// newer one meanwhile, so the text read was the value's before.
TEST_F (RawVst3, AHostThreadNoLongerReadsTheTextOfAnOlderValueThanTheOneItSet)
{
    instance->syncController();
    const auto infos = instance->ownParameters();
    constexpr int rounds = 300, valuesInARow = 5;
    int reads = 0;
    juce::StringArray wrong;

    for (int r = 0; r < rounds; ++r)
        for (const int index : hosted::parameterKinds)
            for (int k = 0; k < valuesInARow; ++k)
            {
                const auto id = infos[(size_t) index].id;
                const int value = hosted::valueInARow (tables.range (index), r * valuesInARow + k);
                const double hostValue = tables.hostValue (index, value);
                instance->controller->setParamNormalized (id, hostValue);

                Vst::String128 text {};
                instance->controller->getParamStringByValue (id, hostValue, text);
                const juce::String read (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
                const auto expected = tables.text (index, (float) hostValue);
                ++reads;

                if (read != expected)
                    wrong.add ("parameter " + juce::String (index) + " set to " + expected + " reads " + read);
            }

    EXPECT_EQ (wrong.size(), 0) << "of " << reads << " reads, e.g. " << wrong.joinIntoString ("; ").substring (0, 600);
}
