#pragma once

#include "editor/AboutPanel.h"
#include "editor/AppBar.h"
#include "editor/ClickGivesKeys.h"
#include "editor/DeferredDeleter.h"
#include "editor/InputShield.h"
#include "editor/MIDI_Setup.h"
#include "editor/MIDI_scan.h"
#include "editor/PageDesign.h"
#include "editor/ProgBar.h"
#include "editor/QelBut.h"
#include "editor/WindowShownWatch.h"
#include "library/BankComp.h"
#include "library/Lib_Manager_Win.h"
#include "library/WriteSnd.h"
#include "library/winToolListener.h"
#include "pages/EditorPanel.h"
#include "pages/FlashPanel.h"
#include "pages/KeyBrd.h"
#include "pages/SeqPanel.h"
#include "synth/DSI_Program.h"
#include "synth/FileMan.h"
#include "synth/MidiCntrStateListener.h"
#include "synth/stateListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class RavlexAudioProcessor;
class MidiCntrState;

// The main component: it fills the editor window and carries the whole user
// interface. It owns the pages (editor page, sequencer page, magnified section
// view, keyboard drawer, bank page, top bar), opens and closes the overlays
// (MIDI setup page, connection check, about panel, write dialog, transfer
// progress, librarian window), lays everything out for the current size, and
// hears every notification of its children and of MidiCntrState.
//
// Everything here runs on the message thread, except midiStateChanged and
// commandPosted, which only schedule the asynchronous update. Overlays closed
// from a callback are deleted a moment later, after the callback has returned.
class MainComp : public juce::Component,
                 public qelbutListener,
                 public qelbutChangeListener,
                 public stateListener,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster,
                 public MidiCntrStateListener,
                 public winToolListener,
                 public juce::Timer,
                 public juce::AsyncUpdater,
                 public FileMan::WindowsOnHold
{
public:
    // Page codes: the ids of the buttons that select the pages.
    static constexpr int editorPageCode = 97;
    static constexpr int sequencerPageCode = 98;

    // Overlay numbers of showOverlay.
    static constexpr int writeDialogOverlay = 100;
    static constexpr int aboutOverlay = 102;
    static constexpr int bankPageOverlay = 103;
    static constexpr int midiSetupOverlay = 104;

    static constexpr int firstOpeningAboutMs = 2000;

    // The sequencer page's miniature of the editor page: 456 / 1148.
    static constexpr float miniatureScale = 0.39721254f;

    explicit MainComp (RavlexAudioProcessor& processor);
    ~MainComp() override;

    void buildUi();
    void layoutPages();
    void resized() override;
    void setPage (int pageCode);
    void showOverlay (int which, bool show, int arg);
    void showBankPage (bool show);
    void showAboutPanel (bool show, int autoCloseMs);
    void showMidiSetup (bool show);
    void showWriteDialog (bool show);
    void showMidiScan (bool show);
    // The librarian window, built on first use, shown in front of the other
    // windows. It is hidden again by its close button, by DONE, and when the
    // host hides the window holding this editor (it goes with the editor).
    void openLibrarian();

    // The one stacking rule of the children, applied after every layout,
    // every press and snap of the keyboard drawer and every opening or
    // closing of an overlay. The drawer comes in front of what it covers when
    // used: the pages, the bank page, the MIDI setup page and the write dialog
    // (in that order, each in front of the one before). The magnified view,
    // the connection check, the progress overlay and the about panel stay in
    // front of the drawer, in that order, and the input shield in front of all.
    void bringKeyboardToFront();

    // While a dialog of this editor or of its librarian shows (a file dialog,
    // an overwrite question, FileMan's own question), the editor and the
    // librarian window hold still: a press or a key in either changes nothing,
    // and a press brings the dialog to the front. While the progress overlay
    // shows, the librarian window holds still too (the overlay covers the
    // editor itself). Both take presses and keys again once the dialog has
    // left the screen, or the overlay has gone.
    void holdForDialog (FileMan& dialogs) override;
    void releaseAfterDialog (FileMan& dialogs) override;
    bool isHeldByDialog() const;
    InputShield& getInputShield() const noexcept        { return *inputShield; }
    void deletePanels();

    // Every page shows the whole edit buffer again.
    void refreshFromEditBuffer();

    // One message taken from MidiCntrState's queue, in posting order.
    virtual void handleMidiStateMessage (juce::uint64 word);

    // One parameterChanged: the controls of parameter index show value.
    void showParameterValue (int index, int value);

    // Asks the synthesizer for its edit buffer.
    void requestEditBuffer();

    // A press on the editor page's program display (LcdClickZone).
    void lcdClicked (int zone);

    // Opens the magnified view of section code - 100, and closes it again.
    void openSection (int code);
    void closeSection();

    // Commands left by the sequencer page, the MIDI setup page and the bank page.
    void sequencerCommand (int command, int track);
    void midiSetupCommand (int command, int index);
    void bankPageCommand (int command);

    //==============================================================================
    // Menus and the program clipboard (MainCompMenus.cpp). Every menu runs
    // asynchronously through the state's MenuRunner.
    void showChannelMenu();
    void showEditMenu();
    void showFileMenu();
    void showPresetMenu();
    void showProgramMenu();
    void showMidiMenu();
    void showBankMenu();
    void showBankFileMenu();
    void showProgramCellMenu (int bank, int program);

    // The edit buffer is stored again unchanged and every page shows it again.
    void refreshEditBuffer();

    // The write dialog's "WRITE": the edited program goes to the chosen slot.
    void writeProgram();

    // A bank transfer with its progress overlay; endTransfer also cancels one.
    void startTransfer (int transferMode, int bank);
    void endTransfer();

    //==============================================================================
    void qelbutClicked (int buttonId) override;
    void qelbutStateChanged (QelBut* button) override;
    void commandPosted() override;
    void auxiliaryChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void midiStateChanged (MidiCntrState* sender) override;
    void windowButtonPressed (juce::Component* sender, int code) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    //==============================================================================
    bool bankPageShown = false;
    bool midiSetupShown = false;
    bool writeDialogOpen = false;
    bool aboutShown = false;

    int getPageCode() const noexcept                    { return pageCode; }
    RavlexAudioProcessor& getProcessor() const noexcept { return *processor; }
    MidiCntrState& getState() const noexcept;

    AppBar* getAppBar() const noexcept                  { return appBar.get(); }
    EditorPanel* getEditorPage() const noexcept         { return editorPage.get(); }
    SeqPanel* getSequencerPage() const noexcept         { return sequencerPage.get(); }
    FlashPanel* getMagnifiedView() const noexcept       { return magnifiedView.get(); }
    KeyBrd* getKeyboardDrawer() const noexcept          { return keyboardDrawer.get(); }
    BankComp* getBankPage() const noexcept              { return bankPage.get(); }
    MIDI_Setup* getMidiSetup() const noexcept           { return midiSetup.get(); }
    MIDI_scan* getConnectionCheck() const noexcept      { return connectionCheck.get(); }
    AboutPanel* getAboutPanel() const noexcept          { return aboutPanel.get(); }
    WriteSnd* getWriteDialog() const noexcept           { return writeDialog.get(); }
    ProgBar* getProgressOverlay() const noexcept        { return progressOverlay.get(); }
    Lib_Manager_Win* getLibrarian() const noexcept      { return librarian.get(); }
    bool clipboardHoldsProgram() const noexcept         { return clipboardHasProgram; }

    // Overlays closed but not yet deleted.
    int getNumOverlaysAwaitingDeletion() const noexcept { return deferredDeleter.getNumPending(); }

    //==============================================================================
    // Bank work (MainCompMenus.cpp): the clipboard, the file loads and saves of
    // the menus, the channel choice and the transmission of banks.

    // One program goes out per tick of the timer while a bank is transmitted:
    // 300 bytes take 96 ms on a MIDI cable, so the synthesizer has time to store each.
    static constexpr int transmitIntervalMs = 150;

    // The clipboard takes the edit buffer; a paste stores it into a bank slot
    // (toSynthBank) or the edit buffer. A paste with an empty clipboard does nothing.
    void copyEditBuffer();
    void pasteProgram (bool toSynthBank, int bank, int slot);
    DSI_Program* getClipboardProgram() const noexcept   { return clipboardHasProgram ? programClipboard.get() : nullptr; }

    // Asks for a program-bank file and loads its ProgramDumps into synthesizer
    // bank `bank` (slot order; fewer than 128 fill the first slots). done hears
    // true when at least one dump was loaded; otherwise nothing changed.
    void loadBankFromSysexFile (int bank, std::function<void (bool)> done);

    // Ask for a file and write one EditBufferDump, or the 128 ProgramDumps of a
    // synthesizer bank in slot order; the loaders read them back unchanged.
    void saveProgramToFile (const ByteArray& editBufferDump, const juce::String& name);
    void saveBankToFile (int bank);

    // The channel menu's choice: the channel, settings slot 42 and the label.
    void chooseChannel (int channel);

    // One step of a bank transmission: the next program goes out (when the
    // output is open) and the progress overlay moves; after the last one the
    // transfer ends. The timer calls it no sooner than transmitIntervalMs
    // after the program before.
    void transmitNextProgram();

    // The synthesizer bank and slot that the transmission sends next.
    int getTransmitBank() const noexcept                { return transmitBankNumber; }
    int getTransmitSlot() const noexcept                { return transmitSlot; }

private:
    // Lays out the overlays that cover the main component's whole area (the
    // magnified view, the about panel, the progress overlay) and centres the
    // connection check's box, for the current size.
    void layoutOverlays();

    // The write dialog above the keyboard drawer, and the MIDI setup page
    // (with its children placed again, or only resized), each drawn smaller
    // in an editor too small for its pixels.
    void layoutWriteDialog();

    // The magnified view over the whole area, at the size that shows
    // section's frame whole (the caller then lays the section out in it).
    void placeMagnifiedView (int section);
    void layoutMidiSetup (bool placeChildren);

    // The editor's and the librarian's input shields, as the open dialogs
    // and the progress overlay ask; a press on either brings the dialog that
    // began last to the front.
    void holdWindows();
    void bringDialogForward();
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    void beginTransmission (int firstBank);
    bool isTransmitting() const;
    FileMan& fileDialogs();

    int transmitBankNumber = 0, transmitSlot = 0;
    double lastTransmitTime = 0.0;   // Time::getMillisecondCounterHiRes of the last program sent

private:
    // Hides an overlay and takes it out of this component now, and deletes
    // it once the current callback has returned.
    template <typename ComponentType>
    void retire (std::unique_ptr<ComponentType>& overlay)
    {
        if (overlay != nullptr)
            deferredDeleter.deleteSoon (std::unique_ptr<juce::Component> (overlay.release()));
    }

    RavlexAudioProcessor* processor;

    std::unique_ptr<BankComp> bankPage;
    std::unique_ptr<EditorPanel> editorPage;
    std::unique_ptr<FlashPanel> magnifiedView;
    std::unique_ptr<SeqPanel> sequencerPage;
    std::unique_ptr<KeyBrd> keyboardDrawer;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<MIDI_Setup> midiSetup;
    std::unique_ptr<MIDI_scan> connectionCheck;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<WriteSnd> writeDialog;
    std::unique_ptr<ProgBar> progressOverlay;
    std::unique_ptr<Lib_Manager_Win> librarian;
    std::unique_ptr<InputShield> inputShield;
    std::vector<juce::Component::SafePointer<FileMan>> dialogsShown;   // in the order they began
    FileMan fileMan;
    std::unique_ptr<DSI_Program> programClipboard;
    bool clipboardHasProgram = false;
    int pageCode = editorPageCode;

    DeferredDeleter deferredDeleter;

    // Hides the librarian when the host hides the editor's window.
    WindowShownWatch librarianWatch { *this, [this] { hideLibrarian(); } };
    void hideLibrarian();

    // A click in the editor gives the computer keys back (to the drawer's strip).
    ClickGivesKeys clickGivesKeys { *this, [this] { return keyboardDrawer != nullptr ? keyboardDrawer->computerKeys.get()
                                                                                     : nullptr; } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
