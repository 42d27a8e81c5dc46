/*
 * Test harness for the editor GUI. A MIDI backend's outputs append every message to a shared log
 * guarded by a lock, and TestProcessor builds a processor on that backend. EditorWindow and
 * DesktopHost put the editor or a lone control on the desktop, and both park the real pointer
 * first. The mouse helpers feed synthesized events through the window's peer, so the target must
 * already be on the desktop. Snapshots are saved as PNG files with an index page rebuilt after
 * each save.
 */
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/FileMan.h"
#include "synth/RavlexAudioProcessor.h"
#include <cstdlib>

using namespace juce;

namespace testing_support
{
    //==============================================================================
    std::vector<MidiMessage> RecordingMidiBackend::Log::copy()
    {
        // Outputs take the same lock while appending, so the caller gets a consistent copy even
        // while messages are still being recorded.
        const ScopedLock sl (lock);
        return sent;
    }

    void RecordingMidiBackend::Log::clear()
    {
        const ScopedLock sl (lock);
        sent.clear();
    }

    namespace
    {
        class RecordingOutput : public MidiOutputPort
        {
        public:
            // Every port opened by the backend holds this same log, and the shared pointer keeps
            // the log alive after the backend is gone.
            explicit RecordingOutput (std::shared_ptr<RecordingMidiBackend::Log> l) : log (std::move (l)) {}

            // There is no background thread: sendBlockOfMessages records the whole buffer at once
            // and ignores its timestamps.
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}

            void sendBlockOfMessages (const MidiBuffer& buffer, double, double) override
            {
                const ScopedLock sl (log->lock);

                for (const auto meta : buffer)
                    log->sent.push_back (meta.getMessage());
            }

            void sendMessageNow (const MidiMessage& message) override
            {
                const ScopedLock sl (log->lock);
                log->sent.push_back (message);
            }

