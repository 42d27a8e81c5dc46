/*
 * Asks the VST3 host context for its IHostApplication and returns its trimmed name. It returns an
 * empty string for a null context, a refused query or a failed getName.
 */
#include "synth/Vst3HostName.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

juce::String vst3HostName (Steinberg::FUnknown* hostContext)
{
    using namespace Steinberg;

    if (hostContext == nullptr)
        return {};

    void* object = nullptr;

    if (hostContext->queryInterface (Vst::IHostApplication::iid, &object) != kResultOk || object == nullptr)
        return {};

    auto* host = static_cast<Vst::IHostApplication*> (object);
    Vst::String128 name {};
    juce::String result;

    if (host->getName (name) == kResultOk)
    {
        name[127] = 0;   // a host that fills all 128 characters ends here
        result = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    }

    // The successful queryInterface added a reference, which is given back here whether or not
    // getName succeeded.
    host->release();
    return result.trim();
}
