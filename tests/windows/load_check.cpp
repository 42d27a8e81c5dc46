// Loads the two Windows modules the way hosts do and checks what they report:
//
//   Vantorel.vst3  LoadLibrary of Contents\x86_64-win\Vantorel.vst3 in the bundle,
//                  InitDll, the factory and its classes, a component with its
//                  buses, an edit controller joined to it with its 443
//                  parameters, shutdown, ExitDll.
//   Vantorel.dll   VSTPluginMain with a small host callback, the effect's
//                  fields (184 parameters), its names, MIDI abilities and state
//                  chunks, effClose.
//
// It also checks that the plug-in keeps its files in the folder "RavlexSettings"
// beside the user's application-data folder that the shell reports.
//
// Usage: vantorel_load_check --vst3 <Vantorel.vst3 bundle folder>
//                            --vst2 <Vantorel.dll> [--vst2-params <count>]
// Exit code: 0 when everything is as expected, 1 when anything differs,
// 2 for a bad command line.

#include <windows.h>
#include <shlobj.h>

#define INIT_CLASS_IID
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>
#undef INIT_CLASS_IID

#include <pluginterfaces/fst/fst.h>
#include "support/Vst3HostApplication.h"
#include "windows/WideText.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
    //==============================================================================
    // What both modules must report.
    constexpr const char* productName = "Vantorel";
    // Compared with the VST3 factory's vendor, with each class's vendor and with the VST2 vendor
    // string, so one wrong value fails in every one of those places.
    constexpr const char* vendorName = "Brennmarok";
    constexpr const char* versionText = "3.0.0";
    // Compared with the whole sub-categories field of each class, so a class that lists more
    // categories than this one does not match.
    constexpr const char* vst3SdkText = "VST 3.7.2";
    constexpr const char* vst3SubCategories = "Fx";
    // Eight bytes with no terminating zero, so sizeof gives 8. classIdEndsWithCodes compares them
    // with bytes 8 to 15 of each 16-byte class id.
    constexpr const char classIdTail[] = { 'Z', 'q', 'k', 't', 'R', 'x', 'w', 'p' };

    // CCONST packs the four characters into one 32-bit value, which must equal the effect's
    // uniqueID. They are the last four characters of classIdTail.
    constexpr int vst2UniqueId = CCONST ('R', 'x', 'w', 'p');
    constexpr int vst2Version = 300;
    constexpr int vst2DefaultParameterCount = 184;
    // Counted in checkController by skipping every parameter whose info carries the bypass or
    // program-change flag.
    constexpr int vst3ParameterCount = 443;   // besides the wrapper's own bypass and program parameters
    constexpr int programCount = 128;
    constexpr int audioChannels = 2;
    // Exact byte counts that effGetChunk must return: the bank for index 0 and the current program
    // for index 1.
    constexpr VstIntPtr bankChunkSize = 33050;
    constexpr VstIntPtr programChunkSize = 285;
    // Only the first strlen bytes of a chunk are compared with the header, so the chunk need not
    // hold the terminating zero.
    constexpr const char* bankChunkHeader = "MophoPluginBankVersion100";
    constexpr const char* programChunkHeader = "MophoPluginSettingsVersion100";

    // findSettingsPlace builds two paths from this name: one beside the application-data folder,
    // where the folder must exist, and one inside it, where it must not.
    constexpr const wchar_t* settingsFolderName = L"RavlexSettings";
    // Expected right after the component is initialized or the VST2 effect is opened, and checked
    // once more at the end of the run.
    constexpr const wchar_t* startupFiles[] = { L"mphedstd.dat", L"mhdplports.dat" };
    // Watched by ShutdownWrite across the VST3 terminate and across effClose.
    constexpr const wchar_t* shutdownFile = L"dataDsk.mph";

    //==============================================================================
    // Fixed-size text fields that may lack their terminating zero.
    std::string fieldText (const char* field, size_t size)
    {
        // strnlen stops at the first zero or at size, whichever comes first. A 64-byte field
        // filled with letters gives 64 characters and is not read past its end.
        return std::string (field, strnlen (field, size));
    }

    //==============================================================================
    class Report
    {
    public:
        // Each line is flushed at once, so the output so far survives a crash inside a module.
        void check (bool ok, const std::string& what, const std::string& seen)
        {
            std::printf ("%s %s: %s\n", ok ? "ok  " : "FAIL", what.c_str(), seen.c_str());
            std::fflush (stdout);
            // The conditional picks which counter to increment, so every call adds exactly one to
            // passed or to failed.
            ++(ok ? passed : failed);
        }

        void equal (const std::string& what, const std::string& seen, const std::string& expected)
        {
            // The expected value is printed only on a mismatch: "3.0.1" against "3.0.0" prints
            // "3.0.1", expected "3.0.0".
            check (seen == expected, what, seen == expected ? "\"" + seen + "\""
                                                            : "\"" + seen + "\", expected \"" + expected + "\"");
        }

        // Integer overload for counts, result codes and AEffect fields. Widening them all to long
        // long lets int32, tresult and VstIntPtr values be compared alike.
        void equal (const std::string& what, long long seen, long long expected)
        {
            check (seen == expected, what, seen == expected ? std::to_string (seen)
                                                            : std::to_string (seen) + ", expected " + std::to_string (expected));
        }

        // Touches neither counter, so a note can never make the run fail.
        void note (const std::string& what, const std::string& seen)
        {
            std::printf ("     %s: %s\n", what.c_str(), seen.c_str());
        }

        int summary() const
        {
            std::printf ("load-check: %d passed, %d failed\n", passed, failed);
            std::fflush (stdout);
            // The exit code depends only on the failed count: 0 when it is zero, 1 otherwise.
            return failed == 0 ? 0 : 1;
        }

    private:
        int passed = 0, failed = 0;
    };

    //==============================================================================
    // Files and folders.
    bool isFolder (const std::wstring& path)
    {
        const auto attributes = GetFileAttributesW (path.c_str());
        // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, including the
        // directory bit. That case is therefore ruled out before the mask is tested.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    bool isFile (const std::wstring& path)
    {
        const auto attributes = GetFileAttributesW (path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    // Last write time in 100 ns units; 0 when the file does not exist.
    unsigned long long lastWriteTime (const std::wstring& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data {};

        // Any failure, such as a missing file, gives 0. Callers treat 0 as "no file".
        if (! GetFileAttributesExW (path.c_str(), GetFileExInfoStandard, &data))
            return 0;

        // The two 32-bit halves are joined into one count, so two write times can be compared with
        // a single >.
        return ((unsigned long long) data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    }

    std::wstring parentOf (std::wstring path)
    {
        // Trailing separators are dropped first, so "C:\a\b\" gives "C:\a" rather than "C:\a\b".
        while (! path.empty() && (path.back() == L'\\' || path.back() == L'/'))
            path.pop_back();

        const auto separator = path.find_last_of (L"\\/");
        // A path without any separator has no parent here and gives an empty string.
        return separator == std::wstring::npos ? std::wstring() : path.substr (0, separator);
    }

    std::wstring fileNameOf (const std::wstring& path)
    {
        const auto separator = path.find_last_of (L"\\/");
        // Trailing separators are not stripped here: a path that ends in a separator gives an
        // empty name.
        return separator == std::wstring::npos ? path : path.substr (separator + 1);
    }

    // Where the settings must be (folder, a sibling of appData) and where they must not appear
    // (roamingFolder, inside appData).
    struct SettingsPlace
    {
        std::wstring appData, folder, roamingFolder;
        bool createdByThisRun = false;   // the folder did not exist when the check started

        // name is a bare file name taken from startupFiles or shutdownFile.
        std::wstring file (const wchar_t* name) const   { return folder + L"\\" + name; }
    };

    // Proves that a shutdown writes the bank data file. In a folder this run
    // created, the file is removed first and must come back; in a folder that
    // was there before (a user's own), nothing is removed and the file's time
    // must move on instead.
    class ShutdownWrite
    {
    public:
        // Must be built just before the shutdown call and verified just after it, because the
        // file's earlier state is captured here.
        explicit ShutdownWrite (const SettingsPlace& placeToUse)
            : place (placeToUse), path (place.file (shutdownFile))
        {
            // The file is deleted only from a folder this run created, so bank data in a folder
            // the user already had is left alone.
            if (place.createdByThisRun)
                DeleteFileW (path.c_str());

            // 0 after the deletion above, or when the file has never existed.
            before = lastWriteTime (path);
        }

        void verify (Report& report, const std::string& what) const
        {
            const auto after = lastWriteTime (path);
            // In a new folder, the file only has to exist again, since the constructor deleted it.
            // In a folder that was already there, its write time must also be later than the time
            // captured before shutdown.
            report.check (after != 0 && (place.createdByThisRun || after > before), what, narrow (path));
        }

    private:
        // Held by reference, so the SettingsPlace must outlive this object. In both checks, place
        // comes from main and the object is local to the check.
        const SettingsPlace& place;
        std::wstring path;
        unsigned long long before = 0;
    };

    SettingsPlace findSettingsPlace (Report& report)
    {
        wchar_t path[MAX_PATH + 1] = {};
        // CSIDL_APPDATA is the roaming application-data folder. The create flag is FALSE, so a
        // missing folder is reported rather than created.
        const bool found = SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE) != FALSE;
        report.check (found && path[0] != 0, "shell application-data folder", narrow (path));

        SettingsPlace place;
        place.appData = path;
        // A sibling of the application-data folder: for "C:\a\Roaming" the folder is
        // "C:\a\RavlexSettings".
        place.folder = parentOf (place.appData) + L"\\" + settingsFolderName;
        place.roamingFolder = place.appData + L"\\" + settingsFolderName;
        // Decided before either module is loaded, since the modules are expected to create the
        // folder. The result decides whether ShutdownWrite may delete the bank file.
        place.createdByThisRun = ! isFolder (place.folder);
        return place;
    }

    //==============================================================================
    // VST3
    using namespace Steinberg;

    std::string classIdText (const TUID cid)
    {
        std::string text;
        char byte[4];

        for (int i = 0; i < 16; ++i)
        {
            // Each byte becomes two uppercase hex digits, in memory order, giving 32 characters.
            // The cast through unsigned char makes a byte such as 0x9A print as "9A" rather than
            // as a sign-extended value.
            std::snprintf (byte, sizeof (byte), "%02X", (unsigned) (unsigned char) cid[i]);
            text += byte;
        }

        return text;
    }

    bool classIdEndsWithCodes (const TUID cid)
    {
        // Only bytes 8 to 15 are checked. The first eight bytes of the id are just printed as a
        // note.
        return std::memcmp (cid + 8, classIdTail, sizeof (classIdTail)) == 0;
    }

    using vst3_host::queryAs;

    // Filled by checkFactory according to each class's category. While a have flag is false, its
    // id stays all zero and is not used.
    struct Vst3Classes
    {
        bool haveComponent = false, haveController = false;
        TUID component {}, controller {};
    };

    Vst3Classes checkFactory (Report& report, IPluginFactory& factory)
    {
        PFactoryInfo info {};
        report.check (factory.getFactoryInfo (&info) == kResultOk, "vst3 getFactoryInfo", "called");
        report.equal ("vst3 factory vendor", fieldText (info.vendor, sizeof (info.vendor)), vendorName);
        report.note ("vst3 factory url / email / flags", fieldText (info.url, sizeof (info.url)) + " / "
                     + fieldText (info.email, sizeof (info.email)) + " / " + std::to_string (info.flags));

        // Released at the end of checkFactory, after the class loop no longer needs it.
        auto* factory2 = queryAs<IPluginFactory2> (&factory);
        report.check (factory2 != nullptr, "vst3 IPluginFactory2", factory2 != nullptr ? "offered" : "missing");

        const auto count = factory.countClasses();
        // Two classes are expected: one audio processor and one edit controller.
        report.equal ("vst3 class count", count, 2);

        Vst3Classes classes;

        for (int32 i = 0; i < count; ++i)
        {
            PClassInfo classInfo {};

            // A failing index is counted as one failure and skipped, and the loop goes on with the
            // next class.
            if (factory.getClassInfo (i, &classInfo) != kResultOk)
            {
                report.check (false, "vst3 getClassInfo " + std::to_string (i), "failed");
                continue;
            }

            const auto category = fieldText (classInfo.category, sizeof (classInfo.category));
            const auto label = "vst3 class " + std::to_string (i) + " (" + category + ")";
            report.note (label + " id", classIdText (classInfo.cid));
            report.equal (label + " name", fieldText (classInfo.name, sizeof (classInfo.name)), productName);
            report.check (classIdEndsWithCodes (classInfo.cid), label + " id holds the codes Zqkt and Rxwp",
                          classIdText (classInfo.cid));
            report.equal (label + " cardinality", classInfo.cardinality, PClassInfo::kManyInstances);

            // Without IPluginFactory2, the vendor, version, SDK and sub-category checks are
            // skipped. The only failure counted is the missing interface, reported above.
            if (factory2 != nullptr)
            {
                PClassInfo2 info2 {};

                if (factory2->getClassInfo2 (i, &info2) == kResultOk)
                {
                    report.equal (label + " vendor", fieldText (info2.vendor, sizeof (info2.vendor)), vendorName);
                    report.equal (label + " version", fieldText (info2.version, sizeof (info2.version)), versionText);
                    report.equal (label + " sdk", fieldText (info2.sdkVersion, sizeof (info2.sdkVersion)), vst3SdkText);
                    report.equal (label + " sub-categories",
                                  fieldText (info2.subCategories, sizeof (info2.subCategories)), vst3SubCategories);
                }
                else
                {
                    report.check (false, label + " getClassInfo2", "failed");
                }
            }

            // The category decides which id is kept. A second class of the same category fails the
            // check, and its id then overwrites the first.
            if (category == kVstAudioEffectClass)
            {
                report.check (! classes.haveComponent, "vst3 one audio processor class", category);
                classes.haveComponent = true;
                std::memcpy (classes.component, classInfo.cid, sizeof (TUID));
            }
            else if (category == kVstComponentControllerClass)
            {
                report.check (! classes.haveController, "vst3 one edit controller class", category);
                classes.haveController = true;
                std::memcpy (classes.controller, classInfo.cid, sizeof (TUID));
            }
            else
            {
                report.check (false, label, "unexpected category");
            }
        }

        // The category macro is a string literal, so adjacent-literal concatenation puts it into
        // the label.
        report.check (classes.haveComponent, "vst3 audio processor class (" kVstAudioEffectClass ")",
                      classes.haveComponent ? "present" : "missing");
        report.check (classes.haveController, "vst3 edit controller class (" kVstComponentControllerClass ")",
                      classes.haveController ? "present" : "missing");

        if (factory2 != nullptr)
            factory2->release();

        return classes;
    }

    void checkBuses (Report& report, Vst::IComponent& component)
    {
        // channels of -1 means any positive count is accepted. The two event buses use it.
        struct Expected { Vst::MediaType media; Vst::BusDirection direction; const char* label; int32 channels; };

        const Expected expected[] =
        {
            { Vst::kAudio, Vst::kInput,  "audio input",  audioChannels },
            { Vst::kAudio, Vst::kOutput, "audio output", audioChannels },
            { Vst::kEvent, Vst::kInput,  "event (MIDI) input",  -1 },
            { Vst::kEvent, Vst::kOutput, "event (MIDI) output", -1 },
        };

        for (const auto& bus : expected)
        {
            const auto count = component.getBusCount (bus.media, bus.direction);
            // Exactly one bus is expected for each media type and direction. When there is none,
            // its bus info is not asked for.
            report.equal (std::string ("vst3 ") + bus.label + " buses", count, 1);

            if (count < 1)
                continue;

            Vst::BusInfo info {};

            if (component.getBusInfo (bus.media, bus.direction, 0, info) != kResultOk)
            {
                report.check (false, std::string ("vst3 ") + bus.label + " bus info", "failed");
                continue;
            }

            // BusInfo names are 16-bit strings. Reading them as wchar_t works on Windows, where
            // wchar_t is also 16 bits.
            report.note (std::string ("vst3 ") + bus.label + " bus", "\"" + narrow (reinterpret_cast<const wchar_t*> (info.name)) + "\", "
                         + std::to_string (info.channelCount) + " channels, flags " + std::to_string (info.flags));
            // All four buses must be main buses, not auxiliary ones.
            report.equal (std::string ("vst3 ") + bus.label + " bus type", info.busType, Vst::kMain);

            if (bus.channels > 0)
                report.equal (std::string ("vst3 ") + bus.label + " channels", info.channelCount, bus.channels);
            else
                report.check (info.channelCount > 0, std::string ("vst3 ") + bus.label + " channels",
                              std::to_string (info.channelCount));
        }
    }

    void checkProcessing (Report& report, Vst::IComponent& component)
    {
        auto* processor = queryAs<Vst::IAudioProcessor> (&component);
        report.check (processor != nullptr, "vst3 IAudioProcessor", processor != nullptr ? "offered" : "missing");

        if (processor == nullptr)
            return;

        // One stereo input and one stereo output, matching the two channels expected on each audio
        // bus.
        Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
        // kResultTrue is required, meaning the plug-in accepted exactly this arrangement.
        report.equal ("vst3 setBusArrangements (stereo, stereo)", processor->setBusArrangements (&in, 1, &out, 1), kResultTrue);

        Vst::SpeakerArrangement seen = 0;
        // The return value is not checked. If the call fails, seen stays 0 and the stereo
        // comparison below fails instead.
        processor->getBusArrangement (Vst::kOutput, 0, seen);
        report.equal ("vst3 output arrangement", (long long) seen, (long long) Vst::SpeakerArr::kStereo);

        // Realtime mode, 32-bit samples, 512-sample blocks at 44.1 kHz: the same rate and block
        // size that the VST2 host callback reports.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 44100.0 };
        report.equal ("vst3 setupProcessing", processor->setupProcessing (setup), kResultOk);
        // Activation is switched on and straight off again; no audio is processed.
        report.equal ("vst3 setActive (true)", component.setActive (true), kResultOk);
        report.equal ("vst3 setActive (false)", component.setActive (false), kResultOk);
        processor->release();
    }

    void checkController (Report& report, IPluginFactory& factory, Vst::IComponent& component,
                          const Vst3Classes& classes, vst3_host::HostApplication& host)
    {
        TUID controllerId {};
        // The component must name the same controller class the factory listed; otherwise a host
        // would create a different one.
        report.equal ("vst3 getControllerClassId", component.getControllerClassId (controllerId), kResultOk);
        report.check (std::memcmp (controllerId, classes.controller, sizeof (TUID)) == 0,
                      "vst3 component names the controller class", classIdText (controllerId));

        void* object = nullptr;
        // The reference handed back in object is the one dropped by controller->release at the
        // end.
        const auto created = factory.createInstance (classes.controller, Vst::IEditController::iid, &object);
        auto* controller = static_cast<Vst::IEditController*> (object);
        report.check (created == kResultOk && controller != nullptr, "vst3 create edit controller",
                      std::to_string (created));

        if (controller == nullptr)
            return;

        // Initialized with the same host application object as the component.
        report.equal ("vst3 controller initialize", controller->initialize (&host), kResultOk);

        // Hosts join the two halves through their connection points.
        auto* componentPoint = queryAs<Vst::IConnectionPoint> (&component);
        // Both points are released after the disconnect, whether or not the other side offered
        // one.
        auto* controllerPoint = queryAs<Vst::IConnectionPoint> (controller);
        report.check (componentPoint != nullptr && controllerPoint != nullptr, "vst3 connection points",
                      componentPoint != nullptr && controllerPoint != nullptr ? "offered" : "missing");

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Connected in both directions before the parameters are counted, and disconnected in
            // both directions afterwards.
            report.equal ("vst3 connect component", componentPoint->connect (controllerPoint), kResultOk);
            report.equal ("vst3 connect controller", controllerPoint->connect (componentPoint), kResultOk);
            // The plug-in's own parameters: all but the bypass and program
            // parameters that JUCE's wrapper adds.
            const auto total = controller->getParameterCount();
            int own = 0;

            for (int32 i = 0; i < total; ++i)
            {
                Vst::ParameterInfo info {};

                // A parameter whose info call fails is not counted. For example, 445 in total with
                // one bypass and one program parameter gives 443.
                if (controller->getParameterInfo (i, info) == kResultOk
                     && (info.flags & (Vst::ParameterInfo::kIsBypass | Vst::ParameterInfo::kIsProgramChange)) == 0)
                    ++own;
            }

            report.note ("vst3 controller parameters, all", std::to_string (total));
            report.equal ("vst3 parameters", own, vst3ParameterCount);
            // Disconnected before the points are released and before terminate, undoing both
            // connect calls.
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        if (componentPoint != nullptr)
            componentPoint->release();

        if (controllerPoint != nullptr)
            controllerPoint->release();

        // terminate comes before the final release of the controller.
        report.equal ("vst3 controller terminate", controller->terminate(), kResultOk);
        controller->release();
    }

    void checkVst3 (Report& report, const std::wstring& bundle, const SettingsPlace& place)
    {
        // Only the last path component is compared, exactly, including its extension.
        report.equal ("vst3 bundle name", narrow (fileNameOf (bundle)), "Vantorel.vst3");
        // The module sits inside the bundle under Contents\x86_64-win and has the bundle's own
        // name.
        const auto modulePath = bundle + L"\\Contents\\x86_64-win\\Vantorel.vst3";
        report.check (isFile (modulePath), "vst3 module in the bundle", narrow (modulePath));

        const auto module = LoadLibraryW (modulePath.c_str());
        report.check (module != nullptr, "vst3 LoadLibrary", module != nullptr ? "loaded" : "error " + std::to_string (GetLastError()));

        if (module == nullptr)
            return;

        using InitProc = bool (PLUGIN_API*)();
        using FactoryProc = IPluginFactory* (PLUGIN_API*)();
        // The cast goes through void* to turn GetProcAddress's pointer into a function pointer of
        // a different type.
        const auto initDll = reinterpret_cast<InitProc> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
        const auto exitDll = reinterpret_cast<InitProc> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
        const auto getFactory = reinterpret_cast<FactoryProc> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));

        report.check (initDll != nullptr, "vst3 export InitDll", initDll != nullptr ? "present" : "missing");
        report.check (exitDll != nullptr, "vst3 export ExitDll", exitDll != nullptr ? "present" : "missing");
        report.check (getFactory != nullptr, "vst3 export GetPluginFactory", getFactory != nullptr ? "present" : "missing");

        // InitDll runs before GetPluginFactory, and ExitDll runs only after the factory has been
        // released.
        if (initDll != nullptr)
            report.check (initDll(), "vst3 InitDll", "called");

        // Without the export there is no factory and every class check is skipped, but ExitDll and
        // FreeLibrary still run.
        auto* factory = getFactory != nullptr ? getFactory() : nullptr;
        report.check (factory != nullptr, "vst3 GetPluginFactory", factory != nullptr ? "factory" : "null");

        if (factory != nullptr)
        {
            const auto classes = checkFactory (report, *factory);
            // One host object serves the component and the controller. It lives to the end of this
            // block, after both have been released.
            vst3_host::HostApplication host (u"Vantorel load check");

            if (classes.haveComponent)
            {
                void* object = nullptr;
                const auto created = factory->createInstance (classes.component, Vst::IComponent::iid, &object);
                auto* component = static_cast<Vst::IComponent*> (object);
                report.check (created == kResultOk && component != nullptr, "vst3 create component", std::to_string (created));

                if (component != nullptr)
                {
                    report.equal ("vst3 component initialize", component->initialize (&host), kResultOk);

                    // The start-up files must exist right after initialize, before buses or
                    // processing are touched.
                    for (const auto* name : startupFiles)
                        report.check (isFile (place.file (name)), "settings file after start-up",
                                      narrow (place.file (name)));

                    checkBuses (report, *component);
                    checkProcessing (report, *component);

                    if (classes.haveController)
                        checkController (report, *factory, *component, classes, host);

                    // Constructed just before terminate, so the bank file's earlier time, or its
                    // removal, is captured as late as possible.
                    const ShutdownWrite shutdown (place);
                    report.equal ("vst3 component terminate", component->terminate(), kResultOk);
                    // The count that release returns is printed, not checked.
                    report.note ("vst3 component release, references left", std::to_string (component->release()));
                    shutdown.verify (report, "vst3 shutdown writes the bank data file");
                }
            }

            factory->release();
        }

        if (exitDll != nullptr)
            report.check (exitDll(), "vst3 ExitDll", "called");

        // FreeLibrary runs even when the factory or the component failed, because the module
        // itself was loaded.
        report.check (FreeLibrary (module) != FALSE, "vst3 FreeLibrary", "unloaded");
    }

    //==============================================================================
    // VST2
    VstIntPtr hostCallback (AEffect*, int opcode, int, VstIntPtr, void* const, float)
    {
        // Only the version, sample rate and block size requests are answered. Every other opcode
        // gets 0.
        switch (opcode)
        {
            case audioMasterVersion:        return kVstVersion;
            case audioMasterGetSampleRate:  return 44100;
            case audioMasterGetBlockSize:   return 512;
            default:                        return 0;
        }
    }

    std::string dispatchText (AEffect& effect, int opcode)
    {
        // Zeroed first, so a call that writes nothing gives an empty string. fieldText stops at
        // the buffer's end if no zero was written.
        char text[256] = {};
        effect.dispatcher (&effect, opcode, 0, 0, text, 0.0f);
        return fieldText (text, sizeof (text));
    }

    void checkChunk (Report& report, AEffect& effect, int index, const char* label, VstIntPtr expectedSize, const char* header)
    {
        void* data = nullptr;
        // The module points data at its own buffer and returns the buffer's size. Index 0 asks for
        // the whole bank and 1 for the current program.
        const auto size = effect.dispatcher (&effect, effGetChunk, index, 0, &data, 0.0f);
        report.equal (std::string ("vst2 ") + label + " chunk size", size, expectedSize);

        const auto headerSize = std::strlen (header);
        // The header is compared only when a buffer came back that is at least as long as the
        // header. A null or short chunk therefore reads as "differs" without being read past its
        // end.
        const bool headed = data != nullptr && size >= (VstIntPtr) headerSize && std::memcmp (data, header, headerSize) == 0;
        report.check (headed, std::string ("vst2 ") + label + " chunk header", headed ? header : "differs");
    }

    void checkVst2 (Report& report, const std::wstring& path, int expectedParameters, const SettingsPlace& place)
    {
        report.equal ("vst2 module name", narrow (fileNameOf (path)), "Vantorel.dll");

        const auto module = LoadLibraryW (path.c_str());
        report.check (module != nullptr, "vst2 LoadLibrary", module != nullptr ? "loaded" : "error " + std::to_string (GetLastError()));

        if (module == nullptr)
            return;

        using MainProc = AEffect* (*) (audioMasterCallback);
        const auto entry = reinterpret_cast<MainProc> (reinterpret_cast<void*> (GetProcAddress (module, "VSTPluginMain")));
        report.check (entry != nullptr, "vst2 export VSTPluginMain", entry != nullptr ? "present" : "missing");

        // The effect uses this callback for each request back to the host, from here on.
        auto* effect = entry != nullptr ? entry (hostCallback) : nullptr;
        report.check (effect != nullptr, "vst2 VSTPluginMain", effect != nullptr ? "effect" : "null");

        if (effect != nullptr)
        {
            report.equal ("vst2 magic", effect->magic, kEffectMagic);
            report.equal ("vst2 unique id", effect->uniqueID, vst2UniqueId);
            report.equal ("vst2 version", effect->version, vst2Version);
            report.equal ("vst2 inputs", effect->numInputs, audioChannels);
            report.equal ("vst2 outputs", effect->numOutputs, audioChannels);
            report.equal ("vst2 parameters", effect->numParams, expectedParameters);
            report.equal ("vst2 programs", effect->numPrograms, programCount);
            // Required because the bank and program state are read through effGetChunk further
            // down.
            report.check ((effect->flags & effFlagsProgramChunks) != 0, "vst2 programs stored as chunks",
                          "flags " + std::to_string (effect->flags));

            // effOpen, then the sample rate, then the block size, all before any other request.
            // The start-up files are checked only after effOpen.
            effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
            effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
            effect->dispatcher (effect, effSetBlockSize, 0, 512, nullptr, 0.0f);

            for (const auto* name : startupFiles)
                report.check (isFile (place.file (name)), "settings file with the vst2 module open",
                              narrow (place.file (name)));

            report.equal ("vst2 effect name", dispatchText (*effect, effGetEffectName), productName);
            report.equal ("vst2 vendor", dispatchText (*effect, effGetVendorString), vendorName);
            report.equal ("vst2 product", dispatchText (*effect, effGetProductString), productName);

            // Writable arrays, because the dispatcher takes a non-const pointer. Each canDo query
            // must return 1.
            char receive[] = "receiveVstMidiEvent";
            char send[] = "sendVstMidiEvent";
            report.equal ("vst2 canDo receiveVstMidiEvent", effect->dispatcher (effect, effCanDo, 0, 0, receive, 0.0f), 1);
            report.equal ("vst2 canDo sendVstMidiEvent", effect->dispatcher (effect, effCanDo, 0, 0, send, 0.0f), 1);

            // The effect is switched on (value 1) for the chunk reads and off (0) afterwards.
            effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
            checkChunk (report, *effect, 0, "bank", bankChunkSize, bankChunkHeader);
            checkChunk (report, *effect, 1, "program", programChunkSize, programChunkHeader);
            effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);

            // Same as in the VST3 check: the bank file's state is captured before effClose and
            // checked after it.
            const ShutdownWrite shutdown (place);
            effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
            // Passes whenever effClose returns; a crash or hang inside it never reaches this line.
            report.check (true, "vst2 effClose", "returned");
            shutdown.verify (report, "vst2 shutdown writes the bank data file");
        }

        report.check (FreeLibrary (module) != FALSE, "vst2 FreeLibrary", "unloaded");
    }

    //==============================================================================
    int usage()
    {
        std::fprintf (stderr, "usage: vantorel_load_check --vst3 <Vantorel.vst3 bundle folder> --vst2 <Vantorel.dll>"
                              " [--vst2-params <count, default %d>]\n", vst2DefaultParameterCount);
        return 2;
    }
}

