/*
 * Drives each menu of the editor's main component through the Menus fixture. Each test queues an
 * answer id, opens the menu and pumps messages. It then compares describe's flattened lines for
 * the shown items, and checks the state, edit buffer, bank slots, MIDI log and files the choice
 * left behind. File dialogs are primed with chooseNext or dismissNext before the menu that opens
 * them, and saved programs and banks are read back through FileMan instead of only being compared
 * with fixed bytes. Within a test, menus().shown and files().dialogs accumulate, so later checks
 * index past earlier entries.
 */
#include "library/BankTestSupport.h"
#include "synth/EmbeddedPrograms.h"

using namespace bank_test;
using namespace juce;

// The main component's menus item by item through the scripted runner (id,
// text with its trailing spaces, tick, separators, sub-menus, where it is
// shown) and what each choice does; the program clipboard; and the program
// and bank saves read back through the loaders.
namespace
{
    // One line per item: "id text", "id text [x]" when ticked, "---" for a
    // separator, "> text {...}" for a sub-menu with its own lines.
    std::vector<String> describe (const std::vector<Item>& items)
    {
        std::vector<String> lines;

        for (const auto& item : items)
        {
            // Separators carry no id or text worth checking, so they reduce to the fixed marker.
            if (item.isSeparator)
            {
                lines.push_back ("---");
            }
            else if (! item.subItems.empty())
            {
                // The sub-menu's items go through describe again and are joined inside braces; the
                // header's own id and tick are not shown, and its text keeps any trailing space,
                // so "Receive Program Bank " becomes "> Receive Program Bank  {".
                StringArray inner;

                for (const auto& line : describe (item.subItems))
                    inner.add (line);

                lines.push_back ("> " + item.text + " {" + inner.joinIntoString (", ") + "}");
            }
            else
            {
                // Item text is appended untouched, so trailing padding is part of every
                // expectation; a disabled item gains " [off]" after any tick. No expectation here
                // carries [off], so a Paste with an empty clipboard is still an enabled item.
                lines.push_back (String (item.id) + " " + item.text + (item.ticked ? " [x]" : "")
                                 + (item.enabled ? "" : " [off]"));
            }
        }

        return lines;
    }

    // Records the index of every parameter change the processor reports, in order and with
    // repeats, so the program-menu test can look for particular indices; other change
    // notifications are ignored.
    struct HostParameters : AudioProcessorListener
    {
        void audioProcessorParameterChanged (AudioProcessor*, int index, float) override { indices.push_back (index); }
        void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}
        std::vector<int> indices;
    };

    struct Menus : ScriptedEditor
    {
        // Shows a menu through show, answers it with id, and lets everything that follows run.
        void choose (int id, const std::function<void()>& show)
        {
            // The answer is queued before show is called, and the pumped messages let work posted
            // after the menu closes finish before the caller checks state; an id of 0 is how these
            // tests dismiss a menu.
            menus().answerNext (id);
            show();
            pumpMessages (30);
        }

        // Looks up an app-bar button by its EditorButtonId, for comparison with a shown menu's
        // target.
        QelBut* topButton (int id) const { return main().getAppBar()->findButton (id); }

        // All files these tests touch live in the settings folder, so dialog start files such as
        // file ("Saved Sound") can be compared as whole paths.
        File file (const String& name) const { return FileMan::settingsFolder().getChildFile (name); }

        static Bytes readBytes (const File& f)
        {
            MemoryBlock block;
            f.loadFileAsData (block);
            const auto* data = static_cast<const uint8*> (block.getData());
            return Bytes (data, data + block.getSize());
        }

        static void writeBytes (const File& f, const Bytes& bytes)
        {
            // The parent directory is created first so the write works even before the settings
            // folder exists.
            f.getParentDirectory().createDirectory();
            f.replaceWithData (bytes.data(), bytes.size());
        }

        // Builds a 256-byte record that differs per seed: byte i is (i * 29 + seed * 53) & 0xff,
        // so for seed 7 byte 1 is (29 + 371) & 0xff = 144.
        static Bytes record (int seed)
        {
            Bytes r (256);

            for (int i = 0; i < 256; ++i)
                r[(size_t) i] = (uint8) ((i * 29 + seed * 53) & 0xff);

            // Bytes 184 to 199 take the name padded to 16 characters, so seed 7 gives "Record 7
            // ", the name the lcd shows after loading it.
            const auto name = ("Record " + String (seed)).paddedRight (' ', 16);

            for (int i = 0; i < 16; ++i)
                r[(size_t) (184 + i)] = (uint8) name[i];

            // Byte 117 is written last, so it holds seed % 26 (7 for seed 7) instead of the
            // pattern value.
            r[117] = (uint8) (seed % 26);
            return r;
        }

        BankComp& page() const { return *main().getBankPage(); }
    };

    // Copies the first 256 bytes of a program's data block, the record size compared against
    // editBytes and slotBytes; the block must hold at least that many.
    Bytes recordOf (DSI_Program& program)
    {
        Bytes r (256);
        const auto block = program.getDataBlock();
        std::memcpy (r.data(), block.getData(), 256);
        return r;
    }
}

