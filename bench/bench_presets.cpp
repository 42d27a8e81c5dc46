// Cost of the PRESET BANK page's FX files: saving the host's preset bank as
// an ".fxb" and loading it back, and the same for one ".fxp" preset, through
// the FX file core the page calls. Each figure stands beside a baseline of
// the bare work in the same process: building the state chunk in memory,
// replacing a file safely with the same bytes, and reading the file.
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "library/FxBankFile.h"
#include "library/FxPresetFile.h"
#include "synth/DSI_Program.h"
#include "synth/FileMan.h"
#include "synth/RavlexAudioProcessor.h"
#include <cstdio>

namespace
{
    using namespace juce;

    constexpr double actionBudget = 0.100;   // a click the user waits for

    // Fills every slot of the host preset bank with its own record, then makes slot 17 the current
    // program, so the bank and preset files below always hold the same known data. A fixed seed
    // gives the same bytes on every run, keeping file sizes and timings comparable between runs.
    void fillBank (RavlexAudioProcessor& processor)
    {
        auto& bank = processor.getHostPresetBank();
        Random random (4711);

        for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        {
            MemoryBlock record ((size_t) ProgramLayout::recordSize, true);
            auto* bytes = static_cast<uint8*> (record.getData());

            // Each byte is drawn from 0 to 127, the range of a MIDI data byte.
            for (int b = 0; b < ProgramLayout::recordSize; ++b)
                bytes[b] = (uint8) random.nextInt (128);

            // The category cycles through 26 values by slot: slot 30, for example, gets 30 % 26 =
            // 4.
            bytes[ProgramLayout::categoryByte] = (uint8) (slot % 26);
            // Names count from 1, so slot 17, the program made current below, is "Preset 18", the
            // name the preset file takes.
            DSI_Program::writeName (bytes, "Preset " + String (slot + 1));
            bank.setProgramBlock (slot, record);
        }

        processor.setCurrentProgram (17);
    }

    void printFile (const char* what, const File& file)
    {
        std::printf ("  %s: %s, %lld bytes\n", what, file.getFileName().toRawUTF8(), (long long) file.getSize());
    }
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI juce;

    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
    fillBank (processor);

    const auto folder = FileMan::settingsFolder().getChildFile ("FX");
    const auto bankFile = folder.getChildFile ("Mopho Preset Bank.fxb");
    const auto presetFile = folder.getChildFile ("Preset 18.fxp");

    std::printf ("Vantorel PRESET BANK page: FX files of the host preset bank\n");

    // The bank.
    MemoryBlock chunk;
    // Resetting first makes each call build the chunk from an empty block; the chunk left after
    // the last call supplies the bytes for the write baseline and the size printed below.
    const double chunkBaseline = bench::secondsPerCall ([&]
    {
        chunk.reset();
        processor.getStateInformation (chunk);
    }, 0.5, 100);

    // Writes to the path FxBankFile::save writes to, so the baseline and the save cover the same
    // file.
    const double writeBaseline = bench::secondsPerCall ([&]
    {
        FileMan::replaceFileSafely (bankFile, chunk.getData(), chunk.getSize());
    }, 1.0, 20);

    const double saveBank = bench::secondsPerCall ([&] { FxBankFile::save (processor, bankFile); }, 1.0, 20);

    // Runs after the timed save, so it reads the file FxBankFile::save wrote.
    const double readBaseline = bench::secondsPerCall ([&]
    {
        MemoryBlock block;
        bankFile.loadFileAsData (block);
    }, 0.5, 50);

    // Draining the state's messages after each load means every repetition starts from an empty
    // queue, and the drain counts in the timed figure.
    const double loadBank = bench::secondsPerCall ([&]
    {
        FxBankFile::load (processor, bankFile);
        processor.getState().takeMessages();
    }, 1.0, 20);

    std::printf ("\npreset bank (%d bytes)\n", (int) chunk.getSize());
    printFile ("bank file", bankFile);
    bench::printRow ("baseline: build the bank chunk in memory", chunkBaseline, actionBudget);
    bench::printRow ("baseline: replace the file safely with the chunk", writeBaseline, actionBudget);
    bench::printRow ("save the preset bank (FxBankFile::save)", saveBank, actionBudget);
    // A ratio of 2.00 would mean the save takes twice as long as a bare safe replace of the same
    // chunk.
    std::printf ("  save = %.2f x replace baseline\n", saveBank / writeBaseline);
    bench::printRow ("baseline: read the bank file", readBaseline, actionBudget);
    bench::printRow ("load the preset bank (FxBankFile::load)", loadBank, actionBudget);
    std::printf ("  load = %.2f x read baseline\n", loadBank / readBaseline);

    // One preset.
    MemoryBlock presetChunk;
    // Built once from the current program, slot 17; it supplies the bytes for the preset's write
    // baseline and the size printed below.
    processor.getCurrentProgramStateInformation (presetChunk);

    const double presetWriteBaseline = bench::secondsPerCall ([&]
    {
        FileMan::replaceFileSafely (presetFile, presetChunk.getData(), presetChunk.getSize());
    }, 1.0, 20);

    const double savePreset = bench::secondsPerCall ([&] { FxPresetFile::save (processor, presetFile); }, 1.0, 20);

    // Runs after the timed save, so it reads the file FxPresetFile::save wrote.
    const double presetReadBaseline = bench::secondsPerCall ([&]
    {
        MemoryBlock block;
        presetFile.loadFileAsData (block);
    }, 0.5, 50);

    // As with the bank, the state's messages are drained after each load, inside the timing.
    const double loadPreset = bench::secondsPerCall ([&]
    {
        FxPresetFile::load (processor, presetFile);
        processor.getState().takeMessages();
    }, 1.0, 20);

    std::printf ("\npreset (%d bytes)\n", (int) presetChunk.getSize());
    printFile ("preset file", presetFile);
    bench::printRow ("baseline: replace the file safely with the chunk", presetWriteBaseline, actionBudget);
    bench::printRow ("save the current preset (FxPresetFile::save)", savePreset, actionBudget);
    std::printf ("  save = %.2f x replace baseline\n", savePreset / presetWriteBaseline);
    bench::printRow ("baseline: read the preset file", presetReadBaseline, actionBudget);
    bench::printRow ("load a preset (FxPresetFile::load)", loadPreset, actionBudget);
    std::printf ("  load = %.2f x read baseline\n", loadPreset / presetReadBaseline);

    return 0;
}
