// Fuzz target over everything that reads files or host state: the program and
// program-bank file loaders, the settings text split, the port settings
// parser, the bank data image, a whole start-up from the three files, and the
// processor's state-chunk readers, the library file as the librarian reads
// it (default library and import), and the FX preset and bank files as the
// PRESET BANK page loads and saves them. The first input byte picks the reader; the
// next two give a size for the readers that only act on large inputs, whose
// bytes repeat the rest of the input.
#include "library/FxBankFile.h"
#include "library/FxPresetFile.h"
#include "library/ProgramLibrary.h"
#include "library/QelFile.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/FileMan.h"
#include <cstdlib>
#include <string>

namespace
{
    using namespace juce;

    struct NoDevices : MidiBackend
    {
        Array<MidiDeviceInfo> getAvailableInputs() override  { return { MidiDeviceInfo ("Synth In", "in") }; }
        Array<MidiDeviceInfo> getAvailableOutputs() override { return { MidiDeviceInfo ("Synth Out", "out") }; }
        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return nullptr; }
    };

    File workFolder;
    RavlexAudioProcessor* processor = nullptr;   // lives for the whole run

    File writeInput (const char* name, const uint8* data, size_t size)
    {
        const auto file = workFolder.getChildFile (name);
        file.deleteFile();
        file.create();
        file.appendData (data, size);
        return file;
    }

    // size bytes made of the payload repeated (zeros for an empty payload).
    MemoryBlock stretched (const uint8* payload, size_t payloadSize, size_t size)
    {
        MemoryBlock block (size, true);
        auto* out = static_cast<uint8*> (block.getData());

        if (payloadSize > 0)
            for (size_t i = 0; i < size; ++i)
                out[i] = payload[i % payloadSize];

        return block;
    }

    void writeSettingsFile (const File& file, const uint8* data, size_t size)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        file.create();
        file.appendData (data, size);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Before anything asks for a path: HOME is a fresh temporary folder.
    static std::string pattern = "/tmp/vantorel-fuzz-files-home-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    std::atexit ([] { File (String (pattern)).deleteRecursively(); });

    setenv ("HOME", pattern.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CACHE_HOME");

    initialiseJuce_GUI();
    workFolder = File (String (pattern)).getChildFile ("work");
    workFolder.createDirectory();
    processor = new RavlexAudioProcessor (std::make_unique<NoDevices>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;

    const int mode = data[0] % 10;
    const size_t sizeHint = ((size_t) data[1] << 8 | data[2]) % 40000;
    const auto* payload = data + 3;
    const size_t payloadSize = size - 3;

    switch (mode)
    {
        case 0:
        {
            FileMan files;
            const auto file = writeInput ("program.syx", payload, payloadSize);

            if (files.loadProgramFile (file.getFullPathName()))
                files.getProgram()->getName();

            FileMan::extractFirstSysex (ByteArray (payload, (int) payloadSize));
            break;
        }

        case 1:
        {
            FileMan files;
            const auto file = writeInput ("bank.m_b", payload, payloadSize);

            if (files.loadProgramBankFile (file.getFullPathName()))
            {
                Bank_Program bank ("bank");
                bank.initialise();
                bank.loadSysexImage (files.getProgram()->getData());
            }

            break;
        }

        case 2:
        {
            const auto file = writeInput ("settings.dat", payload, payloadSize);
            MidiCntrState::splitSettingsText (MidiCntrState::loadTextFile (file));
            break;
        }

        case 3:
        {
            writeSettingsFile (FileMan::portSettingsFile(), payload, payloadSize);
            processor->getState().loadOrSavePortSettings (0);
            break;
        }

        case 4:
        {
            const auto image = stretched (payload, payloadSize, sizeHint * 3);

            for (int n = 0; n < 3; ++n)
            {
                Bank_Program bank ("bank");
                bank.loadFactoryBank (n);
                bank.overlayDataImage (n, image);
                bank.loadFromDataImage (n, image);
                bank.getProgramName (127);
            }

            break;
        }

        case 5:
        {
            // A whole start-up and shut-down from three files cut out of the input.
            const size_t third = payloadSize / 3;
            writeSettingsFile (FileMan::settingsFile(), payload, third);
            writeSettingsFile (FileMan::portSettingsFile(), payload + third, third);
            const auto image = stretched (payload + 2 * third, payloadSize - 2 * third, sizeHint * 3);
            writeSettingsFile (FileMan::bankDataFile(), static_cast<const uint8*> (image.getData()), image.getSize());

            MidiCntrState state (std::make_unique<NoDevices>());
            break;
        }

        case 6:
        {
            const auto chunk = stretched (payload, payloadSize, sizeHint);
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
            processor->getState().takeMessages();
            break;
        }

        case 8:
        {
            // A library file, loaded as the default library and imported, then
            // filtered, listed, edited and written back.
            const auto file = writeInput ("library.m_l", payload, payloadSize);
            MemoryBlock image;
            file.loadFileAsData (image);

            QelFile list;
            list.setBounds (0, 0, 334, 510);
            list.replaceLibrary (LibraryFile::recordsOf (image));
            list.setFilterCategory (data[1] % 26);
            list.refresh (data[2] & 1);

            for (int row = 0; row < jmin (list.getNumRows(), 20); ++row)
                list.recordName (list.getRowRecord (row));

            list.fillStagingFromBlock (image, LibraryFile::markerSize);
            list.commitStaging (true);
            list.setTopRow ((int) sizeHint);
            list.selectRow ((int) (sizeHint % 50));
            String name;

            for (size_t i = 0; i < jmin<size_t> (payloadSize, 40); ++i)
                name += String::charToString ((juce_wchar) (payload[i] == 0 ? ' ' : payload[i]));

            list.setRecordName (list.getSelectedRecord(), name);
            list.removeSelected();
            list.buildLibraryImage();
            break;
        }

        case 9:
        {
            // An FX bank file of the size the hint gives and an FX preset file
            // of the payload, loaded; then both saved again, whole.
            const auto bank = stretched (payload, payloadSize, sizeHint);
            const auto bankFile = writeInput ("bank.fxb", static_cast<const uint8*> (bank.getData()), bank.getSize());
            FxBankFile::load (*processor, bankFile);
            FxPresetFile::load (*processor, writeInput ("preset.fxp", payload, payloadSize));

            const auto savedPreset = workFolder.getChildFile ("saved.fxp");
            const auto savedBank = workFolder.getChildFile ("saved.fxb");

            if (! FxPresetFile::save (*processor, savedPreset) || savedPreset.getSize() != FxPresetFile::fileSize)
                std::abort();

            if (! FxBankFile::save (*processor, savedBank) || savedBank.getSize() != FxBankFile::fileSize)
                std::abort();

            processor->getState().takeMessages();
            break;
        }

        default:
        {
            processor->setCurrentProgramStateInformation (payload, (int) payloadSize);
            const auto file = writeInput ("program.fxp", payload, payloadSize);
            processor->loadProgramStateFile (file.getFullPathName());
            break;
        }
    }

    return 0;
}