//==============================================================================
// The channel used to be appended to a settings list shorter than 43 entries,
// away from slot 42; it is now always stored in slot 42.
TEST (MainMenus, ChannelMenuStoresTheChannelInSettingsSlot42)
{
    Menus f;
    auto& label = f.main().getAppBar()->getChannelLabel();

    // The channel menu lists channels 1 to 16 with ids equal to their numbers, so answering 10
    // picks channel 10.
    f.choose (10, [&] { f.main().showChannelMenu(); });

    ASSERT_EQ (f.menus().shown.size(), 1u);
    std::vector<String> expected;

    for (int n = 1; n <= 16; ++n)
        expected.push_back (String (n) + " Channel " + String (n));

    EXPECT_EQ (describe (f.menus().shown[0].items), expected);
    EXPECT_EQ (f.menus().shown[0].target, &label);

    EXPECT_EQ (label.getText(), "Chan: 10");
    EXPECT_EQ (f.state().midiChannel.load(), 10);
    EXPECT_EQ (f.state().getSetting (42), "10");
    // The channel is stored as text in slot 42 while the settings list stays at 82 entries, so
    // choosing a channel does not grow it.
    EXPECT_EQ (f.state().copySettings().size(), 82);
    // Changing the channel sends no MIDI by itself.
    EXPECT_TRUE (f.sent().empty());

    // The current channel is not ticked; the next note goes out on channel 10.
    f.choose (0, [&] { f.main().showChannelMenu(); });
    // shown[1] is the second menu opened in this test; its item at index 9 is channel 10.
    EXPECT_FALSE (f.menus().shown[1].items[9].ticked);
    EXPECT_EQ (label.getText(), "Chan: 10");

    f.state().sendNoteOn (f.state().midiChannel.load(), 60, 100);
    ASSERT_EQ (f.sent().size(), 1u);
    // A note-on status is 0x90 plus the channel minus one, so channel 10 gives 0x99.
    EXPECT_EQ (bytesOfMessage (f.sent()[0]), (Bytes { 0x99, 60, 100 }));

    // Saved, the file's slot 42 holds the text.
    f.state().loadOrSaveSettings (1);
    const auto saved = MidiCntrState::splitSettingsText (FileMan::settingsFile().loadFileAsString());
    EXPECT_EQ (saved[42], "10");
}

