#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

// The close table: a host opens the plug-in's editor, something is open in
// it (each row of the table), and the host closes the editor and then the
// plug-in, at once on its own thread, after its loop ran on for a moment, or
// from another of its threads, as hosts do when the user removes the plug-in
// or closes the project. Each close runs in a process of its own
// (vantorel_close_host, with the simulated module of the format), so that a
// crash or a hang is counted, with what the process wrote (a sanitizer's
// report, say). The editor must be gone when the host's close returns: JUCE's
// VST2 wrapper put off deleting an editor while a component was modal (a
// modal component of any instance of the module) and deleted it when the
// plug-in closed, on the host's thread while its own message thread ran
// again: a crash in most closes on a busy machine, a use of freed memory
// under ASan, and a hang when the plug-in was closed from another thread.
//
// VANTOREL_CLOSE_RUNS sets how many closes each cell makes (1 when unset).
namespace
{
    using namespace juce;

    struct Row
    {
        const char* what;   // as the close host names it
        const char* description;
    };

    const Row rows[] =
    {
        { "about",       "the about panel of the first opening" },
        { "progress",    "the progress bar of a bank receive" },
        { "write",       "the write dialog" },
        { "text",        "the librarian's text dialog" },
        { "question",    "the librarian's question" },
        { "menu",        "a menu" },
        { "file",        "a file dialog" },
        { "folder",      "a file dialog's folder box, clicked" },
        { "overwrite",   "a save dialog's overwrite question" },
        { "librarian",   "the librarian window" },
        { "other about", "another instance's about panel of its first opening" },
        { "other file",  "another instance's file dialog" },
    };

    // The close host's exit codes.
    enum Exit { closed = 0, neverShowed = 3, editorOutlivedClose = 4 };

    constexpr int closeTimeoutMs = 60000;

    struct ChildResult
    {
        bool timedOut = false;
        int exitCode = -1;      // when it exited
        int signal = 0;         // when a signal ended it
        String output;
    };

    // Runs a program with its output (both streams) in a file, and waits for
    // it to end; one that takes longer than timeoutMs is killed.
    ChildResult runChild (const StringArray& arguments, int timeoutMs)
    {
        ChildResult result;
        TemporaryFile log;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFile().getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        std::vector<std::string> strings;
        for (const auto& a : arguments)
            strings.push_back (a.toStdString());

        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        pid_t pid = 0;
        const auto spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (spawned != 0)
        {
            result.output = "could not start " + arguments[0];
            return result;
        }

        auto ended = std::async (std::launch::async, [pid]
        {
            int status = 0;
            while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            return status;
        });

        if (ended.wait_for (std::chrono::milliseconds (timeoutMs)) != std::future_status::ready)
        {
            result.timedOut = true;
            kill (pid, SIGKILL);
        }

        const int status = ended.get();

        if (! result.timedOut)
        {
            if (WIFEXITED (status))
                result.exitCode = WEXITSTATUS (status);
            else if (WIFSIGNALED (status))
                result.signal = WTERMSIG (status);
        }

        result.output = log.getFile().loadFileAsString();
        return result;
    }

    // How the closes of one row went.
    struct Counts
    {
        int runs = 0, closed = 0, crashed = 0, hung = 0, outlived = 0, neverShowed = 0, other = 0;
        String lastFault;

        void add (const ChildResult& r)
        {
            ++runs;

            if (r.timedOut)                                     ++hung;
            else if (r.signal != 0)                             ++crashed;
            else if (r.exitCode == Exit::closed)                ++closed;
            else if (r.exitCode == Exit::editorOutlivedClose)   ++outlived;
            else if (r.exitCode == Exit::neverShowed)           ++neverShowed;
            else                                                ++other;   // a sanitizer's report, say

            if (r.timedOut || r.signal != 0 || r.exitCode != Exit::closed)
                lastFault = (r.timedOut ? String ("hung")
                                        : r.signal != 0 ? "signal " + String (r.signal) : "exit code " + String (r.exitCode))
                          + ", what it wrote:\n" + r.output.getLastCharacters (6000);
        }

        String describe() const
        {
            return String (closed) + " of " + String (runs) + " closed; crashed " + String (crashed)
                 + ", hung " + String (hung) + ", editor outlived the host's close " + String (outlived)
                 + ", never showed " + String (neverShowed) + ", other ends " + String (other);
        }
    };

    int closesPerCell()
    {
        const auto runs = SystemStats::getEnvironmentVariable ("VANTOREL_CLOSE_RUNS", "1").getIntValue();
        return jmax (1, runs);
    }

    struct Cell
    {
        const char* format;
        const char* module;
        const char* when;
    };

    std::ostream& operator<< (std::ostream& out, const Cell& c)   { return out << c.format << ", " << c.when; }

    struct HostClose : ::testing::TestWithParam<Cell> {};
}

TEST_P (HostClose, ClosingTheEditorAndPluginWithAnythingOpenNoLongerCrashesTheHost)
{
    const auto& cell = GetParam();
    const int runs = closesPerCell();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        Counts counts;

        for (int i = 0; i < runs; ++i)
            counts.add (runChild ({ VANTOREL_CLOSE_HOST, cell.format, cell.module, row.what, cell.when }, closeTimeoutMs));

        std::cout << "[ close    ] " << cell.format << ", " << cell.when << ", " << row.description
                  << ": " << counts.describe() << std::endl;

        EXPECT_EQ (counts.closed, counts.runs) << counts.describe() << "\nlast fault: " << counts.lastFault;
    }
}

INSTANTIATE_TEST_SUITE_P (CloseTable, HostClose, ::testing::Values (
    Cell { "vst2", VANTOREL_CLOSE_VST2_MODULE, "at once" },
    Cell { "vst2", VANTOREL_CLOSE_VST2_MODULE, "later" },
    Cell { "vst2", VANTOREL_CLOSE_VST2_MODULE, "other thread" },
    Cell { "vst3", VANTOREL_CLOSE_VST3_MODULE, "at once" },
    Cell { "vst3", VANTOREL_CLOSE_VST3_MODULE, "later" },
    Cell { "vst3", VANTOREL_CLOSE_VST3_MODULE, "other thread" }),
    [] (const ::testing::TestParamInfo<Cell>& info)
    {
        return juce::String (info.param.format + juce::String ("_") + juce::String (info.param.when).replaceCharacter (' ', '_')).toStdString();
    });
