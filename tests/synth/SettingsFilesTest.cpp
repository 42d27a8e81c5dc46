/*
 * Tests how MidiCntrState and FileMan keep settings on disk. There are three files: a settings
 * file of "^|value|^" fields, a port settings file of four fields ended by the bytes 0x0f, 0x10,
 * 0x11 and 0x12, and a bank data file made of a 14-byte header, three 32768-byte banks and a
 * 13-byte trailer. FakeMidi serves named devices from a MidiLog that the test also holds, and
 * records each identifier it opens, so a test can see which ports a start reopens. Building a
 * state reads the files, and destroying it (state.reset() or leaving a scope) writes them. The
 * fixture empties the settings folder before and after each test, and loops over cases empty it
 * again for each case.
 */
#include <gtest/gtest.h>
#include "synth/MidiCntrState.h"
#include "synth/FileMan.h"
#include "synth/EmbeddedPrograms.h"
#include "support/TestHome.h"

#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace juce;

namespace
{
    //==============================================================================
    // A MIDI service with named devices that records what is opened.
    struct MidiLog
    {
        // The inputs and outputs are what the backend reports, in list order; the opened lists
        // collect, in call order, the identifiers passed to openInput and openOutput.
        Array<MidiDeviceInfo> inputs, outputs;
        StringArray openedInputs, openedOutputs;
    };

    // The log is held through a shared_ptr so the test can still read and change it after the
    // state has taken ownership of the backend.
    class FakeMidi : public MidiBackend
    {
    public:
        explicit FakeMidi (std::shared_ptr<MidiLog> l) : log (std::move (l)) {}

        Array<MidiDeviceInfo> getAvailableInputs() override   { return log->inputs; }
        Array<MidiDeviceInfo> getAvailableOutputs() override  { return log->outputs; }

        // The callback is ignored and the returned port does nothing, so no MIDI input ever
        // arrives; only the identifier is kept.
        std::unique_ptr<MidiInputPort> openInput (const String& identifier, MidiInputCallback*) override
        {
            log->openedInputs.add (identifier);
            return std::make_unique<Input>();
        }

        std::unique_ptr<MidiOutputPort> openOutput (const String& identifier) override
        {
            log->openedOutputs.add (identifier);
            return std::make_unique<Output>();
        }

    private:
        // Empty ports let the state start and stop devices without any real MIDI service.
        struct Input : MidiInputPort
        {
            void start() override {}
            void stop() override {}
        };

        struct Output : MidiOutputPort
        {
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}
            void sendBlockOfMessages (const MidiBuffer&, double, double) override {}
            void sendMessageNow (const MidiMessage&) override {}
        };