        private:
            std::shared_ptr<RecordingMidiBackend::Log> log;
        };
    }

    RecordingMidiBackend::RecordingMidiBackend()
        : log (std::make_shared<Log>())
    {
    }

    Array<MidiDeviceInfo> RecordingMidiBackend::getAvailableOutputs()
    {
        return { MidiDeviceInfo ("Test Out", "test-out") };
    }

    std::unique_ptr<MidiOutputPort> RecordingMidiBackend::openOutput (const String&)
    {
        // Each call makes a new port, and all ports append to one log.
        return std::make_unique<RecordingOutput> (log);
    }

    //==============================================================================
    void clearSettingsFolder()
    {
        const auto folder = FileMan::settingsFolder();

        // Never let a test clear a real user's folder: HOME must be a temporary one.
        if (! folder.getFullPathName().contains ("vantorel-test-home"))
            std::abort();

        // Deletes the folder itself as well as its contents.
        folder.deleteRecursively();
    }

    TestProcessor::TestProcessor (bool freshSettings)
    {
        if (freshSettings)
            clearSettingsFolder();

        auto backend = std::make_unique<RecordingMidiBackend>();
        // The log pointer is taken before the backend is moved into the processor, so the test can
        // still read it after the processor owns or destroys the backend.
        midiLog = backend->log;
        processor = std::make_unique<RavlexAudioProcessor> (std::move (backend));
    }

    TestProcessor::~TestProcessor()
    {
        // The processor is destroyed in the destructor body, before midiLog or any other member.
        processor.reset();
    }

    //==============================================================================
    void parkSystemPointer()
    {
        // The bottom right corner of the main display lies outside every test window.
        if (auto* display = Desktop::getInstance().getDisplays().getPrimaryDisplay())
            Desktop::setMousePosition (display->totalArea.getBottomRight() - Point<int> (2, 2));
    }

    EditorWindow::EditorWindow (RavlexAudioProcessor& processor, const std::function<void (MainComp&)>& beforeShown)
    {
        parkSystemPointer();

        auto* made = processor.createEditorIfNeeded();
        // An editor of any other type is deleted, and the run aborts, rather than leaving a window
        // that cannot be used.
        window.reset (dynamic_cast<RavlexAudioProcessorEditor*> (made));

        if (window == nullptr)
        {
            delete made;
            std::abort();
        }

        // The callback runs before any message is pumped, so no timer of the new editor has fired
        // yet.
        if (beforeShown)
            beforeShown (window->getMainComp());

        window->setTopLeftPosition (0, 0);
        window->addToDesktop (0);
        window->setVisible (true);
        pumpMessages (20);
    }

    EditorWindow::~EditorWindow()
    {
        close();
    }

    MainComp& EditorWindow::mainComp() const
    {
        return window->getMainComp();
    }

    void EditorWindow::close()
    {
        // Resetting an empty pointer does nothing, so close may be called before the destructor
        // calls it again.
        window.reset();
    }

    //==============================================================================
    DesktopHost::DesktopHost (int width, int height, Colour backgroundColour)
        : background (backgroundColour)
    {
        parkSystemPointer();
        setOpaque (true);
        setBounds (0, 0, width, height);
        // Style flags 0 give a plain window with no title bar.
        addToDesktop (0);
        setVisible (true);
    }

    DesktopHost::~DesktopHost()
    {
        removeFromDesktop();
    }

    void DesktopHost::paint (Graphics& g)
    {
        g.fillAll (background);
    }

    //==============================================================================
    namespace mouse
    {
        namespace
        {
            // Timestamps strictly increase: two events in the same millisecond 1000 get 1000 and
            // 1001.
            int64 nextEventTime()
            {
                static int64 last = 0;
                last = jmax (last + 1, Time::currentTimeMillis());
                return last;
            }

            void send (Component& target, Point<int> position, ModifierKeys buttons)
            {
                auto* peer = target.getPeer();

                if (peer == nullptr)
                    std::abort();   // the target is not on the desktop

                // The peer takes positions in its top-level component's coordinates, so the point
                // is converted from the target's.
                const auto inPeer = peer->getComponent().getLocalPoint (&target, position.toFloat());

                // The global modifiers are updated so that code reading them sees the synthesized
                // buttons; earlier button flags are cleared and keyboard flags kept.
                ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons()
                                                                               .withFlags (buttons.getRawFlags());
                peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                        MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                        nextEventTime());
            }
        }

        void move (Component& target, Point<int> position)
        {
            // An empty button set is sent both for a move and for a release; the peer tells them
            // apart by whether buttons were down before.
            send (target, position, {});
        }

        void press (Component& target, Point<int> position, ModifierKeys buttons)
        {
            send (target, position, buttons);
        }

        void dragTo (Component& target, Point<int> position, ModifierKeys buttons)
        {
            send (target, position, buttons);
        }

        void release (Component& target, Point<int> position)
        {
            send (target, position, {});
        }

        void click (Component& target, Point<int> position, ModifierKeys buttons)
        {
            // The target may go during the click: keep the peer's component instead.
            Component::SafePointer<Component> top (&target.getPeer()->getComponent());
            // The position is converted once into top-level coordinates, so it stays valid even if
            // the target is deleted during the click.
            const auto inTop = top->getLocalPoint (&target, position);

            move (*top, inTop);
            press (*top, inTop, buttons);

            if (top != nullptr)
                release (*top, inTop);
        }

        void drag (Component& target, Point<int> from, Point<int> to, int steps, ModifierKeys buttons)
        {
            Component::SafePointer<Component> top (&target.getPeer()->getComponent());
            const auto start = top->getLocalPoint (&target, from);
            const auto end = top->getLocalPoint (&target, to);

            move (*top, start);
            press (*top, start, buttons);

            // Intermediate points are start + (end − start) × i / steps in integer arithmetic; for
            // example, from (0,0) to (80,0) in 8 steps, step 3 is (30,0). With steps 0 only the
            // press and release happen, and the loop stops if the window disappears.
            for (int i = 1; i <= steps && top != nullptr; ++i)
                dragTo (*top, start + (end - start) * i / steps, buttons);

            if (top != nullptr)
                release (*top, end);
        }
    }

    //==============================================================================
    Image snapshotOf (Component& component)
    {
        // Includes child components and renders at scale 1.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    bool hasDetail (const Image& image, Rectangle<int> area)
    {
        // The area is clipped to the image first; an area entirely outside it leaves the loops
        // empty and gives false.
        area = area.getIntersection (image.getBounds());
        const auto first = image.getPixelAt (area.getX(), area.getY());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != first)
                    return true;

        return false;
    }

    namespace
    {
        void writeIndex (const File& folder)
        {
            // Sorting gives the index a stable order; any PNG left in the folder from earlier runs
            // is listed too.
            auto files = folder.findChildFiles (File::findFiles, false, "*.png");
            files.sort();

            String html;
            html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Editor snapshots</title>\n"
                 << "<style>body{background:#2b2b2b;color:#eee;font-family:sans-serif;margin:16px}"
                 << "main{display:flex;flex-wrap:wrap;gap:18px;align-items:flex-start}"
                 << "figure{margin:0;padding:8px;background:#3a3a3a;border-radius:6px}"
                 << "img{display:block;image-rendering:pixelated;background:repeating-conic-gradient(#555 0 25%,#444 0 50%) 0 0/16px 16px}"
                 << "figcaption{font-size:13px;margin-top:6px}</style></head>\n"
                 << "<body><h1>Editor snapshots</h1><main>\n";

            for (const auto& file : files)
            {
                const auto name = file.getFileName();
                html << "<figure><img src=\"" << name << "\" alt=\"" << name << "\">"
                     << "<figcaption>" << file.getFileNameWithoutExtension() << "</figcaption></figure>\n";
            }

            html << "</main></body></html>\n";
            // The whole page is rebuilt from the folder each time rather than appended to.
            folder.getChildFile ("index.html").replaceWithText (html);
        }
    }

    File saveSnapshotIn (const File& folder, const Image& image, const String& name)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // JUCE's FileOutputStream appends to an existing file, so the old snapshot is deleted
        // first.
        file.deleteFile();

        {
            // The inner scope closes the stream before the index is written.
            FileOutputStream out (file);
            PNGImageFormat png;

            // On failure an empty File is returned and the index is not rewritten.
            if (! out.openedOk() || ! png.writeImageToStream (image, out))
                return {};
        }

        writeIndex (folder);
        return file;
    }
}
