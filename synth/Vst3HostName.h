#pragma once

#include <juce_core/juce_core.h>

namespace Steinberg
{
    class FUnknown;
}

// The name a VST3 host gives itself (its IHostApplication's getName), read
// from the host context the VST3 wrapper hands over; empty when the context
// is null or answers no name. The VST3 interface headers stay in the .cpp.
juce::String vst3HostName (Steinberg::FUnknown* hostContext);
