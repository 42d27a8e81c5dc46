#pragma once

#include <pluginterfaces/fst/aeffectx.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <dlfcn.h>
#include <array>
#include <mutex>
#include <vector>

// A minimal VST2 host: a module opened with dlopen and driven through its raw
// entry point and dispatcher (JUCE's own VST2 hosting is not used with these
// interface headers), with a host callback that records what the module asks
// of the host and the MIDI events it hands over after each block.
namespace raw_vst2
{
    using EntryPoint = AEffect* (*) (audioMasterCallback);
    using Bytes = std::vector<juce::uint8>;
    using Messages = std::vector<Bytes>;

    // The host's "update display" request, by its number in the VST2 interface.
    constexpr int updateDisplayOpcode = 42;

    // What the modules asked of the host, from any of their threads.
    class HostLog
    {
    public:
        void forget()
        {
            const std::lock_guard<std::mutex> sl (lock);
            calls.fill (0);
            midi.clear();
        }

        int count (int opcode)
        {
            const std::lock_guard<std::mutex> sl (lock);
            return juce::isPositiveAndBelow (opcode, (int) calls.size()) ? calls[(size_t) opcode] : 0;
        }

        // Every MIDI event handed over since the last call, in order.
        Messages takeMidi()
        {
            const std::lock_guard<std::mutex> sl (lock);
            auto taken = midi;
            midi.clear();
            return taken;
        }

        void record (int opcode, void* ptr)
        {
            const std::lock_guard<std::mutex> sl (lock);

            if (juce::isPositiveAndBelow (opcode, (int) calls.size()))
                ++calls[(size_t) opcode];

            if (opcode != audioMasterProcessEvents || ptr == nullptr)
                return;

            const auto* events = static_cast<const t_fstEvents*> (ptr);

            for (int i = 0; i < events->numEvents; ++i)
            {
                const auto* event = events->events[i];

                if (event != nullptr && event->type == kVstMidiType)
                {
                    const auto* data = reinterpret_cast<const t_fstMidiEvent*> (event)->midiData;
                    const int size = juce::MidiMessage::getMessageLengthFromFirstByte (data[0]);
                    midi.push_back (Bytes (data, data + juce::jlimit (1, 3, size)));
                }
            }
        }

    private:
        std::mutex lock;
        std::array<int, 128> calls {};
        Messages midi;
    };

    inline HostLog& hostLog()
    {
        static HostLog log;
        return log;
    }

    inline t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* ptr, float)
    {
        if (opcode == audioMasterVersion)
            return 2400;

        hostLog().record (opcode, ptr);

        switch (opcode)
        {
            case audioMasterGetSampleRate:  return 48000;
            case audioMasterGetBlockSize:   return 512;
            default:                        return 0;
        }
    }

    // A module file, loaded for as long as this object lives.
    struct Module
    {
        explicit Module (const char* path)   : handle (dlopen (path, RTLD_NOW | RTLD_LOCAL)) {}
        ~Module()                            { if (handle != nullptr) dlclose (handle); }

        template <typename Function>
        Function find (const char* name) const
        {
            return handle != nullptr ? reinterpret_cast<Function> (dlsym (handle, name)) : nullptr;
        }

        void* handle;
    };

    // One instance of the module's effect, opened as a host opens it.
    struct Effect
    {
        explicit Effect (const Module& module)
        {
            if (auto entry = module.find<EntryPoint> ("VSTPluginMain"))
                effect = entry (&hostCallback);

            if (effect != nullptr)
                dispatch (effOpen);
        }

        ~Effect()
        {
            if (effect == nullptr)
                return;

            if (running)
                dispatch (effMainsChanged, 0, 0);

            dispatch (effClose);
        }

        t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        juce::String text (int opcode, int index = 0)
        {
            char buffer[256] = {};
            dispatch (opcode, index, 0, buffer);
            return juce::String (buffer);
        }

        bool canDo (const char* what)
        {
            return dispatch (effCanDo, 0, 0, const_cast<char*> (what)) == 1;
        }

        // Audio on: 48 kHz, blocks of 512.
        void start()
        {
            dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
            dispatch (effSetBlockSize, 0, 512);
            dispatch (effMainsChanged, 0, 1);
            running = true;
        }

        // One block of silence through processReplacing.
        void process()
        {
            std::vector<float> inL (512), inR (512), outL (512), outR (512);
            float* inputs[] = { inL.data(), inR.data() };
            float* outputs[] = { outL.data(), outR.data() };
            effect->processReplacing (effect, inputs, outputs, 512);
        }

        // The MIDI events the host gets with the next block.
        Messages nextBlock()
        {
            hostLog().takeMidi();
            process();
            return hostLog().takeMidi();
        }

        juce::MemoryBlock chunk (int kind)
        {
            void* data = nullptr;
            const auto size = dispatch (effGetChunk, kind, 0, &data);
            return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
        }

        void setChunk (int kind, const juce::MemoryBlock& block)
        {
            juce::MemoryBlock copy (block);
            dispatch (effSetChunk, kind, (t_fstPtrInt) copy.getSize(), copy.getData());
        }

        AEffect* effect = nullptr;
        bool running = false;
    };

    inline Bytes bytes (std::initializer_list<int> values)
    {
        Bytes b;

        for (auto v : values)
            b.push_back ((juce::uint8) v);

        return b;
    }
}
