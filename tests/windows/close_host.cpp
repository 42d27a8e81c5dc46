// A Windows host that opens one plug-in's editor in a window of its own,
// opens a file dialog in it as a user would, checks that the dialog is the
// system's own, belonging to the host's window, then closes the editor and
// then the plug-in as hosts do when the user removes the plug-in or closes the
// project, and ends. The Windows close table (close_table.cpp) runs it once
// per close in a process of its own, so that a crash or a hang is counted.
//
//   vantorel_close_host FORMAT MODULE WHAT WHEN
//
// FORMAT vst2 or vst3; MODULE the simulated module of that format (built with
// the test hooks of SimulatedSynthModule.cpp); WHAT "file" (the bank page's
// open dialog), "library file" (the librarian's open dialog for a library
// file, which belongs to the librarian's window), "save" (the save dialog of
// bank A), "overwrite" (the save
// dialog answered with a name with a one-letter extension, whose file with
// the bank extension appended exists, so that the plug-in asks its own
// question), "replace" (the save dialog answered
// with the name of a file that exists, so that the dialog asks the system's
// question), "keys" (the open dialog, cancelled: the editor must have the keys
// back), or "other " and one of those ("other file"): a second instance's
// editor, opened first, shows it while the first instance's editor and
// plug-in are closed; WHEN "at once" (the plug-in closed right after its
// editor, on the host's thread), "later" (the host's loop runs on for a moment
// first) or "other thread" (closed from another thread of the host while its
// own thread runs its loop on).
//
// It writes what it found (the dialog's window class, owner and title, and
// that it shows the type's patterns, the settings folder and for a save the
// suggested name) on its standard output. Exit codes: 0 closed; 1 bad arguments; 2 the module, the
// plug-in or its editor could not be opened; 3 what was asked for never
// showed; 4 the editor outlived the host's close; 5 the dialog shown is not the
// system's (a window of the plug-in's own, or one that does not belong to the
// host's window, or does not show what the plug-in asked for); 6 the keys did not come back to the
// editor after the dialog; 7 a dialog outlived its editor; 8 the host's window
// was left disabled. A crash ends the process with the system's code.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#define INIT_CLASS_IID
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#undef INIT_CLASS_IID