//==============================================================================
TEST (MainMenus, EditMenuCopiesAndPastesTheEditBuffer)
{
    Menus f;
    auto& editBuffer = f.processor->getHostPresetBank();
    editBuffer.setCurrentName ("First Sound");
    // first holds the whole edit buffer after the rename, used to show that Paste restores name
    // and bytes together.
    const auto first = editBytes (*f.processor);

    // Empty clipboard: "Paste " alone, and pasting does nothing.
    f.choose (2, [&] { f.main().showEditMenu(); });
    // The Copy item pads the name to 16 characters, so "First Sound" gains five spaces; with
    // nothing copied, Paste has no name after it.
    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "1 Copy Program: First Sound     ", "2 Paste " }));
    EXPECT_EQ (f.menus().shown[0].target, f.topButton (EditorButtonId::edit));
    EXPECT_FALSE (f.main().clipboardHoldsProgram());
    EXPECT_EQ (editBytes (*f.processor), first);

    f.choose (1, [&] { f.main().showEditMenu(); });
    EXPECT_TRUE (f.main().clipboardHoldsProgram());

    // The edit buffer changes; the clipboard keeps the copy.
    editBuffer.setCurrentName ("Second Sound");
    editBuffer.setCurrentByte (20, 99);
    // Answering 2 pastes the copy over the changed buffer, undoing both the new name and byte 20.
    f.choose (2, [&] { f.main().showEditMenu(); });
    EXPECT_EQ (describe (f.menus().shown[2].items),
               (std::vector<String> { "1 Copy Program: Second Sound    ", "2 Paste First Sound     " }));
    EXPECT_EQ (editBytes (*f.processor), first);
    EXPECT_EQ (f.main().getEditorPage()->lcd->name, "First Sound     ");
    // Copy and paste act only on the host side and send no MIDI.
    EXPECT_TRUE (f.sent().empty());
}

//==============================================================================
TEST (MainMenus, FileMenuLoadsSavesAndShowsTheAboutPanel)
{
    Menus f;
    auto& editBuffer = f.processor->getHostPresetBank();
    editBuffer.setCurrentName ("Saved Sound");
    // -1 marks the host's program index as unset, so the dismissed menu can be seen to set it.
    f.state().pluginProgramIndex = -1;

    // Dismissed: only the host's program index is made valid.
    f.choose (0, [&] { f.main().showFileMenu(); });
    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "1 Load Single Program", "2 Save Saved Sound     ", "---", "3 About" }));
    EXPECT_EQ (f.menus().shown[0].target, f.topButton (EditorButtonId::file));
    EXPECT_EQ (f.state().pluginProgramIndex.load(), 0);

    // Save: one EditBufferDump, the extension added, read back byte for byte.
    const auto saved = editBytes (*f.processor);
    // The chooser returns a name without extension, and the save writes saved.m_p beside it.
    f.files().chooseNext (f.file ("saved"));
    f.choose (2, [&] { f.main().showFileMenu(); });
    ASSERT_EQ (f.files().dialogs.size(), 1u);
    EXPECT_EQ (f.files().dialogs[0].title, "Save Mopho Program");
    // The dialog starts at the program's name with its padding trimmed, while the menu item shows
    // it padded.
    EXPECT_EQ (f.files().dialogs[0].startFile, f.file ("Saved Sound"));
    EXPECT_NE (f.files().dialogs[0].flags & FileBrowserComponent::saveMode, 0);

    const auto written = f.file ("saved.m_p");
    ASSERT_TRUE (written.existsAsFile());
    const auto bytes = Menus::readBytes (written);
    // A saved edit-buffer file is 298 bytes, two fewer than each ProgramDump the bank save writes.
    ASSERT_EQ (bytes.size(), 298u);
    EXPECT_EQ (Bytes (bytes.begin(), bytes.begin() + 4), (Bytes { 0xf0, 0x01, 0x25, 0x03 }));

    FileMan reader;
    ASSERT_TRUE (reader.loadProgramFile (written.getFullPathName()));
    EXPECT_EQ (recordOf (*reader.getProgram()), saved);

    // Load: a ProgramDump file becomes the edit buffer.
    const auto loaded = Menus::record (7);
    // The dump names bank 2 program 9, yet Load Single Program puts its record into the edit
    // buffer.
    Menus::writeBytes (f.file ("load.syx"), SimulatedSynth::programDump (2, 9, loaded.data()));
    f.files().chooseNext (f.file ("load.syx"));
    f.choose (1, [&] { f.main().showFileMenu(); });
    EXPECT_EQ (f.files().dialogs.back().title, "Load Single Mopho Program");
    EXPECT_EQ (editBytes (*f.processor), loaded);
    EXPECT_EQ (f.main().getEditorPage()->lcd->name, "Record 7        ");

    // A file that does not load, and a dismissed dialog, change nothing.
    Menus::writeBytes (f.file ("short.syx"), { 0xf0, 1, 2, 3, 4, 5, 6, 7, 0xf7 });
    f.files().chooseNext (f.file ("short.syx"));
    f.choose (1, [&] { f.main().showFileMenu(); });
    // dismissNext makes the next dialog return no file, the second no-change case.
    f.files().dismissNext();
    f.choose (1, [&] { f.main().showFileMenu(); });
    EXPECT_EQ (editBytes (*f.processor), loaded);

    // About: the panel opens and stays until clicked.
    f.choose (3, [&] { f.main().showFileMenu(); });
    ASSERT_TRUE (f.main().aboutShown);
    ASSERT_NE (f.main().getAboutPanel(), nullptr);
    EXPECT_FALSE (f.main().getAboutPanel()->isTimerRunning());
    // Closes the panel directly so the next check starts without one.
    f.main().showAboutPanel (false, 0);

    // Not while the write dialog is open.
    f.main().qelbutClicked (EditorButtonId::write);
    f.choose (3, [&] { f.main().showFileMenu(); });
    EXPECT_FALSE (f.main().aboutShown);
    EXPECT_TRUE (f.sent().empty());
}

