/*
 * Drives the VST2 module's editor on its bank page with simulated clicks and scripted menu
 * answers. It checks that each program selection reaches the host's next block as bank select and
 * program change, reaches the synthesizer as the same bytes, loads the selected slot into the edit
 * buffer, and moves no host parameter. Vst2BankPage inherits CreatedByTheVst2Wrapper first, so the
 * wrapper type is set before ScriptedEditor builds the processor. It then resets the type, and
 * hostBlock and takeSent drain the outputs so each case sees only its own traffic.
 */
#include "library/BankTestSupport.h"
#include "library/BankComp.h"
#include "library/QelGrid.h"

// Program selections made in the VST2 module's editor (the bank page's bank
// buttons and grid, the program menu) reach the host as bank select and
// program change in its next block, and the synthesizer as before; no host
// parameter moves.
using namespace bank_test;
using namespace juce;

namespace
{
    struct HostParameters : AudioProcessorListener
    {
        // Records every host parameter index reported; the test expects none.
        void audioProcessorParameterChanged (AudioProcessor*, int index, float) override { indices.push_back (index); }
        void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}
        std::vector<int> indices;
    };

    // A processor created as JUCE's VST2 wrapper creates it, before the editor.
    struct CreatedByTheVst2Wrapper
    {
        // Base classes are constructed in declaration order, so this runs before ScriptedEditor
        // creates the processor.
        CreatedByTheVst2Wrapper()  { AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_VST); }
    };

    // The VST2 module's editor on its bank page, with scripted menus.
    struct Vst2BankPage : CreatedByTheVst2Wrapper, ScriptedEditor
    {
        Vst2BankPage()
        {
            // Resetting the type keeps later processors from being made as VST2 ones.
            AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
            processor->prepareToPlay (48000.0, 512);
            processor->addListener (&host);
            // Opening the bank page, then draining the host block and clearing the MIDI log,
            // discards whatever traffic the opening produced.
            main().qelbutClicked (EditorButtonId::bank);
            pumpMessages (20);
            hostBlock();
            processor.midiLog->clear();
        }

        ~Vst2BankPage()
        {
            processor->removeListener (&host);
        }

        BankComp& page() const  { return *main().getBankPage(); }
        QelGrid& grid() const   { return *page().grid; }

        void clickButton (QelBut& button)
        {
            // Clicks the button's centre, then pumps messages so the click's effects reach the
            // state.
            mouse::click (button, button.getLocalBounds().getCentre());
            pumpMessages (20);
        }

        // The MIDI the host gets with its next block.
        std::vector<Bytes> hostBlock()
        {
            AudioBuffer<float> audio (2, 512);
            audio.clear();
            MidiBuffer midi;
            processor->processBlock (audio, midi);

            std::vector<Bytes> events;
            for (const auto meta : midi)
                events.push_back (Bytes (meta.data, meta.data + meta.numBytes));

            return events;
        }

        std::vector<Bytes> takeSent()
        {
            std::vector<Bytes> sent;
            for (const auto& m : processor.midiLog->copy())
                sent.push_back (bytesOfMessage (m));

            processor.midiLog->clear();
            return sent;
        }

        HostParameters host;
    };
}

TEST (Vst2ProgramSelection, BankButtonsGridAndProgramMenuHandBankAndProgramToTheHost)
{
    Vst2BankPage f;
    // 184 host parameters confirm that the processor was made as a VST2 one.
    ASSERT_EQ (f.processor->getNumParameters(), 184);

    struct Case { const char* what; std::function<void()> select; std::vector<Bytes> expected; int bank, program; };
    // The cases depend on their order. Bank B keeps the current program, set to 37 just before the
    // click, so the program change carries 0x25. The bank A menu case likewise keeps program 5
    // from the case before it.
    const std::vector<Case> cases =
    {
        { "bank B button", [&] { f.state().currentProgram = 37; f.clickButton (*f.page().bankBButton); },
          { { 0xb0, 0x20, 0x01 }, { 0xc0, 0x25 } }, 1, 37 },
        { "grid row 4 of bank C", [&] { f.clickButton (*f.page().bankCButton); f.hostBlock(); f.takeSent();
                                        // Clicking bank C and then draining both outputs isolates
                                        // the grid click, whose expected bytes tie this point to
                                        // program 4 of bank 2.
                                        mouse::click (f.grid(), { 120, 4 * 26 + 13 }); pumpMessages (20); },
          { { 0xb0, 0x20, 0x02 }, { 0xc0, 0x04 } }, 2, 4 },
        { "program menu: program 5", [&] { f.menus().answerNext (1005); f.main().showProgramMenu(); pumpMessages (30); },
          { { 0xb0, 0x20, 0x02 }, { 0xc0, 0x05 } }, 2, 5 },
        { "program menu: bank A", [&] { f.menus().answerNext (100000); f.main().showProgramMenu(); pumpMessages (30); },
          { { 0xb0, 0x20, 0x00 }, { 0xc0, 0x05 } }, 0, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.select();

        EXPECT_EQ (f.hostBlock(), c.expected);
        EXPECT_EQ (f.takeSent(), c.expected);
        // After each case, the edit buffer must hold the selected slot.
        EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), c.bank, c.program));
    }

    pumpMessages (50);
    // Even after pumping messages, no host parameter index was reported.
    EXPECT_TRUE (f.host.indices.empty()) << "no host parameter moves";
}
