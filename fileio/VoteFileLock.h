// One copy of the program per ballot: an advisory lock held for the whole run, so that a second
// copy started on the same vote file knows it must not write it. See VoteFileLock.cpp.
#pragma once

#include <string>

// POSIX: flock on a lock file beside the vote file, or on the vote file itself where no file
// can be made. A Windows build needs its own file for this class: the same lock file opened
// sharing only reads (FILE_FLAG_DELETE_ON_CLOSE), else the vote file so; the system releases
// both when the process ends, as it releases a flock. The holder writes its process id, in
// decimal, into the lock file, so that a second copy can find its window.
class VoteFileLock {
public:
    explicit VoteFileLock(const char* voteFileName);  // takes the lock when it is free
    ~VoteFileLock();                                  // releases it
    VoteFileLock(const VoteFileLock&) = delete;
    VoteFileLock& operator=(const VoteFileLock&) = delete;

    // Another running copy holds the lock. When no lock can be had at all (a file system
    // without locks) the copy runs as the only one: the voter is never kept from voting.
    bool HeldByAnother() const;
    // The process of the running copy that holds it, as that copy wrote it into the lock file;
    // 0 when it cannot be told (the vote file itself is locked, an older copy).
    unsigned long HolderProcess() const;

private:
    int fd = -1;
    std::string lockFileName;  // the lock file held, removed on release; "" for the vote file
    bool heldByAnother = false;
    unsigned long holder = 0;
};