//==============================================================================
TEST (MainMenus, PresetMenuRecallsTheEditBufferOrTheHostsProgram)
{
    Menus f;
    auto& hostBank = f.processor->getHostPresetBank();
    hostBank.setCurrentName ("Being Edited");
    f.state().pluginProgramIndex = -1;
    hostBank.setProgramName (0, "Host Slot One");

    // Opening the menu, even dismissed, moves the unset index to 0, so the second item names host
    // slot one.
    f.choose (0, [&] { f.main().showPresetMenu(); });
    EXPECT_EQ (f.state().pluginProgramIndex.load(), 0);
    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "1 Current Preset: Being Edited    ", "2 FX Bank Preset: Host Slot One   " }));
    EXPECT_EQ (f.menus().shown[0].target, f.topButton (EditorButtonId::send));

    // With the index at 5 the second item names that slot, and choosing it copies the host's
    // program 5 into the edit buffer.
    f.state().pluginProgramIndex = 5;
    hostBank.setProgramName (5, "Host Slot Six");
    f.choose (2, [&] { f.main().showPresetMenu(); });
    EXPECT_EQ (f.menus().shown[1].items[1].text, "FX Bank Preset: Host Slot Six   ");
    EXPECT_EQ (editBytes (*f.processor), recordBytes (hostBank.copyProgram (5)));
    EXPECT_EQ (f.main().getEditorPage()->lcd->name, "Host Slot Six   ");

    // "Current Preset": the edit buffer shown again, unchanged.
    f.main().getEditorPage()->lcd->setName ("stale");
    f.choose (1, [&] { f.main().showPresetMenu(); });
    EXPECT_EQ (f.main().getEditorPage()->lcd->name, "Host Slot Six   ");
}

