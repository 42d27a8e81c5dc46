#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// A library file that several instances of the plug-in read and write at
// once: the default library, which every instance in every host of the user
// shares. An instance reads it when its library page is built and writes it
// when the page goes, often long after another instance has written it.
//
// Each instance keeps its base: the records the file held when it last read
// or wrote it. Against the base, the instance's library tells what it added
// (library minus base) and what it removed (base minus library); the file
// tells what the others did since. A write keeps the file's records, drops
// from them what this instance removed, and appends what it added. Records
// are identified by their 256 bytes and counted as a multiset (a library may
// hold equal records).
//
// The read, the merge and the write happen under one lock shared by every
// process and thread that writes the same file (see Lock), and the file is
// replaced safely, so a reader meets the old file or the new one, whole.
class SharedLibraryFile
{
public:
    explicit SharedLibraryFile (const juce::File& file);
    ~SharedLibraryFile();

    const juce::File& getFile() const noexcept          { return file; }
    const juce::MemoryBlock& getBase() const noexcept   { return base; }

    // Reads the file's records under the lock; they become the base. False
    // when the file does not exist as a file (records and base are then
    // empty); a file without a whole record gives no records.
    bool read (juce::MemoryBlock& records);

    // Writes library merged with the file as it is now (see merge). Nothing is
    // written when the library is empty or the merge leaves no record: a
    // library file always holds a record, so the file keeps what it had. An
    // existing file that cannot be read is not replaced. True when written:
    // the records the file now holds are then the base.
    bool write (const juce::MemoryBlock& library);

    // This instance replaced the file with exactly these records by other
    // means (a save to the same path): they become the base, so the next
    // write does not apply this instance's changes a second time.
    void wroteAs (const juce::MemoryBlock& records);

    // The records the file holds after a write, from the records it holds now,
    // the writer's base and the writer's library (all whole records back to
    // back): the file's records in their order, less one copy of each record
    // the writer removed, then the records the writer added, in its library's
    // order. When the file still holds exactly the base, or holds no record,
    // nothing of another writer is in it: the library is the result as it
    // stands, in the page's own order.
    static juce::MemoryBlock merge (const juce::MemoryBlock& fileRecords, const juce::MemoryBlock& base,
                                    const juce::MemoryBlock& library);

    // Holds the lock of a library file while it lives. One process holds it
    // at a time (a named lock of the system, which goes with a process that
    // ends holding it); inside a process one thread at a time, and a thread
    // may take it again while it holds it. When the lock cannot be had within
    // the time (a writer that hangs inside it), isHeld is false and the caller
    // goes on without it: its write stays whole, only a write of the hung one
    // could then be missed.
    class Lock
    {
    public:
        static constexpr int defaultTimeoutMs = 5000;

        explicit Lock (const juce::File& libraryFile, int timeoutMs = defaultTimeoutMs);
        ~Lock();

        bool isHeld() const noexcept    { return held; }

        // The system-wide name of the lock of a library file.
        static juce::String nameFor (const juce::File& libraryFile);

    private:
        struct ProcessLocks;
        juce::SharedResourcePointer<ProcessLocks> processLocks;
        juce::InterProcessLock* systemLock = nullptr;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (Lock)
    };

private:
    juce::File file;
    juce::MemoryBlock base;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedLibraryFile)
};
