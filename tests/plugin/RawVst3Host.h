#pragma once

#include <juce_core/juce_core.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>
#include "support/Vst3HostApplication.h"
#include <dlfcn.h>
#include <cstring>
#include <vector>

// A minimal VST3 host: the module opened with dlopen and driven through its
// factory, a component and an edit controller joined through their
// connection points, as hosts that are not built on JUCE do it. Unlike JUCE's
// own hosting classes it does not bring the controller in line with the
// component when it creates them, so what the controller holds before anything
// is reported to it can be read. (The interface identifiers and the SDK's
// memory stream come from the JUCE build the tests link.)
namespace raw_vst3
{
    using namespace Steinberg;

    using vst3_host::HostApplication;
    using vst3_host::queryAs;

    // The module file (the shared object inside the bundle), entered for as
    // long as this object lives, with its factory and the class of its audio
    // component; the edit controller's class is the one the component names.
    struct Module
    {
        explicit Module (const char* path)
            : handle (dlopen (path, RTLD_NOW | RTLD_LOCAL))
        {
            if (handle == nullptr)
                return;

            using EntryProc = bool (*) (void*);
            using FactoryProc = IPluginFactory* (PLUGIN_API*)();

            if (auto entry = reinterpret_cast<EntryProc> (dlsym (handle, "ModuleEntry")))
                entered = entry (handle);

            if (auto getFactory = reinterpret_cast<FactoryProc> (dlsym (handle, "GetPluginFactory")))
                factory = getFactory();

            if (factory == nullptr)
                return;

            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info {};

                if (factory->getClassInfo (i, &info) != kResultOk)
                    continue;

                if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                {
                    std::memcpy (componentClass, info.cid, sizeof (TUID));
                    haveComponent = true;
                }
            }
        }

        ~Module()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto exitProc = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                    exitProc();

            if (handle != nullptr)
                dlclose (handle);
        }

        bool usable() const   { return factory != nullptr && haveComponent; }

        void* handle = nullptr;
        bool entered = false, haveComponent = false;
        IPluginFactory* factory = nullptr;
        TUID componentClass {};
    };

    // One instance: a component and its edit controller, initialised and
    // connected, and nothing more.
    struct Instance
    {
        Instance (Module& module, HostApplication& host)
        {
            if (! module.usable())
                return;

            void* object = nullptr;

            if (module.factory->createInstance (module.componentClass, Vst::IComponent::iid, &object) != kResultOk)
                return;

            component = static_cast<Vst::IComponent*> (object);

            if (component->initialize (&host) != kResultOk)
                return;

            TUID controllerClass {};

            if (component->getControllerClassId (controllerClass) != kResultOk)
                return;

            object = nullptr;

            if (module.factory->createInstance (controllerClass, Vst::IEditController::iid, &object) != kResultOk)
                return;

            controller = static_cast<Vst::IEditController*> (object);

            if (controller->initialize (&host) != kResultOk)
                return;

            componentPoint = queryAs<Vst::IConnectionPoint> (component);
            controllerPoint = queryAs<Vst::IConnectionPoint> (controller);

            if (componentPoint == nullptr || controllerPoint == nullptr)
                return;

            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            connected = true;
        }

        ~Instance()
        {
            if (connected)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            for (auto* point : { componentPoint, controllerPoint })
                if (point != nullptr)
                    point->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }

        bool usable() const   { return connected; }

        // Every parameter the controller describes, in its order.
        std::vector<Vst::ParameterInfo> parameterInfos() const
        {
            std::vector<Vst::ParameterInfo> infos;

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};

                if (controller->getParameterInfo (i, info) == kResultOk)
                    infos.push_back (info);
            }

            return infos;
        }

        // The plug-in's own parameters: all but the wrapper's bypass and program.
        std::vector<Vst::ParameterInfo> ownParameters() const
        {
            std::vector<Vst::ParameterInfo> own;

            for (const auto& info : parameterInfos())
                if ((info.flags & (Vst::ParameterInfo::kIsBypass | Vst::ParameterInfo::kIsProgramChange)) == 0)
                    own.push_back (info);

            return own;
        }

        // What the controller holds of each of the plug-in's own parameters.
        std::vector<double> ownValues() const
        {
            std::vector<double> values;

            for (const auto& info : ownParameters())
                values.push_back (controller->getParamNormalized (info.id));

            return values;
        }

        // A project's state given back as hosts do: to the component, then
        // the same bytes to the controller.
        void restore (const juce::MemoryBlock& state)
        {
            MemoryStream stream;
            int32 written = 0;
            stream.write (const_cast<void*> (state.getData()), (int32) state.getSize(), &written);
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            component->setState (&stream);
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (&stream);
        }

        // What JUCE's hosting classes do once an instance is made: the
        // controller is given the component's state and reads every value.
        void syncController()
        {
            MemoryStream stream;
            component->getState (&stream);
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (&stream);
        }

        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        bool connected = false;
    };
}