#include <pluginterfaces/fst/fst.h>
#include "support/Vst3HostApplication.h"
#include "windows/WideText.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    enum Exit
    {
        closed = 0, badArguments = 1, cannotOpen = 2, neverShowed = 3, editorOutlivedClose = 4,
        notTheSystemsDialog = 5, keysNotBack = 6, dialogOutlivedEditor = 7, hostWindowLeftDisabled = 8
    };

    // Ends the host at once with an exit code, saying why: nothing of the
    // plug-in's is closed after a fault (a dialog left open would hold the
    // process at its end).
    int fail (Exit code, const std::string& why)
    {
        std::printf ("close host: %s\n", why.c_str());
        std::fflush (stdout);
        TerminateProcess (GetCurrentProcess(), (UINT) code);
        return code;
    }

    void say (const std::string& what)
    {
        std::printf ("close host: %s\n", what.c_str());
        std::fflush (stdout);
    }

    constexpr DWORD showTimeoutMs = 20000;
    constexpr DWORD laterMs = 300;

    const std::wstring openTitle = L"Load Mopho Program Bank";
    const std::wstring libraryTitle = L"Load Program Library";
    const std::wstring libraryPatterns = L"*.m_l";
    const std::wstring saveTitle = L"Save Mopho Program Bank";
    const std::wstring typedName = L"Close Test.x";   // a one-letter extension: the bank's is appended
    const std::wstring existingName = L"Close Test.m_b";
    const std::wstring questionText = L"already exists";
    const std::wstring patterns = L"*.m_b;*.syx";
    const std::wstring suggestedName = L"Program Bank A";
    // Put in the settings folder, where the dialogs start: one each dialog's type lists.
    const std::wstring markName = L"Folder Mark.m_b", libraryMarkName = L"Folder Mark.m_l";

    // The plug-in's settings folder: "RavlexSettings" beside the application-data folder.
    std::wstring settingsFolder()
    {
        wchar_t path[MAX_PATH + 1] = {};

        if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
            return {};

        std::wstring appData = path;

        while (! appData.empty() && (appData.back() == L'\\' || appData.back() == L'/'))
            appData.pop_back();

        const auto separator = appData.find_last_of (L"\\/");
        return separator == std::wstring::npos ? std::wstring() : appData.substr (0, separator) + L"\\RavlexSettings";
    }

    void putMarksInSettingsFolder()
    {
        const auto folder = settingsFolder();
        CreateDirectoryW (folder.c_str(), nullptr);

        for (const auto& name : { markName, libraryMarkName })
        {
            const auto file = CreateFileW ((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);

            if (file != INVALID_HANDLE_VALUE)
                CloseHandle (file);
        }
    }

    std::wstring classOf (HWND window)
    {
        wchar_t name[256] = {};
        GetClassNameW (window, name, 256);
        return name;
    }

    std::wstring textOf (HWND window)
    {
        wchar_t text[512] = {};
        // (Another thread's window: the text is read without sending to it.)
        InternalGetWindowText (window, text, 512);
        return text;
    }

    //==============================================================================
    // The host's loop: every message of its thread, and the VST2 editors' idle call.
    struct Loop
    {
        std::function<void()> idle;

        void turn()
        {
            MsgWaitForMultipleObjectsEx (0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            MSG message;

            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            if (idle)
                idle();
        }

        void runUntil (const std::function<bool()>& condition)
        {
            while (! condition())
                turn();
        }

        void runFor (DWORD ms)
        {
            const auto end = GetTickCount64() + ms;
            runUntil ([end] { return GetTickCount64() >= end; });
        }
    };

    //==============================================================================
    // The host's windows: one top-level window for each editor.
    HWND createHostWindow (int x, int y, int width, int height)
    {
        static bool registered = false;
        const auto instance = GetModuleHandleW (nullptr);

        if (! registered)
        {
            WNDCLASSEXW windowClass {};
            windowClass.cbSize = sizeof (windowClass);
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = instance;
            windowClass.hCursor = LoadCursor (nullptr, IDC_ARROW);
            windowClass.lpszClassName = L"VantorelCloseHostWindow";
            registered = RegisterClassExW (&windowClass) != 0;
        }

        RECT frame { 0, 0, width, height };
        AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
        const auto window = CreateWindowExW (0, L"VantorelCloseHostWindow", L"Close host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                             x, y, frame.right - frame.left, frame.bottom - frame.top,
                                             nullptr, nullptr, instance, nullptr);
        if (window != nullptr)
        {
            ShowWindow (window, SW_SHOW);
            SetForegroundWindow (window);
        }

        return window;
    }

    // The visible dialog windows (class #32770) of this process.
    std::vector<HWND> processDialogs()
    {
        std::vector<HWND> found;

        EnumWindows ([] (HWND window, LPARAM list) -> BOOL
        {
            DWORD process = 0;
            GetWindowThreadProcessId (window, &process);

            if (process == GetCurrentProcessId() && IsWindowVisible (window) && classOf (window) == L"#32770")
                reinterpret_cast<std::vector<HWND>*> (list)->push_back (window);

            return TRUE;
        }, reinterpret_cast<LPARAM> (&found));

        return found;
    }

    HWND dialogOwnedBy (HWND owner, const std::function<bool (HWND)>& matches = {})
    {
        for (auto dialog : processDialogs())
            if (GetWindow (dialog, GW_OWNER) == owner && (! matches || matches (dialog)))
                return dialog;

        return nullptr;
    }

    // Whether a window of the dialog (itself or a control) shows text holding part.
    bool showsText (HWND dialog, const std::wstring& part)
    {
        struct Search { const std::wstring& part; bool found; } search { part, textOf (dialog).find (part) != std::wstring::npos };

        EnumChildWindows (dialog, [] (HWND child, LPARAM s) -> BOOL
        {
            auto& state = *reinterpret_cast<Search*> (s);

            if (textOf (child).find (state.part) != std::wstring::npos)
                state.found = true;

            return ! state.found;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    std::string describe (HWND dialog, HWND hostWindow)
    {
        const auto owner = GetWindow (dialog, GW_OWNER);
        const auto ownerText = owner == hostWindow ? std::string ("the host's window")
                             : owner == nullptr ? std::string ("none")
                             : "\"" + narrow (classOf (owner)) + "\" \"" + narrow (textOf (owner)) + "\"";
        return "class " + narrow (classOf (dialog)) + ", owner " + ownerText + ", title \"" + narrow (textOf (dialog)) + "\""
             + (IsWindowEnabled (hostWindow) ? ", host window enabled" : ", host window disabled");
    }

    // The file-name box of a save dialog: the edit control that shows the suggested name.
    HWND fileNameBox (HWND dialog)
    {
        struct Search { HWND found = nullptr, firstEdit = nullptr; } search;

        EnumChildWindows (dialog, [] (HWND child, LPARAM s) -> BOOL
        {
            auto& state = *reinterpret_cast<Search*> (s);

            if (classOf (child) == L"Edit" && IsWindowVisible (child))
            {
                if (state.firstEdit == nullptr)
                    state.firstEdit = child;

                if (textOf (child).find (L"Program Bank") != std::wstring::npos)
                    state.found = child;
            }

            return state.found == nullptr;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found != nullptr ? search.found : search.firstEdit;
    }

    // A control of the dialog whose text (asked of it) is text. (The
    // dialog's thread answers; this thread is the one it sends to.)
    HWND controlShowing (HWND dialog, const wchar_t* className, const std::wstring& text)
    {
        struct Search { const wchar_t* className; const std::wstring& text; HWND found; } search { className, text, nullptr };

        EnumChildWindows (dialog, [] (HWND child, LPARAM s) -> BOOL
        {
            auto& state = *reinterpret_cast<Search*> (s);
            wchar_t shown[512] = {};

            if (classOf (child) == state.className && IsWindowVisible (child)
                 && SendMessageTimeoutW (child, WM_GETTEXT, 512, reinterpret_cast<LPARAM> (shown), SMTO_BLOCK, 5000, nullptr) != 0
                 && state.text == shown)
                state.found = child;

            return state.found == nullptr;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    // Whether the dialog's file list shows the file name (it lists the folder the dialog is in).
    bool listsFile (HWND dialog, const std::wstring& name)
    {
        struct Search { const std::wstring& name; bool found; } search { name, false };

        EnumChildWindows (dialog, [] (HWND child, LPARAM s) -> BOOL
        {
            auto& state = *reinterpret_cast<Search*> (s);

            if (classOf (child) == WC_LISTVIEWW)
            {
                LVFINDINFOW find {};
                find.flags = LVFI_STRING;
                find.psz = state.name.c_str();
                DWORD_PTR index = (DWORD_PTR) -1;

                if (SendMessageTimeoutW (child, LVM_FINDITEMW, (WPARAM) -1, reinterpret_cast<LPARAM> (&find),
                                         SMTO_BLOCK, 5000, &index) != 0 && (int) index >= 0)
                    state.found = true;
            }

            return ! state.found;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    // What the dialog shows as the plug-in asked (read from the controls of
    // the dialog as wine builds it): the type's patterns as its file type,
    // the settings folder, and for a save the suggested name. Empty when all
    // is as asked, else what is not.
    std::string notAsAsked (HWND dialog, bool save, const std::wstring& typePatterns, const std::wstring& mark)
    {
        std::string missing;

        if (controlShowing (dialog, L"ComboBox", typePatterns) == nullptr)
            missing += " the file type " + narrow (typePatterns) + ";";

        if (save && controlShowing (dialog, L"Edit", suggestedName) == nullptr)
            missing += " the suggested name " + narrow (suggestedName) + ";";

        if (! listsFile (dialog, mark))
            missing += " the settings folder (its " + narrow (mark) + ");";

        return missing;
    }

    // The librarian's window: a top-level window of this process other than
    // the host's and its dialogs.
    bool isLibrarianWindow (HWND window, HWND hostWindow)
    {
        DWORD process = 0;
        GetWindowThreadProcessId (window, &process);

        return window != nullptr && window != hostWindow && process == GetCurrentProcessId()
                && GetAncestor (window, GA_ROOT) == window && classOf (window) != L"#32770";
    }

    void pressButton (HWND dialog, int id)
    {
        PostMessageW (dialog, WM_COMMAND, MAKEWPARAM (id, BN_CLICKED), (LPARAM) GetDlgItem (dialog, id));
    }

    //==============================================================================
    // The module's own functions for what a user does in an editor.
    struct Hooks
    {
        explicit Hooks (HMODULE module)
            : open (find<int (*) (int, const char*)> (module, "simulatedOpen")),
              showing (find<int (*) (int, const char*)> (module, "simulatedShowing")),
              editorOpen (find<int (*) (int)> (module, "simulatedEditorOpen")),
              keysBack (find<int (*) (int)> (module, "simulatedKeysBack")),
              release (find<void (*)()> (module, "simulatedRelease"))
        {
        }

        template <typename Function>
        static Function find (HMODULE module, const char* name)
        {
            return module != nullptr ? reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (module, name))) : nullptr;
        }

        bool usable() const   { return open != nullptr && showing != nullptr && editorOpen != nullptr && keysBack != nullptr && release != nullptr; }

        int (*open) (int, const char*);
        int (*showing) (int, const char*);
        int (*editorOpen) (int);
        int (*keysBack) (int);
        void (*release)();
    };

    struct Request
    {
        std::string format, what, when;
        std::wstring module;

        bool otherInstance() const   { return what.rfind ("other ", 0) == 0; }

        std::string shownBy (int instance) const
        {
            if (! otherInstance())
                return what;

            return instance == 0 ? std::string ("none") : what.substr (6);
        }
    };

    // Opens what the instance shows in the editor held by hostWindow, answers
    // the dialog as the row asks, and checks what shows. closed when it shows.
    Exit openAndCheck (const Hooks& hooks, int instance, const std::string& what, HWND hostWindow, Loop& loop)
    {
        if (hooks.open (instance, what.c_str()) == 0)
            return (Exit) fail (cannotOpen, "could not open " + what);

        if (what == "none")
        {
            loop.runUntil ([&] { return hooks.showing (instance, "none") != 0; });
            return closed;
        }

        const auto end = GetTickCount64() + showTimeoutMs;
        const bool library = what == "library file";
        const bool save = ! (what == "file" || what == "keys" || library);
        const auto title = library ? libraryTitle : save ? saveTitle : openTitle;
        const auto typePatterns = library ? libraryPatterns : patterns;
        HWND fileDialog = nullptr;
        bool answered = false, asAsked = false;
        std::string lastMissing;

        for (;;)
        {
            if (GetTickCount64() > end)
            {
                for (auto dialog : processDialogs())
                    say ("shown then: " + describe (dialog, hostWindow));

                if (fileDialog != nullptr && ! asAsked)
                    return (Exit) fail (notTheSystemsDialog, "the file dialog does not show" + lastMissing);

                return (Exit) fail (neverShowed, what + " never showed");
            }

            loop.turn();

            if (hooks.showing (instance, what.c_str()) != 0)
                return (Exit) fail (notTheSystemsDialog, "a dialog window of the plug-in's own shows, not the system's");

            if (fileDialog == nullptr)
            {
                for (auto dialog : processDialogs())
                {
                    // The system's file dialog, with the type's title: owned by
                    // the host's window, or the librarian's for its own.
                    if (textOf (dialog) != title)
                        continue;

                    say ("file dialog: " + describe (dialog, hostWindow));

                    if (! library && GetWindow (dialog, GW_OWNER) != hostWindow)
                        return (Exit) fail (notTheSystemsDialog, "the file dialog does not belong to the host's window");

                    if (library && ! isLibrarianWindow (GetWindow (dialog, GW_OWNER), hostWindow))
                        return (Exit) fail (notTheSystemsDialog, "the file dialog does not belong to the librarian's window");

                    fileDialog = dialog;
                }

                if (fileDialog == nullptr)
                    continue;
            }

            // Its file list fills as it reads the folder.
            if (! asAsked)
            {
                lastMissing = notAsAsked (fileDialog, save, typePatterns, library ? libraryMarkName : markName);

                if (! lastMissing.empty())
                    continue;

                asAsked = true;
                say ("it shows the file type " + narrow (typePatterns) + ", the settings folder"
                     + (save ? ", the suggested name " + narrow (suggestedName) : std::string()));
            }

            if (what == "file" || what == "save" || library)
                return closed;

            if (what == "keys")
            {
                pressButton (fileDialog, IDCANCEL);
                int back = 0;
                loop.runUntil ([&] { return (back = hooks.keysBack (instance)) != 0 || GetTickCount64() > end; });
                const auto focus = GetFocus();
                say ("after the dialog: focus in the editor's window: " + std::string (focus != nullptr && IsChild (hostWindow, focus) ? "yes" : "no")
                     + ", the component that had the keys has them: " + std::string (back == 1 ? "yes" : back == 0 ? "no answer" : "no"));

                if (back != 1 || focus == nullptr || ! IsChild (hostWindow, focus))
                    return (Exit) fail (keysNotBack, "the keys did not come back to the editor");

                return closed;
            }

            // overwrite, replace: the name typed into the save dialog and Save pressed, once.
            if (! answered)
            {
                const auto box = fileNameBox (fileDialog);

                if (box == nullptr)
                    return (Exit) fail (neverShowed, "the save dialog has no file-name box");

                SendMessageW (box, WM_SETTEXT, 0, reinterpret_cast<LPARAM> ((what == "replace" ? existingName : typedName).c_str()));
                pressButton (fileDialog, IDOK);
                answered = true;
                continue;
            }

            if (what == "overwrite")
            {
                // Where the dialog appended the type's extension (wine's does),
                // it asks first whether to replace that file: yes.
                if (const auto systemQuestion = dialogOwnedBy (fileDialog))
                {
                    say ("the dialog's own question first: " + describe (systemQuestion, hostWindow) + ", answered yes");
                    pressButton (systemQuestion, IDYES);
                    continue;
                }

                // The plug-in's question: a message box of the host's window, with the dialog's title.
                if (const auto question = dialogOwnedBy (hostWindow, [&] (HWND d) { return d != fileDialog && textOf (d) == saveTitle
                                                                                            && showsText (d, questionText); }))
                {
                    say ("question: " + describe (question, hostWindow));
                    return closed;
                }
            }

            if (what == "replace")
            {
                // The system's question, over its file dialog.
                if (const auto question = dialogOwnedBy (fileDialog))
                {
                    say ("the dialog's own question: " + describe (question, hostWindow) + ", over the file dialog");
                    return closed;
                }
            }
        }
    }

    // After an editor closed: nothing of its dialogs remains, and its window takes input again.
    Exit checkAfterEditorClosed (HWND hostWindow)
    {
        for (auto dialog : processDialogs())
        {
            const auto owner = GetWindow (dialog, GW_OWNER);

            if (owner == hostWindow || (owner != nullptr && GetWindow (owner, GW_OWNER) == hostWindow))
                return (Exit) fail (dialogOutlivedEditor, "a dialog outlived its editor: " + describe (dialog, hostWindow));
        }

        if (! IsWindowEnabled (hostWindow))
            return (Exit) fail (hostWindowLeftDisabled, "the host's window was left disabled");

        return closed;
    }

    // Once every editor is closed: no dialog of the process is left (the librarian's among them).
    Exit dialogsLeft()
    {
        for (auto dialog : processDialogs())
            return (Exit) fail (dialogOutlivedEditor, "a dialog outlived the editors: " + describe (dialog, nullptr));

        return closed;
    }

    void closeThePlugin (const std::string& when, const std::function<void()>& close, Loop& loop)
    {
        if (when == "later")
            loop.runFor (laterMs);

        if (when == "other thread")
        {
            std::atomic<bool> done { false };
            std::thread other ([&] { close(); done = true; });
            loop.runUntil ([&] { return done.load(); });
            other.join();
            return;
        }

        close();
    }

    //==============================================================================
    // VST2
    VstIntPtr VSTCALLBACK hostCallback (AEffect*, int opcode, int, VstIntPtr, void*, float)
    {
        switch (opcode)
        {
            case audioMasterVersion:        return 2400;
            case audioMasterGetSampleRate:  return 48000;
            case audioMasterGetBlockSize:   return 512;
            default:                        return 0;
        }
    }

    struct Vst2Effect
    {
        explicit Vst2Effect (HMODULE module)
        {
            using MainProc = AEffect* (*) (audioMasterCallback);
            const auto entry = reinterpret_cast<MainProc> (reinterpret_cast<void*> (GetProcAddress (module, "VSTPluginMain")));
            effect = entry != nullptr ? entry (hostCallback) : nullptr;

            if (effect == nullptr)
                return;

            dispatch (effOpen);
            dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
            dispatch (effSetBlockSize, 0, 512);
            dispatch (effMainsChanged, 0, 1);
        }

        ~Vst2Effect()
        {
            if (effect != nullptr)
            {
                dispatch (effMainsChanged, 0, 0);
                dispatch (effClose);
            }
        }

        VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        AEffect* effect = nullptr;
    };

    int runVst2 (const Request& request)
    {
        const auto module = LoadLibraryW (request.module.c_str());
        const Hooks hooks (module);

        if (module == nullptr || ! hooks.usable())
            return fail (cannotOpen, "the module or its functions were not found");

        struct Opened
        {
            std::unique_ptr<Vst2Effect> effect;
            HWND window = nullptr;
        };

        std::vector<Opened> opened (request.otherInstance() ? 2 : 1);
        Loop loop;
        loop.idle = [&]
        {
            for (auto& o : opened)
                if (o.window != nullptr)
                    o.effect->dispatch (effEditIdle);
        };

        for (auto& o : opened)
        {
            o.effect = std::make_unique<Vst2Effect> (module);

            if (o.effect->effect == nullptr)
                return fail (cannotOpen, "the module made no effect");
        }

        // The editors, the second instance's first.
        for (int i = (int) opened.size(); --i >= 0;)
        {
            auto& o = opened[(size_t) i];
            ERect* rect = nullptr;
            o.effect->dispatch (effEditGetRect, 0, 0, &rect);

            if (rect == nullptr)
                return fail (cannotOpen, "the effect told no editor size");

            o.window = createHostWindow (40 + 60 * i, 40 + 40 * i, rect->right - rect->left, rect->bottom - rect->top);

            if (o.window == nullptr)
                return fail (cannotOpen, "no host window");

            o.effect->dispatch (effEditOpen, 0, 0, o.window);

            if (const auto shown = openAndCheck (hooks, i, request.shownBy (i), o.window, loop); shown != closed)
                return shown;
        }

        // The host closes the first instance's editor, then its window.
        auto& first = opened.front();
        first.effect->dispatch (effEditClose);
        const bool outlived = hooks.editorOpen (0) != 0;

        if (const auto after = checkAfterEditorClosed (first.window); after != closed)
            return after;

        DestroyWindow (first.window);
        first.window = nullptr;

        closeThePlugin (request.when, [&] { first.effect.reset(); }, loop);

        if (opened.size() > 1)
        {
            auto& other = opened.back();
            other.effect->dispatch (effEditClose);

            if (const auto after = checkAfterEditorClosed (other.window); after != closed)
                return after;

            DestroyWindow (other.window);
            other.window = nullptr;
            other.effect.reset();
        }

        if (const auto left = dialogsLeft(); left != closed)
            return left;

        hooks.release();
        return outlived ? fail (editorOutlivedClose, "the editor outlived the host's close") : closed;
    }

    //==============================================================================
    // VST3
    using namespace Steinberg;
    using vst3_host::queryAs;

    struct Vst3Module
    {
        explicit Vst3Module (const std::wstring& path) : handle (LoadLibraryW (path.c_str()))
        {
            if (handle == nullptr)
                return;

            using InitProc = bool (PLUGIN_API*)();
            using FactoryProc = IPluginFactory* (PLUGIN_API*)();

            if (auto init = reinterpret_cast<InitProc> (reinterpret_cast<void*> (GetProcAddress (handle, "InitDll"))))
                entered = init();

            if (auto getFactory = reinterpret_cast<FactoryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "GetPluginFactory"))))
                factory = getFactory();

            if (factory == nullptr)
                return;

            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info {};

                if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                {
                    std::memcpy (componentClass, info.cid, sizeof (TUID));
                    haveComponent = true;
                }
            }
        }

        ~Vst3Module()
        {
            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto exitDll = reinterpret_cast<bool (PLUGIN_API*)()> (reinterpret_cast<void*> (GetProcAddress (handle, "ExitDll"))))
                    exitDll();
        }

        bool usable() const   { return factory != nullptr && haveComponent; }

        HMODULE handle = nullptr;
        bool entered = false, haveComponent = false;
        IPluginFactory* factory = nullptr;
        TUID componentClass {};
    };

    struct Vst3Instance
    {
        Vst3Instance (Vst3Module& module, vst3_host::HostApplication& host)
        {
            void* object = nullptr;

            if (module.factory->createInstance (module.componentClass, Vst::IComponent::iid, &object) != kResultOk)
                return;

            component = static_cast<Vst::IComponent*> (object);
            TUID controllerClass {};

            if (component->initialize (&host) != kResultOk || component->getControllerClassId (controllerClass) != kResultOk)
                return;

            object = nullptr;

            if (module.factory->createInstance (controllerClass, Vst::IEditController::iid, &object) != kResultOk)
                return;

            controller = static_cast<Vst::IEditController*> (object);

            if (controller->initialize (&host) != kResultOk)
                return;

            componentPoint = queryAs<Vst::IConnectionPoint> (component);
            controllerPoint = queryAs<Vst::IConnectionPoint> (controller);

            if (componentPoint == nullptr || controllerPoint == nullptr)
                return;

            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            connected = true;
            component->setActive (true);
        }

        ~Vst3Instance()
        {
            if (connected)
            {
                component->setActive (false);
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            for (auto* point : { componentPoint, controllerPoint })
                if (point != nullptr)
                    point->release();

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }
        }

        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        bool connected = false;
    };

    // The view in a host window of its own.
    struct Vst3Editor
    {
        Vst3Editor (Vst3Instance& instance, int x, int y)
        {
            view = instance.controller->createView (Vst::ViewType::kEditor);

            if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeHWND) != kResultTrue)
                return;

            ViewRect size {};
            view->getSize (&size);
            window = createHostWindow (x, y, size.getWidth(), size.getHeight());
            attached = window != nullptr && view->attached (window, kPlatformTypeHWND) == kResultOk;
        }

        ~Vst3Editor()
        {
            closeView();

            if (window != nullptr)
                DestroyWindow (window);
        }

        // The view is detached and released (the plug-in deletes its editor).
        void closeView()
        {
            if (view == nullptr)
                return;

            if (attached)
                view->removed();

            view->release();
            view = nullptr;
            attached = false;
        }

        IPlugView* view = nullptr;
        HWND window = nullptr;
        bool attached = false;
    };

    int runVst3 (const Request& request)
    {
        auto module = std::make_unique<Vst3Module> (request.module);
        const Hooks hooks (module->handle);
        vst3_host::HostApplication application;

        if (! module->usable() || ! hooks.usable())
            return fail (cannotOpen, "the module or its functions were not found");

        struct Opened
        {
            std::unique_ptr<Vst3Instance> instance;
            std::unique_ptr<Vst3Editor> editor;
        };

        std::vector<Opened> opened (request.otherInstance() ? 2 : 1);
        Loop loop;

        for (auto& o : opened)
        {
            o.instance = std::make_unique<Vst3Instance> (*module, application);

            if (! o.instance->connected)
                return fail (cannotOpen, "the module made no connected component and controller");
        }

        for (int i = (int) opened.size(); --i >= 0;)
        {
            auto& o = opened[(size_t) i];
            o.editor = std::make_unique<Vst3Editor> (*o.instance, 40 + 60 * i, 40 + 40 * i);

            if (! o.editor->attached)
                return fail (cannotOpen, "the view could not be attached");

            if (const auto shown = openAndCheck (hooks, i, request.shownBy (i), o.editor->window, loop); shown != closed)
                return shown;
        }

        auto& first = opened.front();
        first.editor->closeView();
        const bool outlived = hooks.editorOpen (0) != 0;

        if (const auto after = checkAfterEditorClosed (first.editor->window); after != closed)
            return after;

        first.editor.reset();

        closeThePlugin (request.when, [&] { first.instance.reset(); }, loop);

        if (opened.size() > 1)
        {
            auto& other = opened.back();
            other.editor->closeView();

            if (const auto after = checkAfterEditorClosed (other.editor->window); after != closed)
                return after;

            other.editor.reset();
            other.instance.reset();
        }

        if (const auto left = dialogsLeft(); left != closed)
            return left;

        hooks.release();
        module.reset();
        return outlived ? fail (editorOutlivedClose, "the editor outlived the host's close") : closed;
    }
}

int wmain (int argc, wchar_t** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: vantorel_close_host vst2|vst3 MODULE WHAT WHEN\n");
        return badArguments;
    }

    // A crash ends the process with its code; no box waits for a user.
    SetErrorMode (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    const Request request { narrow (argv[1]), narrow (argv[3]), narrow (argv[4]), argv[2] };
    putMarksInSettingsFolder();

    if (request.format == "vst2")
        return runVst2 (request);

    if (request.format == "vst3")
        return runVst3 (request);

    return badArguments;
}