int wmain (int argc, wchar_t** argv)
{
    std::wstring vst3Bundle, vst2Module;
    int vst2Parameters = vst2DefaultParameterCount;

    for (int i = 1; i < argc; ++i)
    {
        const std::wstring option = argv[i];

        // Every option needs a value, so an option in last place is a usage error.
        if (i + 1 >= argc)
            return usage();

        const std::wstring value = argv[++i];

        if (option == L"--vst3")
            vst3Bundle = value;
        else if (option == L"--vst2")
            vst2Module = value;
        else if (option == L"--vst2-params")
        {
            wchar_t* end = nullptr;
            const long count = std::wcstol (value.c_str(), &end, 10);

            // Rejects empty text, trailing characters, negative counts and counts above 100000.
            // For example, "184x" stops at x and is refused.
            if (end == value.c_str() || *end != 0 || count < 0 || count > 100000)
                return usage();

            vst2Parameters = (int) count;
        }
        else
            return usage();
    }

    // Both module paths are required; only the VST2 parameter count has a default.
    if (vst3Bundle.empty() || vst2Module.empty())
        return usage();

    // Modules find no display and no sound hardware here: keep Windows from
    // showing error boxes nobody could close.
    SetErrorMode (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    Report report;
    // Looked up before any module loads, so createdByThisRun reflects the folder as it was before
    // the run.
    const auto place = findSettingsPlace (report);
    report.note ("settings folder", narrow (place.folder) + (place.createdByThisRun ? " (not there yet)" : " (already there)"));

    // VST3 runs first, so the VST2 ShutdownWrite sees the bank file left by the VST3 shutdown.
    checkVst3 (report, vst3Bundle, place);
    checkVst2 (report, vst2Module, vst2Parameters, place);

    // These last checks cover both modules together, after both have been unloaded.
    report.check (isFolder (place.folder), "settings folder beside the application-data folder", narrow (place.folder));
    report.check (! isFolder (place.roamingFolder), "no settings folder inside the application-data folder",
                  narrow (place.roamingFolder));

    for (const auto* name : startupFiles)
        report.check (isFile (place.file (name)), "settings file", narrow (place.file (name)));

    report.check (isFile (place.file (shutdownFile)), "bank data file", narrow (place.file (shutdownFile)));

    return report.summary();
}