//==============================================================================
TEST (MainMenus, ProgramMenuSelectsABankOrAProgramOnTheSynthesizerAndTheHost)
{
    Menus f;
    HostParameters host;
    // The listener lives on this stack frame, so it is removed again before the test returns.
    f.processor->addListener (&host);
    f.state().currentBank = 1;
    f.state().currentProgram = 20;

    // Bank ids start at 100000 and program ids at 1000, so 100000 selects bank A while the program
    // number stays 20.
    f.choose (100000, [&] { f.main().showProgramMenu(); });
    const auto& items = f.menus().shown[0].items;
    // Three bank items, one separator and one item per program of the current bank.
    ASSERT_EQ (items.size(), 3u + 1u + 128u);
    EXPECT_EQ (describe ({ items.begin(), items.begin() + 4 }),
               (std::vector<String> { "100000 Program Bank A", "100001 Program Bank B [x]", "100002 Program Bank C", "---" }));
    EXPECT_EQ (f.menus().shown[0].target, nullptr);   // at the mouse

    for (int p = 0; p < 128; ++p)
    {
        EXPECT_EQ (items[(size_t) (4 + p)].id, 1000 + p);
        // Program names come from bank B, the bank current when the menu opened.
        EXPECT_EQ (items[(size_t) (4 + p)].text, f.state().getSynthBank (1)->getProgramName (p));
    }

    // Bank A at the same program number.
    EXPECT_EQ (f.state().currentBank.load(), 0);
    EXPECT_EQ (f.state().currentProgram.load(), 20);
    EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), 0, 20));
    auto sent = f.sent();
    ASSERT_EQ (sent.size(), 2u);
    // The bank change goes out as control change 32 with bank index 0, followed by a program
    // change to 20, both on channel 1.
    EXPECT_EQ (bytesOfMessage (sent[0]), (Bytes { 0xb0, 0x20, 0x00 }));
    EXPECT_EQ (bytesOfMessage (sent[1]), (Bytes { 0xc0, 20 }));
    // The selection also reports parameters 217 and 184 to the host; only their presence is
    // required, not their order.
    EXPECT_NE (std::find (host.indices.begin(), host.indices.end(), 217), host.indices.end());
    EXPECT_NE (std::find (host.indices.begin(), host.indices.end(), 184), host.indices.end());

    // A program of the current bank.
    f.processor.midiLog->clear();
    // 1005 is program 5 of the now current bank A, which the next menu ticks; the second logged
    // message is the program change to 5.
    f.choose (1005, [&] { f.main().showProgramMenu(); });
    EXPECT_TRUE (f.menus().shown[1].items[0].ticked);
    EXPECT_EQ (f.state().currentProgram.load(), 5);
    EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), 0, 5));
    EXPECT_EQ (bytesOfMessage (f.sent()[1]), (Bytes { 0xc0, 5 }));

    // Dismissed: nothing.
    f.processor.midiLog->clear();
    // Answer 0 dismisses the menu and sends nothing.
    f.choose (0, [&] { f.main().showProgramMenu(); });
    EXPECT_TRUE (f.sent().empty());

    f.processor->removeListener (&host);
}