        std::shared_ptr<MidiLog> log;
    };

    // Keeps the order of the pairs, which matters because the restart test lists the same names in
    // another order and under other identifiers.
    Array<MidiDeviceInfo> devices (std::initializer_list<std::pair<String, String>> list)
    {
        Array<MidiDeviceInfo> result;

        for (const auto& [name, identifier] : list)
            result.add (MidiDeviceInfo (name, identifier));

        return result;
    }

    // The state owns the FakeMidi it is given, and its constructor already reads or creates the
    // settings files, so tests check the files right after this call.
    std::unique_ptr<MidiCntrState> startState (std::shared_ptr<MidiLog> log = std::make_shared<MidiLog>())
    {
        return std::make_unique<MidiCntrState> (std::make_unique<FakeMidi> (std::move (log)));
    }

    //==============================================================================
    std::string bytesOf (const File& file)
    {
        // The std::string is built with an explicit size so zero bytes inside bank data survive
        // the comparison.
        MemoryBlock block;
        file.loadFileAsData (block);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    void writeBytes (const File& file, const std::string& bytes)
    {
        // Written by hand: replaceWithData would delete the file for no bytes.
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.appendData (bytes.data(), bytes.size()));
    }

    // Turns UTF-8 std::strings into a StringArray so they compare directly with the identifiers
    // recorded in MidiLog.
    StringArray toStringArray (const std::vector<std::string>& values)
    {
        StringArray array;

        for (const auto& v : values)
            array.add (String::fromUTF8 (v.data(), (int) v.size()));

        return array;
    }

    // The factory image has a 13-byte header, so bank n starts at 13 + n * 32768; for example,
    // bank 2 starts at byte 65549.
    std::string factoryBank (int bank)
    {
        const auto* start = reinterpret_cast<const char*> (EmbeddedPrograms::factoryImage()) + 13 + bank * 32768;
        return std::string (start, 32768);
    }

    // Copies exactly one bank of 32768 bytes, the same length factoryBank returns.
    std::string bankBytes (const MidiCntrState& state, int bank)
    {
        const auto block = state.getSynthBank (bank)->getBankBlock();
        return std::string (static_cast<const char*> (block.getData()), 32768);
    }

    // The 50 values of a settings file written by a first start.
    std::vector<std::string> defaultValues()
    {
        // The nine leading values are followed by "0" up to 50 values. At start-up the channel
        // slot 42 becomes "1", as the tests below expect.
        std::vector<std::string> values { "3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1" };
        values.resize (50, "0");
        return values;
    }

    // The values are joined with no separator, so {"a", "b"} gives "^|a|^^|b|^". The 50 default
    // values come to 257 bytes: 200 marker bytes plus 57 value bytes.
    std::string settingsText (const std::vector<std::string>& values)
    {
        std::string text;

        for (const auto& v : values)
            text += "^|" + v + "|^";

        return text;
    }

    std::vector<std::string> settingsOf (const MidiCntrState& state)
    {
        std::vector<std::string> values;

        for (const auto& v : state.copySettings())
            values.push_back (v.toStdString());

        return values;
    }

    std::vector<std::string> portSettingsOf (const MidiCntrState& state)
    {
        std::vector<std::string> values;

        for (const auto& v : state.portSettings)
            values.push_back (v.toStdString());

        return values;
    }

    // The length is given explicitly. The four fields are "NONE", "NONE", "NONE" and "0", each
    // ended by its own separator byte: 4+1+4+1+4+1+1+1 = 17 bytes.
    const std::string defaultPortFile ("NONE\x0f" "NONE\x10" "NONE\x11" "0\x12", 17);

    // Cleaning up in both constructor and destructor keeps files from one test out of the next.
    struct SettingsFiles : ::testing::Test
    {
        SettingsFiles() { testing_support::freshSettingsFolder(); }
        ~SettingsFiles() override { testing_support::freshSettingsFolder(); }
    };
}

//==============================================================================
TEST_F (SettingsFiles, FirstStartWritesTheDefaultsAndShutDownWritesEverything)
{
    // All four paths must resolve under ~/.config/RavlexSettings, which the fresh folder has just
    // emptied.
    const auto folder = File::getSpecialLocation (File::userHomeDirectory).getChildFile (".config/RavlexSettings");
    EXPECT_EQ (FileMan::settingsFolder(), folder);
    EXPECT_EQ (FileMan::settingsFile(), folder.getChildFile ("mphedstd.dat"));
    EXPECT_EQ (FileMan::bankDataFile(), folder.getChildFile ("dataDsk.mph"));
    EXPECT_EQ (FileMan::portSettingsFile(), folder.getChildFile ("mhdplports.dat"));

    auto state = startState();

    // The settings file and the port file are written on a first start, but the bank data file is
    // not.
    EXPECT_EQ (bytesOf (FileMan::settingsFile()), settingsText (defaultValues()));
    EXPECT_EQ (FileMan::settingsFile().getSize(), 257);
    EXPECT_EQ (bytesOf (FileMan::portSettingsFile()), defaultPortFile);
    EXPECT_FALSE (FileMan::bankDataFile().exists());

    EXPECT_EQ (state->midiChannel.load(), 1);
    EXPECT_EQ (state->getSetting (42), "1");
    EXPECT_FALSE (state->settingsReset.load());
    // The state holds 82 values even though the first file has only 50.
    EXPECT_EQ (state->copySettings().size(), 82);

    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ (bankBytes (*state, bank), factoryBank (bank)) << "bank " << bank;

    // Shutting down writes 82 values (257 + 32 × 5 = 417 bytes) and the bank data file: 14 + 3 ×
    // 32768 + 13 = 98331 bytes.
    state.reset();

    auto expected = defaultValues();
    expected[42] = "1";
    expected.resize (82, "0");
    EXPECT_EQ (bytesOf (FileMan::settingsFile()), settingsText (expected));
    EXPECT_EQ (FileMan::settingsFile().getSize(), 417);

    const auto data = bytesOf (FileMan::bankDataFile());
    ASSERT_EQ (data.size(), 98331u);
    EXPECT_EQ (data.substr (0, 14), "*Mopho  Data >");
    EXPECT_EQ (data.substr (14, 32768), factoryBank (0));
    EXPECT_EQ (data.substr (14 + 32768, 32768), factoryBank (1));
    EXPECT_EQ (data.substr (14 + 2 * 32768, 32768), factoryBank (2));
    // The trailer begins at 14 + 98304 = 98318 and runs to the end of the file.
    EXPECT_EQ (data.substr (98318), "< Mopho  Data");
}

