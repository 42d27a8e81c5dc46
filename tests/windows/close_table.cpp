// The Windows close table: a host opens the plug-in's editor, a file dialog
// is open in it (each row of the table), and the host closes the editor and
// then the plug-in, at once on its own thread, after its loop ran on for a
// moment, or from another of its threads. Each close runs in a process of its
// own (vantorel_close_host with the simulated module of the format), so that a
// crash or a hang is counted with what the process wrote.
//
// The dialogs are the system's own (each row checks that the dialog shown is
// a dialog window owned by the host's window, with the type's title): before,
// the plug-in showed windows of its own built on JUCE's file browser, not the
// dialog Windows users know. Closing with one open must neither crash nor
// hang the host, leave a dialog behind or the host's window disabled, and the
// editor must be gone when the host's close returns.
//
// Then the keys after a dialog: the user cancels an open dialog, and the
// editor's component that had the keys has them back.
//
//   vantorel_close_table --host <vantorel_close_host.exe> --vst2 <module> --vst3 <module> [--runs <n>]
//
// Exit code 0 when every close of every cell closed and the keys came back.

#include <windows.h>
#include "WideText.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
    struct Row
    {
        const wchar_t* what;
        const char* description;
    };

    const Row rows[] =
    {
        { L"file",       "an open dialog" },
        { L"library file", "the librarian's open dialog" },
        { L"save",       "a save dialog" },
        { L"overwrite",  "the plug-in's question after a save dialog" },
        { L"replace",    "a save dialog's own question before replacing a file" },
        { L"other file", "another instance's open dialog" },
    };

    struct Cell
    {
        const char* format;
        const wchar_t* when;
    };

    const Cell cells[] =
    {
        { "vst2", L"at once" }, { "vst2", L"later" }, { "vst2", L"other thread" },
        { "vst3", L"at once" }, { "vst3", L"later" }, { "vst3", L"other thread" },
    };

    constexpr DWORD closeTimeoutMs = 60000;

    struct ChildResult
    {
        bool started = false, timedOut = false;
        DWORD exitCode = 0;
        std::string output;
    };

    // Runs a command line with its output (both streams) in a file, and waits
    // for it to end; one that takes longer than timeoutMs is ended.
    ChildResult runChild (const std::wstring& commandLine, DWORD timeoutMs)
    {
        ChildResult result;

        wchar_t folder[MAX_PATH + 1] = {}, logPath[MAX_PATH + 1] = {};
        GetTempPathW (MAX_PATH, folder);
        GetTempFileNameW (folder, L"vct", 0, logPath);

        SECURITY_ATTRIBUTES inherit { sizeof (inherit), nullptr, TRUE };
        const auto log = CreateFileW (logPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle (STD_INPUT_HANDLE);
        startup.hStdOutput = log;
        startup.hStdError = log;

        PROCESS_INFORMATION process {};
        std::wstring line = commandLine;
        result.started = CreateProcessW (nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != FALSE;

        if (log != INVALID_HANDLE_VALUE)
            CloseHandle (log);

        if (! result.started)
        {
            result.output = "could not start: error " + std::to_string (GetLastError());
            DeleteFileW (logPath);
            return result;
        }

        if (WaitForSingleObject (process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        {
            result.timedOut = true;
            TerminateProcess (process.hProcess, 255);
            WaitForSingleObject (process.hProcess, INFINITE);
        }

        GetExitCodeProcess (process.hProcess, &result.exitCode);
        CloseHandle (process.hThread);
        CloseHandle (process.hProcess);

        if (auto* file = _wfopen (logPath, L"rb"))
        {
            char buffer[4096];
            size_t read = 0;

            while ((read = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
                result.output.append (buffer, read);

            std::fclose (file);
        }

        DeleteFileW (logPath);
        return result;
    }

    // How the closes of one row went (the close host's exit codes).
    struct Counts
    {
        int runs = 0, closed = 0, crashed = 0, hung = 0, neverShowed = 0, outlived = 0, notSystems = 0,
            keysNotBack = 0, dialogLeft = 0, windowDisabled = 0, other = 0;
        std::string lastFault, firstSeen;

        void add (const ChildResult& r)
        {
            ++runs;

            if (r.timedOut)                         ++hung;
            else if (! r.started)                   ++other;
            else if (r.exitCode == 0)               ++closed;
            else if (r.exitCode == 3)               ++neverShowed;
            else if (r.exitCode == 4)               ++outlived;
            else if (r.exitCode == 5)               ++notSystems;
            else if (r.exitCode == 6)               ++keysNotBack;
            else if (r.exitCode == 7)               ++dialogLeft;
            else if (r.exitCode == 8)               ++windowDisabled;
            else if (r.exitCode >= 0xc0000000u)     ++crashed;
            else                                    ++other;

            if (firstSeen.empty())
                firstSeen = r.output;

            if (r.timedOut || ! r.started || r.exitCode != 0)
            {
                char code[32];
                std::snprintf (code, sizeof (code), "exit code 0x%lx", (unsigned long) r.exitCode);
                lastFault = std::string (r.timedOut ? "hung" : code) + ", what it wrote:\n"
                          + (r.output.size() > 4000 ? r.output.substr (r.output.size() - 4000) : r.output);
            }
        }

        std::string describe() const
        {
            return std::to_string (closed) + " of " + std::to_string (runs) + " closed; crashed " + std::to_string (crashed)
                 + ", hung " + std::to_string (hung) + ", never showed " + std::to_string (neverShowed)
                 + ", not the system's dialog " + std::to_string (notSystems) + ", keys not back " + std::to_string (keysNotBack)
                 + ", dialog left " + std::to_string (dialogLeft) + ", host window left disabled " + std::to_string (windowDisabled)
                 + ", editor outlived the host's close " + std::to_string (outlived) + ", other ends " + std::to_string (other);
        }
    };

    int usage()
    {
        std::fprintf (stderr, "usage: vantorel_close_table --host <close host> --vst2 <module> --vst3 <module> [--runs <n>]\n");
        return 2;
    }
}

int wmain (int argc, wchar_t** argv)
{
    std::wstring host, vst2, vst3;
    int runs = 1;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::wstring option = argv[i], value = argv[i + 1];

        if (option == L"--host")        host = value;
        else if (option == L"--vst2")   vst2 = value;
        else if (option == L"--vst3")   vst3 = value;
        else if (option == L"--runs")   runs = std::max (1, _wtoi (value.c_str()));
        else                            return usage();
    }

    if (host.empty() || vst2.empty() || vst3.empty() || argc % 2 == 0)
        return usage();

    SetErrorMode (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    const auto quoted = [] (const std::wstring& text) { return L"\"" + text + L"\""; };
    int failedCells = 0, cellCount = 0;

    std::printf ("[ run      ] WindowsCloseTable.FileDialogsAreTheSystemsNoLongerThePluginsOwnWindowsAndClosingWithOneOpenLeavesNothingBehind\n");

    for (const auto& cell : cells)
    {
        const auto& module = std::strcmp (cell.format, "vst2") == 0 ? vst2 : vst3;

        for (const auto& row : rows)
        {
            Counts counts;

            for (int i = 0; i < runs; ++i)
                counts.add (runChild (quoted (host) + L" " + std::wstring (cell.format, cell.format + std::strlen (cell.format))
                                      + L" " + quoted (module) + L" " + quoted (row.what) + L" " + quoted (cell.when),
                                      closeTimeoutMs));

            ++cellCount;
            const bool ok = counts.closed == counts.runs;
            std::printf ("[ close    ] %s, %s, %s: %s\n", cell.format, narrow (cell.when).c_str(), row.description,
                         counts.describe().c_str());

            // What the dialogs were, once for each row.
            if (std::strcmp (cell.format, "vst2") == 0 && std::wcscmp (cell.when, L"at once") == 0)
                std::printf ("%s", counts.firstSeen.c_str());

            if (! ok)
            {
                ++failedCells;
                std::printf ("  last fault: %s\n", counts.lastFault.c_str());
            }

            std::fflush (stdout);
        }
    }

    std::printf ("[ %s ] WindowsCloseTable: %d of %d cells closed every time\n",
                 failedCells == 0 ? "      OK" : " FAILED ", cellCount - failedCells, cellCount);

    // The keys after a dialog: the user cancels the open dialog that was
    // opened while the editor's computer-keyboard strip had the keys; they
    // must be back there (the system's focus in the editor's window, JUCE's
    // on the strip), so that the computer's keys play the synthesizer again.
    std::printf ("[ run      ] WindowsKeys.TheEditorNoLongerLosesTheKeysToASystemFileDialogThatEnded\n");
    int keysFailed = 0;

    for (const auto* format : { "vst2", "vst3" })
    {
        const auto& module = std::strcmp (format, "vst2") == 0 ? vst2 : vst3;
        Counts counts;

        for (int i = 0; i < runs; ++i)
            counts.add (runChild (quoted (host) + L" " + std::wstring (format, format + std::strlen (format))
                                  + L" " + quoted (module) + L" keys \"at once\"", closeTimeoutMs));

        std::printf ("[ keys     ] %s: %s\n%s", format, counts.describe().c_str(), counts.firstSeen.c_str());

        if (counts.closed != counts.runs)
        {
            ++keysFailed;
            std::printf ("  last fault: %s\n", counts.lastFault.c_str());
        }

        std::fflush (stdout);
    }

    std::printf ("[ %s ] WindowsKeys: %d of 2 formats had the keys back every time\n",
                 keysFailed == 0 ? "      OK" : " FAILED ", 2 - keysFailed);
    return failedCells == 0 && keysFailed == 0 ? 0 : 1;
}
