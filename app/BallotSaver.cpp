// The ballot's saver thread. Start at Run; Write is one save, hand edit check included.
#include "BallotSaver.h"

#include "AtomicFile.h"
#include "WholeFile.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

// The stamp taken here is what the first save compares with, so a file changed between
// construction and that save counts as another program's.
BallotSaver::BallotSaver(
    const VoteSheet& sheet_, std::string fileName_, std::function<void()> finished_)
    : sheet(sheet_),
      fileName(std::move(fileName_)),
      finished(std::move(finished_)),
      lastStamp(StampOf(fileName))
{ }

// The thread starts with the first save, so that a start-up pays nothing for it.
void BallotSaver::StartThread()
{
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
}

BallotSaver::~BallotSaver()
{
    {
        // Set under the lock: otherwise Run could test its condition, miss the notify and sleep
        // on, and the join would never return.
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    // Not joinable when no save was ever asked for. The join keeps the members alive until Run has
    // left them.
    if (thread.joinable()) thread.join();
}

void BallotSaver::Request(VoteSheet::Scores scores)
{
    StartThread();
    {
        std::lock_guard<std::mutex> guard(lock);
        next = std::move(scores);
        // A request not yet picked up is replaced, not counted again: with save 1 being written,
        // three more requests leave asked at 2, and one write of the newest scores answers them
        // all.
        if (!nextWanted) ++asked;
        nextWanted = true;
    }
    wake.notify_all();
}

BallotSaver::Result BallotSaver::SaveNow(VoteSheet::Scores scores)
{
    StartThread();
    std::unique_lock<std::mutex> guard(lock);
    next = std::move(scores);
    if (!nextWanted) ++asked;
    nextWanted = true;
    const std::uint64_t mine = asked;
    wake.notify_all();
    wake.wait(guard, [&] { return done >= mine; });
    // Marks the result as taken, so TakeResult does not report it a second time.
    taken = done;
    return last;
}

bool BallotSaver::TakeResult(Result& result)
{
    std::lock_guard<std::mutex> guard(lock);
    if (taken == done || done < asked) return false;
    taken = done;
    result = last;
    return true;
}

bool BallotSaver::Idle()
{
    std::lock_guard<std::mutex> guard(lock);
    // Run clears nextWanted and sets running under one hold of the lock, so no gap between them
    // looks idle.
    return !running && !nextWanted;
}

void BallotSaver::Run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [&] { return nextWanted || stopping; });
        if (stopping) return;
        VoteSheet::Scores scores = std::move(next);
        nextWanted = false;
        running = true;
        const std::uint64_t number = asked;
        // The disk work runs unlocked, so Request and Idle need not wait for it.
        guard.unlock();
        Result result = Write(scores);
        guard.lock();
        running = false;
        last = std::move(result);
        done = number;
        wake.notify_all();
        // The mutex is not recursive: a callback that called TakeResult or Idle with it held would
        // deadlock.
        guard.unlock();
        if (finished) finished();
        guard.lock();
    }
}

BallotSaver::Stamp BallotSaver::StampOf(const std::string& path)
{
    std::error_code error;
    Stamp stamp;
    stamp.size = fs::file_size(path, error);
    if (error) return {};
    const auto modified = fs::last_write_time(path, error);
    if (error) return {};
    stamp.exists = true;
    stamp.modified = modified.time_since_epoch().count();
    return stamp;
}

// vote.txt as another program left it, under the first free name of "vote-edited.txt",
// "vote-edited-2.txt", ...; the name, or "" (with why) when it could not be kept.
std::string BallotSaver::KeepOtherCopy(std::string& error)
{
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes, error)) return "";
    // Same text as the last save, only the stamp differs: "" with no error tells Write to go on
    // without a copy.
    if (lastTextKnown && std::hash<std::string_view>{}(bytes) == lastTextHash) return "";
    const fs::path original(fileName);
    const std::string stem = original.stem().string(), extension = original.extension().string();
    for (int n = 1; n < 1000; ++n) {
        const std::string name
            = stem + "-edited" + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
        const fs::path path = original.parent_path() / name;
        std::error_code ignored;
        // symlink_status does not follow links, so even a dangling link counts as a name in use.
        if (fs::exists(fs::symlink_status(path, ignored))) continue;
        if (!ReplaceFile(path.string(), bytes, error)) return "";
        return name;
    }
    error = "no free name for a copy";
    return "";
}

BallotSaver::Result BallotSaver::Write(const VoteSheet::Scores& scores)
{
    Result result;
    const Stamp now = StampOf(fileName);
    // A missing file has nothing to keep and is simply written anew.
    if (now.exists && !(now == lastStamp)) {
        std::string error;
        result.keptCopy = KeepOtherCopy(error);
        // The other program's copy could not be kept: it is not overwritten either.
        if (result.keptCopy.empty() && !error.empty()) {
            result.error = "its changes by another program could not be kept (" + error + ")";
            return result;
        }
    }
    const std::string text = sheet.GetText(scores);
    if (!ReplaceOrRewriteFile(fileName, text, result.error)) return result;
    result.saved = true;
    // Read again after the write, or this program's own save would look like another's change next
    // time.
    lastStamp = StampOf(fileName);
    lastTextKnown = true;
    lastTextHash = std::hash<std::string_view>{}(text);
    return result;
}