TEST_F (SettingsFiles, ARestartReadsBackChannelEditorSizePortsByNameAndBanks)
{
    // A device name outside ASCII must reopen too.
    const String unicodeName (CharPointer_UTF8 ("M\xc3\xbcller \xe2\x98\x83 MIDI"));

    // The first run sees two inputs and two outputs; the second run below lists them differently.
    auto first = std::make_shared<MidiLog>();
    first->inputs  = devices ({ { "Synth In", "in-1" }, { unicodeName, "in-2" } });
    first->outputs = devices ({ { "Out A", "out-1" }, { unicodeName, "out-2" } });

    ByteArray programA, programB, programC;

    for (int i = 0; i < 256; ++i)
    {
        programA.add ((uint8) (255 - i));
        programB.add ((uint8) (i * 3));
        programC.add ((uint8) (i ^ 0x5a));
    }

    {
        auto state = startState (first);
        // Index 2 picks the second listed device on each side, the one with the non-ASCII name, as
        // the port file written below shows.
        state->selectInputPort (2);
        state->selectOutputPort (2);
        state->loadOrSavePortSettings (1);
        state->setMidiChannel (7);
        state->setSetting (6, "1000");
        state->setSetting (7, "650");
        state->getSynthBank (0)->setProgram (0, programA);
        state->getSynthBank (1)->setProgram (64, programB);
        state->getSynthBank (2)->setProgram (127, programC);
    }

    // The port file stores device names as UTF-8 bytes, not identifiers, so a restart can find a
    // device again under a new identifier.
    const auto nameBytes = unicodeName.toStdString();
    EXPECT_EQ (bytesOf (FileMan::portSettingsFile()),
               nameBytes + "\x0f" + nameBytes + "\x10" + "NONE\x11" + "0\x12");

    // The devices come back in another order, under other identifiers.
    auto second = std::make_shared<MidiLog>();
    // "Synth In" keeps its old identifier here, but it was not the saved choice, so it must not be
    // opened.
    second->inputs  = devices ({ { "Other", "x-1" }, { unicodeName, "in-7" }, { "Synth In", "in-1" } });
    second->outputs = devices ({ { unicodeName, "out-9" }, { "Out A", "out-1" } });

    auto state = startState (second);

    // Exactly one input and one output are opened, both found by the saved name.
    EXPECT_EQ (second->openedInputs, StringArray ("in-7"));
    EXPECT_EQ (second->openedOutputs, StringArray ("out-9"));
    EXPECT_EQ (state->portSettings[0], unicodeName);
    EXPECT_EQ (state->portSettings[1], unicodeName);

    EXPECT_EQ (state->midiChannel.load(), 7);
    EXPECT_EQ (state->getSetting (6), "1000");
    EXPECT_EQ (state->getSetting (7), "650");
    EXPECT_FALSE (state->settingsReset.load());

    EXPECT_EQ (state->getSynthBank (0)->getProgram (0), programA);
    EXPECT_EQ (state->getSynthBank (1)->getProgram (64), programB);
    EXPECT_EQ (state->getSynthBank (2)->getProgram (127), programC);
    // A slot the first run never touched still matches the factory bank after the save and reload.
    EXPECT_EQ (state->getSynthBank (1)->getProgram (63), ByteArray (factoryBank (1).data() + 63 * 256, 256));
}

