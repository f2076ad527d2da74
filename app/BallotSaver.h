// Saving the ballot on a thread of its own, so that no click waits for the disk: the window
// hands over a copy of the scores and goes on; saves run one after another, never two at once,
// and a save asked for while one runs waits for it (the newest scores win, as each save writes
// them all). Before each write, a vote.txt that another program changed since the last save is
// kept beside it, never lost. See BallotSaver.cpp.
#pragma once

#include "VoteSheet.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BallotSaver {
public:
    struct Result {
        bool saved = false;
        std::string error;     // why not, when not saved
        std::string keptCopy;  // the name another program's vote.txt was kept under, or ""
    };

    // `sheet` must outlive the saver; `finished` is called on the saver's thread after each
    // save (the window posts itself a message there).
    BallotSaver(const VoteSheet& sheet, std::string fileName, std::function<void()> finished);
    ~BallotSaver();  // lets the save under way finish; one waiting is not started
    BallotSaver(const BallotSaver&) = delete;
    BallotSaver& operator=(const BallotSaver&) = delete;

    // Returns at once: the scores are written after the save under way, if any. The first
    // save asked for starts the thread. Request, SaveNow and the destructor come from one thread.
    void Request(VoteSheet::Scores scores);
    // Waits for the save under way and any asked for, then writes these scores; its result.
    Result SaveNow(VoteSheet::Scores scores);
    // The result of the last save the window has not taken yet; false when there is none or
    // a save asked for is still to come.
    bool TakeResult(Result& result);
    bool Idle();  // nothing under way or waiting

private:
    struct Stamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& path);
    Result Write(const VoteSheet::Scores& scores);
    std::string KeepOtherCopy(std::string& error);
    void StartThread();
    void Run();

    const VoteSheet& sheet;
    const std::string fileName;
    const std::function<void()> finished;

    // The saver thread's alone: what vote.txt was when this program last read or wrote it.
    Stamp lastStamp;
    bool lastTextKnown = false;
    std::size_t lastTextHash = 0;

    std::mutex lock;  // guards what follows
    std::condition_variable wake;
    VoteSheet::Scores next;
    bool nextWanted = false;
    bool running = false;
    bool stopping = false;
    std::uint64_t asked = 0, done = 0, taken = 0;  // saves asked for, finished, results taken
    Result last;
    std::thread thread;  // started by the first save asked for
};