//==============================================================================
TEST (MainMenus, MidiMenuOffersReceiveAndTransmitPerBankAndForAll)
{
    Menus f;
    f.main().qelbutClicked (EditorButtonId::bank);

    // Answering 2 picks Bank B from the Receive sub-menu, whose ids run 1 to 3; transmit ids run
    // 100 to 102, and the all-banks items are 200 and 300.
    f.choose (2, [&] { f.main().showMidiMenu(); });
    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "> Receive Program Bank  {1 Bank A, 2 Bank B, 3 Bank C}",
                                      "200 Receive All Banks",
                                      "---",
                                      "> Transmit Program Bank  {100 Bank A, 101 Bank B, 102 Bank C}",
                                      "300 Transmit All Banks" }));
    EXPECT_EQ (f.menus().shown[0].target, f.page().midiButton.get());

    // Bank B: the receive starts with its first request.
    EXPECT_TRUE (f.state().receivingBanks.load());
    EXPECT_EQ (f.state().transferMode.load(), TransferMode::receiveBank);
    ASSERT_EQ (f.sent().size(), 1u);
    // The first request is a system exclusive message carrying bank B's index 1 at byte 4 and 0 at
    // byte 5.
    EXPECT_EQ (bytesOfMessage (f.sent()[0]), (Bytes { 0xf0, 0x01, 0x25, 0x05, 0x01, 0x00, 0xf7 }));
    // Each transfer is ended before the next choice, so every case starts with no transfer active.
    f.main().endTransfer();

    struct Case { int id, mode, firstRequestBank; bool receiving; };
    const Case cases[] = { { 200, TransferMode::receiveAllBanks, 0, true },
                           { 101, TransferMode::transmitBank, 1, false },
                           { 300, TransferMode::transmitAllBanks, 0, false } };

    for (const auto& c : cases)
    {
        f.processor.midiLog->clear();
        f.choose (c.id, [&] { f.main().showMidiMenu(); });
        EXPECT_TRUE (f.state().transferActive.load()) << c.id;
        EXPECT_EQ (f.state().transferMode.load(), c.mode) << c.id;
        EXPECT_EQ (f.state().receivingBanks.load(), c.receiving) << c.id;
        EXPECT_NE (f.main().getProgressOverlay(), nullptr);

        // Only transmit cases have a first bank to check: 101 is bank B, index 1, and transmitting
        // all banks starts at bank 0.
        if (! c.receiving)
            EXPECT_EQ (f.main().getTransmitBank(), c.firstRequestBank) << c.id;

        f.main().endTransfer();
    }
}

//==============================================================================
TEST (MainMenus, BankMenuCopiesAFactoryBankOrInitialisesTheCurrentBank)
{
    Menus f;
    f.main().qelbutClicked (EditorButtonId::bank);
    auto& grid = *f.page().grid;
    // Bank C is kept to show that copying its factory version elsewhere leaves it alone.
    const auto bankC = bankBytes (f.state(), 2);

    Bank_Program factoryC ("factory C");
    // A separate Bank_Program loaded with factory bank 2 supplies the expected image.
    factoryC.loadFactoryBank (2);

    // Factory bank C into bank A, the current one; the grid keeps its mode.
    f.state().currentBank = 0;
    grid.setContent (1, 0);
    // 102 is Bank C in the Factory Presets sub-menu; the copy goes into the current bank, A.
    f.choose (102, [&] { f.main().showBankMenu(); });
    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "> Factory Presets  {100 Bank A, 101 Bank B, 102 Bank C}",
                                      "---",
                                      "99 Initialize Program Bank A" }));
    EXPECT_EQ (f.menus().shown[0].target, f.page().presetsButton.get());
    EXPECT_EQ (bankBytes (f.state(), 0), imageBytes (factoryC.getBankBlock()));
    EXPECT_EQ (bankBytes (f.state(), 2), bankC);
    EXPECT_EQ (grid.getMode(), 1);

    // Initialise bank B: every slot the default program.
    f.state().currentBank = 1;
    grid.setContent (0, 1);
    // 99 is the single Initialize item; its text names whichever bank is current, here B.
    f.choose (99, [&] { f.main().showBankMenu(); });
    EXPECT_EQ (f.menus().shown[1].items[2].text, "Initialize Program Bank B");

    DSI_Program defaultProgram;
    const auto defaultRecord = recordOf (defaultProgram);

    // Slots 0, 64 and 127 are sampled, each compared with the record of a default DSI_Program.
    for (int slot : { 0, 64, 127 })
        EXPECT_EQ (slotBytes (f.state(), 1, slot), defaultRecord) << slot;

    // The first cell reads B:001, the bank letter and the slot counted from 1.
    EXPECT_EQ (grid.cellLabel (0), "B:001");
    EXPECT_TRUE (f.sent().empty());
}

