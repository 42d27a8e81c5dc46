#include "synth/WindowsFileDialogs.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <shobjidl.h>
#include <shlobj.h>
#include <process.h>
#include <atomic>
#include <mutex>
#include <string>

namespace
{
    enum class Kind { open, save, question };

    // Everything a dialog shows, taken on the message thread before its own
    // thread starts: that thread touches nothing of JUCE's.
    struct Request
    {
        Kind kind = Kind::open;
        std::wstring title, message, folder, fileName, filter;
        HWND owner = nullptr;
    };

    // For a file dialog: chosen and the path; for a question: chosen is yes.
    struct Answer
    {
        bool chosen = false;
        std::wstring path;
    };

    std::wstring wide (const juce::String& text)
    {
        return std::wstring (text.toWideCharPointer());
    }

    // The top-level window that holds component: the host's window that
    // holds the editor, or the librarian's own window. Null for none.
    HWND topLevelWindowOf (juce::Component* component)
    {
        auto* peer = component != nullptr ? component->getPeer() : nullptr;

        if (peer == nullptr)
            return nullptr;

        const auto window = static_cast<HWND> (peer->getNativeHandle());
        return IsWindow (window) ? GetAncestor (window, GA_ROOT) : nullptr;
    }

    // The answer's way to the message thread. Touched only there: a dialog
    // that is closed (its runner deleted) never answers.
    struct Delivery
    {
        std::function<void (const Answer&)> onAnswer;
        bool over = false;

        void deliver (const Answer& answer)
        {
            if (over)
                return;

            over = true;
            auto call = std::move (onAnswer);
            onAnswer = nullptr;

            if (call)
                call (answer);
        }
    };

    constexpr UINT closeMessage = WM_APP + 1;

    bool isDialogWindow (HWND window)
    {
        wchar_t name[16] = {};
        return GetClassNameW (window, name, 16) > 0 && std::wstring (name) == L"#32770";
    }

    struct ComInitialiser
    {
        ComInitialiser()    : result (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
        ~ComInitialiser()   { if (SUCCEEDED (result)) CoUninitialize(); }

        HRESULT result;
    };

    template <typename Interface>
    struct Releaser
    {
        ~Releaser()   { if (object != nullptr) object->Release(); }

        Interface* object = nullptr;
    };
}

//==============================================================================
class WindowsFileDialogs::DialogThread
{
public:
    DialogThread (Request requestToShow, std::function<void (const Answer&)> onAnswer)
        : request (std::move (requestToShow)), delivery (std::make_shared<Delivery>())
    {
        delivery->onAnswer = std::move (onAnswer);
        thread = reinterpret_cast<HANDLE> (_beginthreadex (nullptr, 0, &DialogThread::run, this, 0, nullptr));

        // No thread: the dialog is dismissed.
        if (thread == nullptr)
            juce::MessageManager::callAsync ([d = delivery] { d->deliver ({}); });
    }

    // On the message thread: the dialog (and whatever it shows over itself)
    // is closed, its thread has ended, and it never answers.
    ~DialogThread()
    {
        delivery->over = true;
        delivery->onAnswer = nullptr;
        closeRequested = true;

        {
            const std::lock_guard<std::mutex> lock (closerLock);

            if (closer != nullptr)
                PostMessageW (closer, closeMessage, 0, 0);
        }

        if (thread != nullptr)
        {
            waitForThreadToEnd();
            CloseHandle (thread);
        }
    }

private:
    //==============================================================================
    // The dialog's thread: a single-threaded COM apartment, as the shell's
    // dialogs need, and a message-only window of its own that the message
    // thread asks to close the dialog through. Whatever modal loop runs on
    // this thread (the dialog's, its overwrite question's, a message box's)
    // hands that request to the window.
    static unsigned __stdcall run (void* self)
    {
        static_cast<DialogThread*> (self)->runDialog();
        return 0;
    }

    void runDialog()
    {
        Answer answer;

        {
            const ComInitialiser com;
            const auto className = L"VantorelDialogCloser" + std::to_wstring (reinterpret_cast<uintptr_t> (this));
            const auto instance = moduleHandle();

            WNDCLASSEXW windowClass {};
            windowClass.cbSize = sizeof (windowClass);
            windowClass.lpfnWndProc = &DialogThread::closerProc;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = className.c_str();
            const bool registered = RegisterClassExW (&windowClass) != 0;

            auto window = registered ? CreateWindowExW (0, className.c_str(), L"", 0, 0, 0, 0, 0,
                                                        HWND_MESSAGE, nullptr, instance, nullptr)
                                     : nullptr;

            if (window != nullptr)
            {
                SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (this));
                const std::lock_guard<std::mutex> lock (closerLock);
                closer = window;
            }

            // Asked to close before the window could take the request: nothing shows.
            if (window != nullptr && SUCCEEDED (com.result) && ! closeRequested)
                answer = request.kind == Kind::question ? ask() : browse();

            if (window != nullptr)
            {
                {
                    const std::lock_guard<std::mutex> lock (closerLock);
                    closer = nullptr;
                }

                DestroyWindow (window);
            }

            if (registered)
                UnregisterClassW (className.c_str(), instance);
        }

