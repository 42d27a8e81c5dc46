/*
 * Locates the RavlexSettings folder. On Windows it is a sibling of (beside, not inside) the
 * application-data folder the shell reports. Elsewhere, or when the shell fails or gives an empty
 * path, it sits inside JUCE's user application-data directory.
 */
#include "synth/SettingsLocation.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace SettingsLocation
{
    namespace
    {
        constexpr const char* folderName = "RavlexSettings";

        juce::File fallbackFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (folderName);
        }
    }

    juce::File settingsFolder()
    {
       #if JUCE_WINDOWS
        WCHAR path[MAX_PATH + 1] = {};

        // FALSE: the shell does not create the folder when it is missing.
        if (SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
        {
            const juce::File appData { juce::String (path) };

            if (appData.getFullPathName().isNotEmpty())
                return appData.getSiblingFile (folderName);
        }

        // The shell could not say: keep the files inside JUCE's idea of the folder.
        return fallbackFolder();
       #else
        return fallbackFolder();
       #endif
    }
}
