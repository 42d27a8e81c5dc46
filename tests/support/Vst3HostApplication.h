#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <cstring>

// What every small VST3 host of the tests needs, on Linux and in the Windows
// load check alike.
namespace vst3_host
{
    using namespace Steinberg;

    // The host object handed to initialize(): a name and nothing to create.
    // It lives as long as the instances it is given to, so it counts no
    // references. (Interfaces of this kind are released, never deleted
    // through the base.)
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
    class HostApplication final : public Vst::IHostApplication
    {
    public:
        explicit HostApplication (const char16_t* hostName = u"Vantorel test host") : hostName (hostName) {}

        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            size_t length = 0;

            while (hostName[length] != 0 && length < 127)
                ++length;

            std::memcpy (name, hostName, length * sizeof (char16_t));
            name[length] = 0;
            return kResultOk;
        }

        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kNotImplemented;
        }

        tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (requested, FUnknown::iid)
                 || FUnknownPrivate::iidEqual (requested, Vst::IHostApplication::iid))
            {
                *obj = static_cast<Vst::IHostApplication*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

    private:
        const char16_t* hostName;
    };
   #pragma GCC diagnostic pop

    // object's interface of the given kind, or null.
    template <typename Interface>
    Interface* queryAs (FUnknown* object)
    {
        void* result = nullptr;

        if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
            return nullptr;

        return static_cast<Interface*> (result);
    }
}
