#include <gtest/gtest.h>
#include "editor/MainComp.h"
#include "library/LibClass.h"
#include "library/Lib_Manager_Win.h"
#include "library/LibraryCodes.h"
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/TestHome.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;
using namespace library_test;

// Two instances of the plug-in, each with its editor and its librarian, as a
// user with two synthesizers (or two projects in two hosts) has them: they
// share the settings folder and its default library.
namespace
{
    struct Instance
    {
        explicit Instance (bool freshSettings) : processor (freshSettings) {}

        // Opens the editor, its librarian window and the LIBRARY page, which
        // reads the default library.
        void open()
        {
            editor = std::make_unique<EditorWindow> (*processor);
            editor->mainComp().showAboutPanel (false, 0);
            editor->mainComp().openLibrarian();
            pumpMessages (20);
            mouse::click (editor->mainComp().getLibrarian()->getContent(), { 175, 39 });   // the LIBRARY tab
            pumpMessages (20);
        }

        LibClass& page() const
        {
            return *editor->mainComp().getLibrarian()->getContent().getLibraryPage();
        }

        void answer (int id)
        {
            auto* dialog = page().getDialog();
            ASSERT_TRUE (dialog != nullptr && dialog->isVisible());
            auto& button = id == LibButtonId::ok ? dialog->getOkButton() : dialog->getNoButton();
            ASSERT_TRUE (button.isVisible());
            button.notifyClicked();
        }

        void select (const juce::String& name)
        {
            auto& list = page().getList();

            for (int row = 0; row < list.getNumRows(); ++row)
                if (list.recordName (list.getRowRecord (row)).trimEnd() == name)
                    list.selectRow (row);
        }

        // One user action: "+Name" adds the current program under that name
        // (ADD CURRENT), "-Name" deletes the record of that name, "Old>New"
        // renames a record, "clear" is CLEAR ALL without saving first.
        void act (const juce::String& action)
        {
            if (action.startsWith ("+"))
            {
                page().getButton (LibClass::addCurrentButton).notifyClicked();
                page().getDialog()->getEditor().setText (action.substring (1), false);
                answer (LibButtonId::ok);
            }
            else if (action.startsWith ("-"))
            {
                select (action.substring (1));
                page().getButton (LibClass::deleteButton).notifyClicked();
                answer (LibButtonId::ok);
            }
            else if (action.contains (">"))
            {
                select (action.upToFirstOccurrenceOf (">", false, false));
                page().getButton (LibClass::renameButton).notifyClicked();
                page().getDialog()->getEditor().setText (action.fromFirstOccurrenceOf (">", false, false), false);
                answer (LibButtonId::ok);
            }
            else if (action == "clear")
            {
                page().getButton (LibClass::clearAllButton).notifyClicked();
                answer (LibButtonId::no);   // "Save Current Library?" NO
            }

            pumpMessages (5);
        }

        // Closes the editor as the host does; the librarian goes with it.
        void close()
        {
            editor.reset();
            pumpMessages (10);
        }

        TestProcessor processor;
        std::unique_ptr<EditorWindow> editor;
    };
}

namespace
{
    // Both instances open on the same default library (before), act, and
    // close one after the other; after each close the file is whole and holds
    // what the two did together.
    struct TwoInstancesCase
    {
        const char* what;
        juce::StringArray before, actionsOfOne, actionsOfTwo;
        bool oneClosesFirst;
        juce::StringArray afterFirstClose, afterBoth;
    };