        if (closing)
            return;

        // The last thing this thread does with the plug-in's objects.
        juce::MessageManager::callAsync ([d = delivery, answer] { d->deliver (answer); });
    }

    static HINSTANCE moduleHandle()
    {
        HMODULE module = nullptr;
        GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR> (&DialogThread::run), &module);
        return module;
    }

    static LRESULT CALLBACK closerProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == closeMessage)
        {
            if (auto* self = reinterpret_cast<DialogThread*> (GetWindowLongPtrW (window, GWLP_USERDATA)))
                self->closeOnThisThread();

            return 0;
        }

        return DefWindowProcW (window, message, wParam, lParam);
    }

    // On the dialog's thread, from inside whatever modal loop runs there.
    void closeOnThisThread()
    {
        closing = true;

        // A question over the file dialog (the system's overwrite question),
        // or the message box that is the question.
        EnumThreadWindows (GetCurrentThreadId(), [] (HWND window, LPARAM self) -> BOOL
        {
            if (window != reinterpret_cast<DialogThread*> (self)->dialogWindow && isDialogWindow (window)
                 && IsWindowVisible (window))
                EndDialog (window, IDCANCEL);

            return TRUE;
        }, reinterpret_cast<LPARAM> (this));

        // A file dialog that has not told of itself yet closes at its first event.
        if (fileDialog != nullptr && dialogWindow != nullptr)
            fileDialog->Close (HRESULT_FROM_WIN32 (ERROR_CANCELLED));
    }

    //==============================================================================
    // The file dialog's events, on the dialog's thread: they tell the
    // dialog's window, close a dialog asked to close, and let nothing be
    // chosen once it is. (COM interfaces are released, never deleted through
    // the base.)
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
    class Events : public IFileDialogEvents
    {
    public:
        explicit Events (DialogThread& ownerToUse) : owner (ownerToUse) {}

        HRESULT STDMETHODCALLTYPE QueryInterface (REFIID iid, void** object) override
        {
            if (object == nullptr)
                return E_POINTER;

            if (IsEqualIID (iid, __uuidof (IUnknown)) || IsEqualIID (iid, __uuidof (IFileDialogEvents)))
            {
                *object = static_cast<IFileDialogEvents*> (this);
                AddRef();
                return S_OK;
            }

            *object = nullptr;
            return E_NOINTERFACE;
        }

        // It lives on the dialog thread's stack for as long as the dialog shows.
        ULONG STDMETHODCALLTYPE AddRef() override    { return 1; }
        ULONG STDMETHODCALLTYPE Release() override   { return 1; }

        HRESULT STDMETHODCALLTYPE OnFileOk (IFileDialog* d) override
        {
            seen (d);
            return owner.closing ? S_FALSE : S_OK;
        }

        HRESULT STDMETHODCALLTYPE OnFolderChanging (IFileDialog* d, IShellItem*) override   { seen (d); return S_OK; }
        HRESULT STDMETHODCALLTYPE OnFolderChange (IFileDialog* d) override                  { seen (d); return S_OK; }
        HRESULT STDMETHODCALLTYPE OnSelectionChange (IFileDialog* d) override               { seen (d); return S_OK; }
        HRESULT STDMETHODCALLTYPE OnTypeChange (IFileDialog* d) override                    { seen (d); return S_OK; }

        HRESULT STDMETHODCALLTYPE OnShareViolation (IFileDialog* d, IShellItem*, FDE_SHAREVIOLATION_RESPONSE* response) override
        {
            seen (d);

            if (response != nullptr)
                *response = FDESVR_DEFAULT;

            return S_OK;
        }

        HRESULT STDMETHODCALLTYPE OnOverwrite (IFileDialog* d, IShellItem*, FDE_OVERWRITE_RESPONSE* response) override
        {
            seen (d);

            if (response != nullptr)
                *response = owner.closing ? FDEOR_REFUSE : FDEOR_DEFAULT;

            return S_OK;
        }

    private:
        void seen (IFileDialog* d)
        {
            if (owner.dialogWindow == nullptr)
            {
                IOleWindow* window = nullptr;

                if (SUCCEEDED (d->QueryInterface (IID_PPV_ARGS (&window))) && window != nullptr)
                {
                    HWND handle = nullptr;

                    if (SUCCEEDED (window->GetWindow (&handle)))
                        owner.dialogWindow = handle;

                    window->Release();
                }
            }

            if (owner.closing)
                d->Close (HRESULT_FROM_WIN32 (ERROR_CANCELLED));
        }

        DialogThread& owner;
    };
   #pragma GCC diagnostic pop

    Answer browse()
    {
        const bool save = request.kind == Kind::save;
        Releaser<IFileDialog> dialog;

        if (FAILED (CoCreateInstance (save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                      CLSCTX_INPROC_SERVER, IID_PPV_ARGS (&dialog.object))))
            return {};

        FILEOPENDIALOGOPTIONS options = 0;
        dialog.object->GetOptions (&options);
        options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
        options |= save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
        options &= ~(FILEOPENDIALOGOPTIONS) (FOS_ALLOWMULTISELECT | FOS_PICKFOLDERS);
        dialog.object->SetOptions (options);
        dialog.object->SetTitle (request.title.c_str());

        const COMDLG_FILTERSPEC types[] = { { request.filter.c_str(), request.filter.c_str() } };
        dialog.object->SetFileTypes (1, types);
        dialog.object->SetFileTypeIndex (1);

        {
            Releaser<IShellItem> folder;

            if (SUCCEEDED (SHCreateItemFromParsingName (request.folder.c_str(), nullptr, IID_PPV_ARGS (&folder.object))))
            {
                dialog.object->SetDefaultFolder (folder.object);
                dialog.object->SetFolder (folder.object);
            }
        }

        if (! request.fileName.empty())
            dialog.object->SetFileName (request.fileName.c_str());

        Events events (*this);
        DWORD cookie = 0;
        const bool advised = SUCCEEDED (dialog.object->Advise (&events, &cookie));

        fileDialog = dialog.object;
        const auto shown = dialog.object->Show (IsWindow (request.owner) ? request.owner : nullptr);
        fileDialog = nullptr;
        dialogWindow = nullptr;

        if (advised)
            dialog.object->Unadvise (cookie);

        if (shown != S_OK || closing)
            return {};

        Releaser<IShellItem> item;

        if (FAILED (dialog.object->GetResult (&item.object)) || item.object == nullptr)
            return {};

        PWSTR path = nullptr;

        if (FAILED (item.object->GetDisplayName (SIGDN_FILESYSPATH, &path)) || path == nullptr)
            return {};

        Answer answer { true, path };
        CoTaskMemFree (path);
        return answer;
    }

    Answer ask()
    {
        const auto pressed = MessageBoxW (IsWindow (request.owner) ? request.owner : nullptr,
                                          request.message.c_str(), request.title.c_str(),
                                          MB_YESNO | MB_ICONWARNING);
        return { pressed == IDYES && ! closing, {} };
    }

    //==============================================================================
    // On the message thread: the dialog's thread may be sending a message to
    // a window of this thread (the owner window it gives back its input and
    // its activation as the dialog goes): those are handled, nothing posted is.
    void waitForThreadToEnd()
    {
        for (;;)
        {
            const auto waited = MsgWaitForMultipleObjectsEx (1, &thread, INFINITE, QS_SENDMESSAGE, 0);

            if (waited != WAIT_OBJECT_0 + 1)
                return;

            MSG message;
            PeekMessageW (&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }

    const Request request;
    const std::shared_ptr<Delivery> delivery;
    HANDLE thread = nullptr;

    std::atomic<bool> closeRequested { false };
    std::mutex closerLock;
    HWND closer = nullptr;

    // The dialog's thread only.
    bool closing = false;
    IFileDialog* fileDialog = nullptr;
    HWND dialogWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DialogThread)
};