TEST_F (SettingsFiles, ASettingsFileDeletedWhileRunningIsWrittenAgainWithTheCurrentValues)
{
    auto state = startState();
    state->setMidiChannel (12);
    FileMan::settingsFile().deleteFile();

    // The file is missing, so this writes the values held in memory, including the channel set
    // above.
    state->loadOrSaveSettings (1);

    const auto values = MidiCntrState::splitSettingsText (FileMan::settingsFile().loadFileAsString());
    ASSERT_EQ (values.size(), 82);
    // Slot 42 holds the MIDI channel as text.
    EXPECT_EQ (values[42], "12");
}

//==============================================================================
TEST_F (SettingsFiles, MalformedOrShortSettingsFilesFallBack)
{
    auto numbered = [] (int count)
    {
        std::vector<std::string> values;

        for (int i = 0; i < count; ++i)
            values.push_back ("v" + std::to_string (i));

        return values;
    };

    auto padded = [] (std::vector<std::string> values)
    {
        values.resize (50, "0");
        return values;
    };

    // A 200000-character value checks that no length limit cuts a value while parsing.
    const std::string hugeValue (200000, 'x');

    struct Case
    {
        const char* name;
        std::string file;
        bool reset;
        std::vector<std::string> expected;   // the 50 values read, before start-up corrects the channel
    };

    // Fewer than three complete "^|...|^" values count as broken: defaults are loaded and
    // settingsReset is set. From three values on, the values found are kept and padded to 50 with
    // "0", and more than 50 are cut to 50. Text outside markers is skipped, an empty value is
    // kept, and bytes that are not UTF-8 are read one byte per character.
    const Case cases[] =
    {
        { "empty file",              "",                                 true,  defaultValues() },
        { "5 characters",            "^|1|^",                            true,  defaultValues() },
        { "two values",              "^|3.0.0|^^|-1|^",                  true,  defaultValues() },
        { "wrong separators",        "<3.0.0><-1><-1><-1><100><0>",      true,  defaultValues() },
        { "out-of-order separators", "|^3.0.0^||^-1^||^-1^||^0^|",       true,  defaultValues() },
        { "closing markers only",    "|^|^|^|^|^|^|^|^",                 true,  defaultValues() },
        { "three values",            "^|a|^^|b|^^|c|^",                  false, padded ({ "a", "b", "c" }) },
        { "ten values",              settingsText (numbered (10)),       false, padded (numbered (10)) },
        { "sixty values",            settingsText (numbered (60)),       false, numbered (50) },
        { "empty value kept",        "^|a|^^||^^|c|^",                   false, padded ({ "a", "", "c" }) },
        { "text between values",     "head^|a|^junk^|b|^\r\n^|c|^tail",  false, padded ({ "a", "b", "c" }) },
        { "huge value",              "^|3.0.0|^^|" + hugeValue + "|^^|-1|^", false, padded ({ "3.0.0", hugeValue, "-1" }) },
        { "not UTF-8",               "^|\xff\xfe\xfd|^^|b|^^|c|^",       false, padded ({ "\xc3\xbf\xc3\xbe\xc3\xbd", "b", "c" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The fixture clears the folder only once per test, so each case clears it again before
        // writing its own file.
        testing_support::freshSettingsFolder();
        writeBytes (FileMan::settingsFile(), c.file);

        auto state = startState();

        auto expected = c.expected;
        expected[42] = "1";   // none of these holds a channel of 1-16
        expected.resize (82, "0");

        // All 82 values are compared, including the corrected channel slot and the padding.
        EXPECT_EQ (settingsOf (*state), expected);
        EXPECT_EQ (state->settingsReset.load(), c.reset);
        EXPECT_EQ (state->midiChannel.load(), 1);

        // Reading leaves the file alone; shut-down writes the values in memory.
        EXPECT_EQ (bytesOf (FileMan::settingsFile()), c.file);
        // Destroying the state writes the corrected values in memory, replacing the file the case
        // started with.
        state.reset();
        EXPECT_EQ (bytesOf (FileMan::settingsFile()), settingsText (expected));
    }
}

TEST_F (SettingsFiles, TheChannelSlotOutsideOneToSixteenFallsBackToOne)
{
    // Any value that is not a whole number from 1 to 16, including empty, text and numbers too
    // large for 32 or 64 bits, gives channel 1 and slot 42 is set back to "1".
    const struct { const char* text; int channel; const char* slot; } cases[] =
    {
        { "1", 1, "1" }, { "16", 16, "16" }, { "9", 9, "9" },
        { "17", 1, "1" }, { "0", 1, "1" }, { "-3", 1, "1" }, { "", 1, "1" }, { "abc", 1, "1" },
        { "4294967298", 1, "1" },          // would wrap to 2 as a 32-bit number
        { "99999999999999999999", 1, "1" },
        { "-2147483648", 1, "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        testing_support::freshSettingsFolder();
        auto values = defaultValues();
        // Only the channel slot differs from a normal default file, so no other fallback can hide
        // the result.
        values[42] = c.text;
        writeBytes (FileMan::settingsFile(), settingsText (values));

        auto state = startState();
        EXPECT_EQ (state->midiChannel.load(), c.channel);
        EXPECT_EQ (state->getSetting (42), String (c.slot));
    }
}

//==============================================================================
TEST_F (SettingsFiles, BankDataFilesOfAnySizeFillWhatTheyHoldAndAreWrittenBackWhole)
{
    // The fill is (i * 31 + 7) mod 256; for example, byte 1 is 38. Every position gets a known
    // value that differs from its neighbours.
    auto pattern = [] (size_t i) { return (char) (uint8) ((i * 31 + 7) & 0xff); };

    // The sizes check both sides of the 1000-byte limit and lengths just short of, equal to and
    // longer than a full 98331-byte image.
    for (const size_t size : { (size_t) 0, (size_t) 5, (size_t) 1000, (size_t) 1001, (size_t) 33000,
                               (size_t) 98330, (size_t) 98331, (size_t) 120000 })
    {
        SCOPED_TRACE ("file of " + std::to_string (size) + " bytes");
        testing_support::freshSettingsFolder();

        std::string file (size, 0);
        for (size_t i = 0; i < size; ++i)
            file[i] = pattern (i);

        writeBytes (FileMan::bankDataFile(), file);

        auto state = startState();

        std::string expectedImage = "*Mopho  Data >";

        for (int bank = 0; bank < 3; ++bank)
        {
            auto expected = factoryBank (bank);

            // Files of 1000 bytes or fewer leave all factory banks as they are. A larger file
            // overwrites bank byte k only where offset 14 + bank × 32768 + k lies inside the file.
            // For example, a 33000-byte file replaces all of bank 0 and bytes 0-217 of bank 1, and
            // leaves bank 2 as factory data. The file's own first 14 bytes are never checked
            // against the header.
            if (size > 1000)
                for (size_t k = 0; k < 32768; ++k)
                    if (const size_t at = 14 + (size_t) bank * 32768 + k; at < size)
                        expected[k] = pattern (at);

            EXPECT_EQ (bankBytes (*state, bank), expected) << "bank " << bank;
            expectedImage += expected;
        }

        expectedImage += "< Mopho  Data";

        // Whatever size was read, shutdown writes a complete image with the correct header and
        // trailer.
        state.reset();
        EXPECT_EQ (bytesOf (FileMan::bankDataFile()), expectedImage);
    }
}

//==============================================================================
TEST_F (SettingsFiles, PortSettingsFilesAreParsedWithinTheirBytes)
{
    // One log serves every case, and its opened lists are cleared before each start.
    auto log = std::make_shared<MidiLog>();

    struct Case
    {
        const char* name;
        std::string file;
        std::vector<std::string> fields;
        int sysexSizeMode;
        std::vector<std::string> openedInputs, openedOutputs;
        // rewritten means the start replaced the file with defaultPortFile; otherwise the file
        // must keep its original bytes.
        bool rewritten;
    };

    // Field i runs from just after separator i-1 (or from the start) up to separator i, and is
    // empty when that separator is not found after the previous one. In the out-of-order case,
    // field 0 is "Synth In\x10Synth Out" and field 2 is "Synth Out\x0fX\x12Y". An empty file or a
    // 2-byte file is rewritten to defaults. A two-character input name is kept in the fields, yet
    // no input is opened for it. A size mode too large to read stays 0. A byte 0xe9 is read as é,
    // which matches device i3.
    const Case cases[] =
    {
        { "empty", "",
          { "NONE", "NONE", "NONE", "0" }, 0, {}, {}, true },
        { "2 bytes", "\x0f\x10",
          { "NONE", "NONE", "NONE", "0" }, 0, {}, {}, true },
        { "whole", "Synth In\x0f" "Synth Out 2\x10" "NONE\x11" "1\x12",
          { "Synth In", "Synth Out 2", "NONE", "1" }, 1, { "i1" }, { "o2" }, false },
        { "input name of 2 characters", "AB\x0f" "Synth Out\x10" "NONE\x11" "0\x12",
          { "AB", "Synth Out", "NONE", "0" }, 0, {}, { "o1" }, false },
        { "no separators", "hello world",
          { "NONE", "NONE", "NONE", "0" }, 0, {}, {}, false },
        { "first two separators only", "Synth In\x0f" "Synth Out\x10",
          { "Synth In", "NONE", "NONE", "0" }, 0, { "i1" }, {}, false },
        { "out-of-order separators", "Synth In\x10" "Synth Out\x0f" "X\x12" "Y\x11",
          { "Synth In\x10" "Synth Out", "", "Synth Out\x0f" "X\x12" "Y", "" }, 0, {}, {}, false },
        { "huge size mode", "Synth In\x0f" "Synth Out\x10" "NONE\x11" "99999999999999999999\x12",
          { "Synth In", "Synth Out", "NONE", "99999999999999999999" }, 0, { "i1" }, { "o1" }, false },
        { "name written one byte per character", "Synth \xe9\x0f" "Synth Out\x10" "NONE\x11" "0\x12",
          { "Synth \xc3\xa9", "Synth Out", "NONE", "0" }, 0, { "i3" }, { "o1" }, false },
    };

    // These devices stay the same across all cases; only the file changes.
    log->inputs  = devices ({ { "Synth In", "i1" }, { "AB", "i2" }, { String (CharPointer_UTF8 ("Synth \xc3\xa9")), "i3" } });
    log->outputs = devices ({ { "Synth Out", "o1" }, { "Synth Out 2", "o2" } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testing_support::freshSettingsFolder();
        writeBytes (FileMan::portSettingsFile(), c.file);
        log->openedInputs.clear();
        log->openedOutputs.clear();

        auto state = startState (log);

        // portSettings holds the four fields as parsed, before any fallback on open.
        EXPECT_EQ (portSettingsOf (*state), c.fields);
        EXPECT_EQ (state->getPortControl()->sysexSizeMode.load(), c.sysexSizeMode);
        EXPECT_EQ (log->openedInputs, toStringArray (c.openedInputs));
        EXPECT_EQ (log->openedOutputs, toStringArray (c.openedOutputs));
        EXPECT_EQ (bytesOf (FileMan::portSettingsFile()), c.rewritten ? defaultPortFile : c.file);
    }
}

//==============================================================================
namespace
{
    // Lowers the largest file this process may write, as a full disk would.
    struct FileSizeLimit
    {
        explicit FileSizeLimit (rlim_t bytes)
        {
            // While the limit is in place, SIGXFSZ is ignored so that a write past the limit fails
            // with an error instead of ending the test process.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previous);
            rlimit lowered = previous;
            lowered.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &lowered);
        }

        // The limit is restored before the signal handler, so no oversized write can happen while
        // SIGXFSZ is handled the normal way again.
        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Every entry of the folder, hidden ones included.
    int filesIn (const File& folder)
    {
        // The "*" pattern with files and directories counts every entry, so a leftover partial
        // file would change the count.
        return folder.getNumberOfChildFiles (File::findFilesAndDirectories, "*");
    }
}

TEST_F (SettingsFiles, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    auto state = startState();
    state->setMidiChannel (5);
    // All three files are written once first, so the failed writes below have old contents they
    // must not disturb.
    ASSERT_TRUE (state->saveBankDataFile());
    ASSERT_TRUE (state->savePortSettings());
    state->loadOrSaveSettings (1);

    const auto folder = FileMan::settingsFolder();
    const auto oldSettings = bytesOf (FileMan::settingsFile());
    const auto oldPorts = bytesOf (FileMan::portSettingsFile());
    const auto oldData = bytesOf (FileMan::bankDataFile());
    const int oldCount = filesIn (folder);

    // Bank and port data are changed so the blocked saves would write different bytes if they got
    // through.
    state->getSynthBank (0)->setProgram (0, ByteArray (std::vector<uint8> (256, 0x11).data(), 256));
    state->portSettings.set (0, "Another Input");

    bool settingsSaved = true, portsSaved = true, dataSaved = true;

    {
        // Eight bytes is smaller than every one of these files, so each write must fail part way
        // through.
        const FileSizeLimit limit (8);
        settingsSaved = MidiCntrState::saveTextFile (FileMan::settingsFile(), "^|changed|^^|values|^^|here|^");
        portsSaved = state->savePortSettings();
        dataSaved = state->saveBankDataFile();
    }

    EXPECT_FALSE (settingsSaved);
    EXPECT_FALSE (portsSaved);
    EXPECT_FALSE (dataSaved);
    EXPECT_EQ (bytesOf (FileMan::settingsFile()), oldSettings);
    EXPECT_EQ (bytesOf (FileMan::portSettingsFile()), oldPorts);
    EXPECT_EQ (bytesOf (FileMan::bankDataFile()), oldData);
    // The number of entries in the folder must be unchanged, which rules out a partial file left
    // next to the target.
    EXPECT_EQ (filesIn (folder), oldCount) << "no temporary file is left behind";

    // A target that is a folder is refused and stays a folder.
    const auto folderTarget = folder.getChildFile ("aFolder");
    // A folder standing where a file should be must stay a folder after the refused replace.
    ASSERT_TRUE (folderTarget.createDirectory());
    EXPECT_FALSE (FileMan::replaceFileSafely (folderTarget, "abc", 3));
    EXPECT_TRUE (folderTarget.isDirectory());

    // With room again the same writes succeed.
    EXPECT_TRUE (state->saveBankDataFile());
    // The limit has been lifted at the end of the block, so the full 98331-byte image is written
    // again.
    EXPECT_EQ (FileMan::bankDataFile().getSize(), 98331);
}

TEST_F (SettingsFiles, TheSettingsFileIsWrittenWithoutHoldingTheLock)
{
    auto state = startState();

    // A value large enough that writing the file takes a while.
    state->setSetting (10, String::repeatedString ("z", 4 * 1024 * 1024));

    // The watch is non-blocking, and poll below waits on it with a 10 ms timeout, so the thread
    // can notice stop.
    const int watch = inotify_init1 (IN_NONBLOCK);
    ASSERT_GE (watch, 0);
    // IN_CREATE fires when the save creates a file in the folder, which happens while the large
    // value is still being written.
    ASSERT_GE (inotify_add_watch (watch, FileMan::settingsFolder().getFullPathName().toRawUTF8(), IN_CREATE), 0);

    std::atomic<bool> sawWrite { false }, lockWasFree { true }, stop { false };

    std::thread watcher ([&]
    {
        pollfd fd { watch, POLLIN, 0 };

        // The loop ends on stop, on a poll error, or after the first create event is handled.
        while (! stop && poll (&fd, 1, 10) >= 0)
        {
            if ((fd.revents & POLLIN) == 0)
                continue;

            // The new file is being written now: the lock must be free to take.
            if (! state->lock.tryEnter())
                lockWasFree = false;
            else
                state->lock.exit();

            // sawWrite shows that the lock check ran during a write, so a free lock here means
            // something.
            sawWrite = true;
            return;
        }
    });

    // Saving a 4 MiB value takes long enough for the watcher to try the lock while the write is
    // still going.
    state->loadOrSaveSettings (1);
    // stop lets the watcher finish even if no create event was ever seen, so join cannot hang.
    stop = true;
    watcher.join();
    close (watch);

    EXPECT_TRUE (sawWrite.load());
    EXPECT_TRUE (lockWasFree.load());
    // A file larger than the value shows the large setting really was written.
    EXPECT_GT (FileMan::settingsFile().getSize(), 4 * 1024 * 1024);
}
