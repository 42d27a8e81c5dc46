#include "synth/FileMan.h"
#include "synth/SettingsLocation.h"

using namespace juce;

FileMan::FileMan() = default;
FileMan::~FileMan() = default;

File FileMan::settingsFolder()      { return SettingsLocation::settingsFolder(); }
File FileMan::settingsFile()        { return settingsFolder().getChildFile ("mphedstd.dat"); }
File FileMan::bankDataFile()        { return settingsFolder().getChildFile ("dataDsk.mph"); }
File FileMan::portSettingsFile()    { return settingsFolder().getChildFile ("mhdplports.dat"); }

bool FileMan::replaceFileSafely (const File& target, const void* data, size_t size)
{
    if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    TemporaryFile temp (target, TemporaryFile::useHiddenFile);

    {
        FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return false;

        if (size > 0 && ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temp.getFile().getSize() != (int64) size)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
