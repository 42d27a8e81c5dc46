#include <gtest/gtest.h>
#include <pluginterfaces/fst/aeffectx.h>
#include "HostedPrograms.h"
#include <dlfcn.h>
#include <atomic>
#include <cstring>
#include <vector>

// The VST2 module through its raw entry point, as a VST2 host drives it around
// a project's save and reload: what the host reads of the program parameters,
// and what the module asks of the host while programs change.
namespace
{
    using namespace juce;
    using hosted::numProgramParams;
    using EntryPoint = AEffect* (*) (audioMasterCallback);

    // The host's update-display request, by its number in the VST2 interface.
    constexpr int updateDisplayOpcode = 42;

    // What the modules asked of the host (from any of their threads).
    struct HostLog
    {
        std::atomic<int> automations { 0 }, gestures { 0 }, displayUpdates { 0 };
        std::atomic<uint32> lastCall { 0 };

        void forget() { automations = 0; gestures = 0; displayUpdates = 0; }
    };

    HostLog hostLog;

    t_fstPtrInt hostCallback (AEffect*, int opcode, int index, t_fstPtrInt, void*, float)
    {
        if (opcode == audioMasterVersion)
            return 2400;

        if (opcode == audioMasterAutomate && index < numProgramParams)
            ++hostLog.automations;
        else if ((opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) && index < numProgramParams)
            ++hostLog.gestures;
        else if (opcode == updateDisplayOpcode)
            ++hostLog.displayUpdates;

        hostLog.lastCall = Time::getMillisecondCounter();
        return 0;
    }

    // One instance of the module, opened as a host opens it.
    struct Effect
    {
        explicit Effect (void* module)
        {
            auto entry = reinterpret_cast<EntryPoint> (dlsym (module, "VSTPluginMain"));
            effect = entry != nullptr ? entry (&hostCallback) : nullptr;

            if (effect != nullptr)
                dispatch (effOpen);
        }

        ~Effect()
        {
            if (effect != nullptr)
                dispatch (effClose);
        }

        t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        std::vector<float> values()
        {
            std::vector<float> result;

            for (int i = 0; i < numProgramParams; ++i)
                result.push_back (effect->getParameter (effect, i));

            return result;
        }

        MemoryBlock chunk (int kind)
        {
            void* data = nullptr;
            const auto size = dispatch (effGetChunk, kind, 0, &data);
            return data != nullptr && size > 0 ? MemoryBlock (data, (size_t) size) : MemoryBlock();
        }

        void setChunk (int kind, const MemoryBlock& block)
        {
            MemoryBlock copy (block);
            dispatch (effSetChunk, kind, (t_fstPtrInt) copy.getSize(), copy.getData());
        }

        int program()               { return (int) dispatch (effGetProgram); }
        void selectProgram (int p)  { dispatch (effSetProgram, 0, p); }

        // Waits until the module has finished what the last calls started:
        // its values stand still and it has not called the host for a while.
        void settle()
        {
            const auto end = Time::getMillisecondCounter() + 10000;
            auto last = values();
            auto stillSince = Time::getMillisecondCounter();

            while (Time::getMillisecondCounter() < end)
            {
                Thread::sleep (20);
                const auto now = values();
                const auto time = Time::getMillisecondCounter();

                if (now != last)
                {
                    last = now;
                    stillSince = time;
                }

                if (time - jmax (stillSince, hostLog.lastCall.load()) > 300)
                    return;
            }
        }

        AEffect* effect = nullptr;
    };