//==============================================================================
WindowsFileDialogs::WindowsFileDialogs() = default;

WindowsFileDialogs::~WindowsFileDialogs()
{
    JUCE_ASSERT_MESSAGE_THREAD
    current.reset();
}

void WindowsFileDialogs::launch (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                                 const juce::String& filter, int flags, std::function<void (const juce::File&)> result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = (flags & juce::FileBrowserComponent::saveMode) != 0 ? Kind::save : Kind::open;
    request.title = wide (title);
    request.filter = wide (filter.isEmpty() ? juce::String ("*") : filter);
    request.owner = topLevelWindowOf (owner);

    if (startFile.isDirectory() || startFile.getFileName().isEmpty())
    {
        request.folder = wide (startFile.getFullPathName());
    }
    else
    {
        request.folder = wide (startFile.getParentDirectory().getFullPathName());
        request.fileName = wide (startFile.getFileName());
    }

    current.reset();
    current = std::make_unique<DialogThread> (std::move (request), [result] (const Answer& answer)
    {
        if (result)
            result (answer.chosen && ! answer.path.empty() ? juce::File (juce::String (answer.path.c_str())) : juce::File());
    });
}

void WindowsFileDialogs::askYesNo (juce::Component* owner, const juce::String& title, const juce::String& message,
                                   std::function<void (bool)> answer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = Kind::question;
    request.title = wide (title);
    request.message = wide (message);
    request.owner = topLevelWindowOf (owner);

    current.reset();
    current = std::make_unique<DialogThread> (std::move (request), [answer] (const Answer& given)
    {
        if (answer)
            answer (given.chosen);
    });
}

#endif