    void playTwoInstances (const TwoInstancesCase& c)
    {
        SCOPED_TRACE (c.what);
        const auto file = LibraryFile::defaultLibraryFile();
        freshSettingsFolder();

        if (! c.before.isEmpty())
        {
            juce::MemoryBlock records;

            for (int i = 0; i < c.before.size(); ++i)
            {
                const auto record = makeRecord (c.before[i], 3 + i, 100 + i);
                records.append (record.getData(), record.getSize());
            }

            writeFile (file, LibraryFile::buildImage (records.getData(), c.before.size()));
        }

        Instance one (false), two (false);
        one.open();
        two.open();
        ASSERT_EQ (one.page().getList().getNumRecords(), c.before.size());
        ASSERT_EQ (two.page().getList().getNumRecords(), c.before.size());

        for (const auto& action : c.actionsOfOne)
            one.act (action);

        for (const auto& action : c.actionsOfTwo)
            two.act (action);

        (c.oneClosesFirst ? one : two).close();
        EXPECT_TRUE (isWholeLibraryFile (file));
        EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), c.afterFirstClose.joinIntoString (" | "));

        (c.oneClosesFirst ? two : one).close();
        EXPECT_TRUE (isWholeLibraryFile (file));
        EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), c.afterBoth.joinIntoString (" | "));

        // Opened again, an instance shows them all.
        Instance again (false);
        again.open();
        EXPECT_EQ (again.page().getList().getNumRecords(), c.afterBoth.size());
        again.close();
    }

    const juce::StringArray padAndBass { "Pad", "Bass" };
}

// The fault: the library file was written from the closing page's memory, so
// the instance that closed last overwrote what the other had added (and
// brought back what it had deleted).
TEST (LibrarianInstances, TwoInstancesNeverLoseEachOthersRecords)
{
    const TwoInstancesCase cases[] = {
        { "no library yet, each adds one", {}, { "+Probe One" }, { "+Probe Two" }, true,
          { "Probe One" }, { "Probe One", "Probe Two" } },
        { "each adds one, one closes first", padAndBass, { "+Probe One" }, { "+Probe Two" }, true,
          { "Pad", "Bass", "Probe One" }, { "Pad", "Bass", "Probe One", "Probe Two" } },
        { "each adds one, two closes first", padAndBass, { "+Probe One" }, { "+Probe Two" }, false,
          { "Pad", "Bass", "Probe Two" }, { "Pad", "Bass", "Probe Two", "Probe One" } },
        { "one deletes while two adds, one closes first", padAndBass, { "-Pad" }, { "+Probe Two" }, true,
          { "Bass" }, { "Bass", "Probe Two" } },
        { "one deletes while two adds, two closes first", padAndBass, { "-Pad" }, { "+Probe Two" }, false,
          { "Pad", "Bass", "Probe Two" }, { "Bass", "Probe Two" } },
        { "one deletes and adds while two deletes, two closes first", padAndBass, { "-Bass", "+Probe One" }, { "-Pad" }, false,
          { "Bass" }, { "Probe One" } },
        // An empty library is not written: CLEAR ALL alone never empties the
        // file, so the other's records stay whatever the order.
        { "one clears all while two adds, one closes first", padAndBass, { "clear" }, { "+Probe Two" }, true,
          { "Pad", "Bass" }, { "Pad", "Bass", "Probe Two" } },
        { "one clears all while two adds, two closes first", padAndBass, { "clear" }, { "+Probe Two" }, false,
          { "Pad", "Bass", "Probe Two" }, { "Pad", "Bass", "Probe Two" } },
        { "one clears all and adds while two adds, two closes first", padAndBass, { "clear", "+Probe One" }, { "+Probe Two" }, false,
          { "Pad", "Bass", "Probe Two" }, { "Probe Two", "Probe One" } },
    };

    for (const auto& c : cases)
        playTwoInstances (c);
}

// The fault: a change that both instances made, each in its own library,
// was made twice in the file: two copies of the program both added, or of
// the name both gave a record, a state that ADD CURRENT refuses to make in
// one instance.
TEST (LibrarianInstances, AChangeBothInstancesMadeIsNoLongerMadeTwice)
{
    const TwoInstancesCase cases[] = {
        { "both add the same program", padAndBass, { "+Probe" }, { "+Probe" }, true,
          { "Pad", "Bass", "Probe" }, { "Pad", "Bass", "Probe" } },
        { "both rename a program the same way", padAndBass, { "Pad>Warm Pad" }, { "Pad>Warm Pad" }, false,
          { "Warm Pad", "Bass" }, { "Warm Pad", "Bass" } },
    };

    for (const auto& c : cases)
        playTwoInstances (c);
}
