#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <optional>

// A library file that several instances of the plug-in read and write at
// once: the default library, which every instance in every host of the user
// shares. An instance reads it when its library page is built and writes it
// when the page goes (or when the user saves over it), often long after
// another instance has written it.
//
// Each instance keeps its base: the records the file held when it last read
// or wrote it. Against the base, the instance's library tells what it added
// and what it removed; the file tells what the others did since. A write
// keeps the file's records, drops from them what this instance removed, and
// appends what it added and the file does not hold yet (see merge). Records
// are identified by their 256 bytes and counted (a library may hold equal
// records).
//
// The read, the merge and the write happen under one lock shared by every
// process and thread that writes the same file (see Lock), and the file is
// replaced safely, so a reader meets the old file or the new one, whole. A
// file that exists but cannot be read is tried again a few times, as the
// safe replace tries its rename again, before a read or a write gives up.
class SharedLibraryFile
{
public:
    explicit SharedLibraryFile (const juce::File& file);
    virtual ~SharedLibraryFile();

    const juce::File& getFile() const noexcept          { return file; }
    const juce::MemoryBlock& getBase() const noexcept   { return base; }

    // Reads the file's records under the lock; they become the base. False
    // when the file does not exist as a file (records and base are then
    // empty); a file without a whole record, or one that cannot be read,
    // gives no records.
    bool read (juce::MemoryBlock& records);

    // Reads the file's records as read does, without making them the base:
    // for an import of the file that the user may still cancel. They are kept
    // for took until the next peek.
    bool peek (juce::MemoryBlock& records);

    // The instance's library took the records of the last peek. What the
    // library took from the file is what the file held, not a change of this
    // instance, so the records become the base, less the copies that this
    // instance's writes took out of the file since the peek: those are this
    // instance's to write again (its library shows them again). A copy that
    // another instance took out of the file since the peek (a record it
    // deleted or renamed) stays in the base, so that the library's copy is
    // taken for one this instance kept, not added: the other's change stands.
    // What the file got since the peek (another's records, what this
    // instance's write added) is not in the base, so it is not taken for
    // something this instance removed. Nothing happens without a peek since
    // the last took.
    void took();

    // The instance's library appends the records of the last peek to held,
    // the records it holds, with no write since the peek. Those are first
    // brought up to the file as the peek read it, as a write merges them
    // (see merge): what another instance deleted or renamed since the base
    // goes from them, what it added comes in, what this instance changed
    // stays. The peek's records then become the base, so that each appended
    // copy is one this instance added, and a change another instance makes
    // after the peek is merged as any other. Nothing happens without a peek
    // since the last took.
    void tookAppended (juce::MemoryBlock& held);

    // Writes library merged with the file as it is now (see merge). Nothing is
    // written when the library is empty or the merge leaves no record: a
    // library file always holds a record, so the file keeps what it had. An
    // existing file that cannot be read is not replaced: it may hold another
    // instance's records. True when written: the records the file now holds
    // are then the base, and the copies the write took out of the file go
    // from the last peek's records too (see took). lockTimeoutMs: how long to
    // wait for the lock (see Lock).
    bool write (const juce::MemoryBlock& library, int lockTimeoutMs = Lock::defaultTimeoutMs);

    // The records the file holds after a write, from the records it holds now,
    // the writer's base and the writer's library (all whole records back to
    // back). Equal records are counted: b, l and f copies of a record in the
    // base, the library and the file.
    // - When the file holds no record, or exactly the base, nobody else wrote:
    //   the result is the library as it stands, in the page's own order.
    // - Otherwise: the file's records in their order, less the first b - l
    //   copies of each record that the writer removed (as many as the file
    //   holds); then the library's records in their order whose copy number
    //   (1 for the first copy of a record, 2 for the second ...) exceeds both
    //   b and f, that is the copies the writer added that the file does not
    //   hold yet. A change that another writer made too (the same program
    //   added, a record renamed to the same name) is thus made once, while a
    //   copy the user appended to the library is added.
    static juce::MemoryBlock merge (const juce::MemoryBlock& fileRecords, const juce::MemoryBlock& base,
                                    const juce::MemoryBlock& library);

    // Holds the lock of a library file while it lives. One process holds it
    // at a time (a named lock of the system, which goes with a process that
    // ends holding it); inside a process one thread at a time, and a thread
    // may take it again while it holds it.
    //
    // When the lock cannot be had within the time, isHeld is false and the
    // caller goes on without it: the file it writes is whole all the same, so
    // a hung holder (a process stopped, a disk that no longer answers) keeps
    // nobody's changes out. What that can cost: a holder that is not hung but
    // slow, still between its read of the file and its rename, renames the
    // image it made from the file before the caller's write over that write
    // afterwards, and what the caller's write brought to the file (its
    // instance's additions and removals) is lost; the holder's changes and
    // everybody else's stay.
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

    // How often, and how far apart, a file that cannot be read is tried (as
    // the safe replace tries its rename).
    static constexpr int readAttempts = 5;
    static constexpr int readRetryPauseMs = 100;

protected:
    // Reads the file's bytes once; false when it cannot be read.
    virtual bool loadImage (juce::MemoryBlock& image);

private:
    bool readRecords (juce::MemoryBlock& records);
    bool readImage (juce::MemoryBlock& image);

    juce::File file;
    juce::MemoryBlock base;

    // The records of the last peek, less the copies that writes took out of
    // the file since; none once the library took them.
    std::optional<juce::MemoryBlock> peeked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedLibraryFile)
};