//==============================================================================
TEST (MainMenus, BankFileMenuLoadsDumpsIntoABankAndSavesABankThatLoadsBackTheSame)
{
    Menus f;
    f.main().qelbutClicked (EditorButtonId::bank);
    auto& grid = *f.page().grid;
    grid.setContent (0, 1);
    // A row is selected first so the load can be seen to clear the selection.
    grid.showSelectedRow (7);
    const auto bankB = bankBytes (f.state(), 1);

    // Fifty dumps, with stray bytes between them, fill slots 0 to 49 of bank B.
    Bytes file { 0x00, 0x11 };

    for (int i = 0; i < 50; ++i)
    {
        // Each dump names bank 2 and a falling program, 127 down to 78, yet dump i fills slot i in
        // file order: dump 0 names program 127 and lands in slot 0.
        const auto dump = SimulatedSynth::programDump (2, 127 - i, Menus::record (i).data());
        file.insert (file.end(), dump.begin(), dump.end());
        file.push_back (0x42);
    }

    Menus::writeBytes (f.file ("fifty.syx"), file);
    f.files().chooseNext (f.file ("fifty.syx"));
    f.choose (101, [&] { f.main().showBankFileMenu(); });

    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "100 Load Program Bank To Bank A", "101 Load Program Bank To Bank B",
                                      "102 Load Program Bank To Bank C", "---",
                                      "200 Save Program Bank A", "201 Save Program Bank B", "202 Save Program Bank C" }));
    EXPECT_EQ (f.menus().shown[0].target, f.page().fileButton.get());
    EXPECT_EQ (f.files().dialogs[0].title, "Load Mopho Program Bank");

    for (int slot = 0; slot < 128; ++slot)
    {
        // Slots past the 50 dumps keep bank B's earlier records; slot 50 is bytes 12800 to 13055
        // of bankB.
        const auto expected = slot < 50 ? Menus::record (slot)
                                        : Bytes (bankB.begin() + slot * 256, bankB.begin() + (slot + 1) * 256);
        EXPECT_EQ (slotBytes (f.state(), 1, slot), expected) << slot;
    }

    EXPECT_EQ (grid.getSelectedRow(), -1);   // the grid shows its content again

    // A file without a dump changes nothing.
    const auto before = bankBytes (f.state(), 0);
    // 400 bytes of 0x10 contain no system exclusive start byte, so no dump is found and bank A is
    // unchanged.
    Menus::writeBytes (f.file ("empty.syx"), Bytes (400, 0x10));
    f.files().chooseNext (f.file ("empty.syx"));
    f.choose (100, [&] { f.main().showBankFileMenu(); });
    EXPECT_EQ (bankBytes (f.state(), 0), before);

    // Save bank C: 128 ProgramDumps in slot order, naming bank C, read back byte for byte.
    f.files().chooseNext (f.file ("bankC.m_b"));
    // 202 saves bank C; the dialog starts at a file named after the bank.
    f.choose (202, [&] { f.main().showBankFileMenu(); });
    EXPECT_EQ (f.files().dialogs.back().title, "Save Mopho Program Bank");
    EXPECT_EQ (f.files().dialogs.back().startFile, f.file ("Program Bank C"));

    const auto saved = Menus::readBytes (f.file ("bankC.m_b"));
    // 128 dumps of 300 bytes each, 38400 in all, with nothing between them.
    ASSERT_EQ (saved.size(), 128u * 300u);
    const auto dumps = programDumpsIn (saved);
    ASSERT_EQ (dumps.size(), 128u);

    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_EQ (dumps[(size_t) slot].size(), 300u);
        EXPECT_EQ (dumps[(size_t) slot][4], 2);
        // Byte 4 of every dump is the bank, 2 for C, and byte 5 its slot, so the save writes slots
        // in order.
        EXPECT_EQ (dumps[(size_t) slot][5], slot);
    }

    FileMan reader;
    ASSERT_TRUE (reader.loadProgramBankFile (f.file ("bankC.m_b").getFullPathName()));
    EXPECT_EQ (reader.getProgram()->getDumpCount(), 128);
    Bank_Program readBack ("read back");
    // The dumps read back through FileMan are rebuilt into a bank image to compare with bank C as
    // a whole.
    readBack.loadSysexImage (reader.getProgram()->getData());
    EXPECT_EQ (imageBytes (readBack.getBankBlock()), bankBytes (f.state(), 2));
    EXPECT_TRUE (f.sent().empty());
}