    struct Vst2HostSync : ::testing::Test
    {
        void SetUp() override
        {
            module = dlopen (VANTOREL_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE (module, nullptr) << dlerror();
        }

        void TearDown() override
        {
            if (module != nullptr)
                dlclose (module);
        }

        std::unique_ptr<Effect> open()
        {
            auto effect = std::make_unique<Effect> (module);
            EXPECT_NE (effect->effect, nullptr);
            return effect->effect != nullptr ? std::move (effect) : nullptr;
        }

        std::vector<float> slotValues (int slot)
        {
            const auto record = hosted::craftedRecord (slot, {});
            std::vector<float> values;

            for (int i = 0; i < numProgramParams; ++i)
                values.push_back (tables.hostValue (i, record[(size_t) i]));

            return values;
        }

        void* module = nullptr;
        hosted::Tables tables;
    };
}

// Fault: a host that selected the current program after loading the bank
// chunk lost the edited program ("OSC1 Freq" read 0 before saving and 0.2,
// the stored program's value, after the reload).
TEST_F (Vst2HostSync, NoLostEditsAfterRandomParameterSetsAReloadAndTheHostsProgramSelection)
{
    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE (seed);
        auto first = open();
        ASSERT_NE (first, nullptr);

        Random random (seed);
        for (int i = 0; i < first->effect->numParams; ++i)
            first->effect->setParameter (first->effect, i, random.nextFloat());

        first->settle();
        const auto read = first->values();
        const int program = first->program();
        const auto bank = first->chunk (0);
        ASSERT_EQ (bank.getSize(), (size_t) hosted::chunkSize);

        auto second = open();
        ASSERT_NE (second, nullptr);
        second->setChunk (0, bank);
        second->selectProgram (program);
        second->settle();

        EXPECT_EQ (second->program(), program);
        const auto reloaded = second->values();

        for (int i = 0; i < numProgramParams; ++i)
            EXPECT_EQ (read[(size_t) i], reloaded[(size_t) i]) << i;
    }
}

// Every order of a host's calls around a chunk load seen in JUCE's VST2
// wrapper and its VST2 host keeps the edited program.
TEST_F (Vst2HostSync, UnsavedEditsSurviveEveryHostOrderAroundAChunkLoad)
{
    auto first = open();
    ASSERT_NE (first, nullptr);
    first->setChunk (0, hosted::craftedChunk());
    first->effect->setParameter (first->effect, 20, 0.25f);
    first->settle();

    const auto edited = first->values();
    const auto bank = first->chunk (0);
    ASSERT_EQ (first->program(), 42);
    ASSERT_NE (edited, slotValues (42));

    struct Order { const char* what; std::function<void (Effect&)> calls; };
    const std::vector<Order> orders =
    {
        { "bank chunk",                              [&] (Effect& e) { e.setChunk (0, bank); } },
        { "bank chunk, saved program",               [&] (Effect& e) { e.setChunk (0, bank); e.selectProgram (42); } },
        { "program 0 on open, bank chunk, saved program", [&] (Effect& e) { e.selectProgram (0); e.setChunk (0, bank); e.selectProgram (42); } },
        { "bank chunk, the program it reports",      [&] (Effect& e) { e.setChunk (0, bank); e.selectProgram (e.program()); } },
        { "bank chunk, saved program twice",         [&] (Effect& e) { e.setChunk (0, bank); e.selectProgram (42); e.selectProgram (42); } },
        { "bank chunk, saved program, its program chunk", [&] (Effect& e)
            {
                const auto programChunk = first->chunk (1);
                e.setChunk (0, bank);
                e.selectProgram (42);
                e.setChunk (1, programChunk);
            } },
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.what);
        auto second = open();
        ASSERT_NE (second, nullptr);
        order.calls (*second);

        EXPECT_EQ (second->program(), 42);
        EXPECT_EQ (second->values(), edited);
        EXPECT_EQ (second->chunk (0).getSize(), (size_t) hosted::chunkSize);
    }
}

// A host program selection, then all 184 values read: the slot's values. The
// host is asked to refresh its display, and nothing is sent as automation.
TEST_F (Vst2HostSync, AProgramSelectionShowsTheSlotsValuesAndRefreshesTheDisplay)
{
    auto effect = open();
    ASSERT_NE (effect, nullptr);
    effect->setChunk (0, hosted::craftedChunk());
    effect->settle();

    for (const int slot : { 7, 99, 0, 127 })
    {
        SCOPED_TRACE (slot);
        hostLog.forget();
        effect->selectProgram (slot);

        EXPECT_EQ (effect->program(), slot);
        EXPECT_EQ (effect->values(), slotValues (slot));

        const auto end = Time::getMillisecondCounter() + 5000;
        while (hostLog.displayUpdates.load() == 0 && Time::getMillisecondCounter() < end)
            Thread::sleep (5);

        effect->settle();
        EXPECT_GE (hostLog.displayUpdates.load(), 1);
        EXPECT_EQ (hostLog.automations.load(), 0);
        EXPECT_EQ (hostLog.gestures.load(), 0);
    }
}