//==============================================================================
TEST (MainMenus, ProgramCellMenuCopiesPastesSavesAndLoadsItsSlot)
{
    Menus f;
    f.main().qelbutClicked (EditorButtonId::bank);
    auto& grid = *f.page().grid;
    auto& bankA = *f.state().getSynthBank (0);
    auto& bankC = *f.state().getSynthBank (2);
    bankC.setProgramName (5, "Cell Five");

    // Empty clipboard; dismissed.
    f.choose (0, [&] { f.main().showProgramCellMenu (2, 5); });
    EXPECT_EQ (describe (f.menus().shown[0].items),
               (std::vector<String> { "1 Copy Program: Cell Five       ", "2 Paste ", "---",
                                      "3 Save Cell Five       ", "4 Load Program " }));
    // Unlike the button menus, this menu has no anchor component.
    EXPECT_EQ (f.menus().shown[0].target, nullptr);

    // Paste while empty changes nothing.
    const auto cFive = slotBytes (f.state(), 2, 5);
    f.choose (2, [&] { f.main().showProgramCellMenu (2, 5); });
    EXPECT_EQ (slotBytes (f.state(), 2, 5), cFive);

    // A right click has put A:011 into the edit buffer; "Copy" takes it.
    f.state().selectBankProgram (0, 10, false, false);
    f.choose (1, [&] { f.main().showProgramCellMenu (0, 10); });
    EXPECT_EQ (recordOf (*f.main().getClipboardProgram()), slotBytes (f.state(), 0, 10));

    // Paste onto C:006: the slot takes it and the grid shows the new name.
    grid.setContent (0, 2);
    f.choose (2, [&] { f.main().showProgramCellMenu (2, 5); });
    // shown.back() is the menu opened by this choose, so its second item is Paste followed by the
    // copied program's name.
    EXPECT_EQ (f.menus().shown.back().items[1].text, "Paste " + bankA.getProgramName (10));
    EXPECT_EQ (slotBytes (f.state(), 2, 5), slotBytes (f.state(), 0, 10));
    EXPECT_EQ (bankC.getProgramName (5), bankA.getProgramName (10));

    // Save: the slot's EditBufferDump, read back byte for byte.
    f.files().chooseNext (f.file ("cell.syx"));
    // Saving from bank B slot 99 writes that slot as an EditBufferDump, which loadProgramFile
    // accepts.
    f.choose (3, [&] { f.main().showProgramCellMenu (1, 99); });
    EXPECT_EQ (f.files().dialogs.back().title, "Save Mopho Program");
    FileMan reader;
    ASSERT_TRUE (reader.loadProgramFile (f.file ("cell.syx").getFullPathName()));
    EXPECT_EQ (recordOf (*reader.getProgram()), slotBytes (f.state(), 1, 99));

    // Load: the file's program goes into the slot, not into the edit buffer.
    const auto editBefore = editBytes (*f.processor);
    const auto loaded = Menus::record (11);
    Menus::writeBytes (f.file ("eb.syx"), SimulatedSynth::editBufferDump (loaded.data()));
    f.files().chooseNext (f.file ("eb.syx"));
    // Load on bank C slot 100 takes an EditBufferDump file and writes its record into that slot
    // only.
    f.choose (4, [&] { f.main().showProgramCellMenu (2, 100); });
    EXPECT_EQ (f.files().dialogs.back().title, "Load Single Mopho Program");
    EXPECT_EQ (slotBytes (f.state(), 2, 100), loaded);
    EXPECT_EQ (editBytes (*f.processor), editBefore);
    EXPECT_EQ (grid.getModeValue(), 2);
    EXPECT_TRUE (f.sent().empty());
}
