// Walking the ballot folders: links are followed, but no folder is searched twice (by device
// and inode), so links that loop end at once; a Maildir's tmp (mail being delivered) and the
// files beside its cur and new (the mail program's own) are skipped, and its Maildir++
// subfolders (".Votes") are read.
#include "BallotSources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace {

bool IsMaildir(const std::string& folder)
{
    struct stat info;
    return stat(JoinPath(folder, "cur").c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && stat(JoinPath(folder, "new").c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct Walk {
    const std::function<std::string(const SourceFile&)>& skip;
    BallotSources& found;
    Messages& messages;
    std::map<FileId, std::string> folders;  // searched, with the path they were searched as
    std::map<FileId, std::string> files;    // taken, likewise

    void Fail(const std::string& path, const std::string& reason)
    {
        messages.Error(path, reason);
        found.failures.push_back({path, reason});
    }

    void AddFile(const std::string& path, const FileId& id, bool inMailbox = false)
    {
        auto [it, fresh] = files.emplace(id, path);
        if (!fresh) {
            messages.Warning(path, "the same file as " + it->second + ": read once");
            return;
        }
        std::string why = skip({path, id, inMailbox});
        if (!why.empty()) {
            messages.Warning(path, why);
            return;
        }
        found.files.push_back({path, id, inMailbox});
    }

    // `mailFolder`: a Maildir's cur or new, whose files are messages.
    void Folder(const std::string& folder, const FileId& id, bool mailFolder = false)
    {
        auto [it, fresh] = folders.emplace(id, folder);
        if (!fresh) {
            messages.Warning(folder, "the same folder as " + it->second + ": searched once");
            return;
        }
        std::vector<std::string> names;
        std::string error;
        if (!ListFolder(folder, names, error, true)) {
            Fail(folder, "cannot list: " + error);
            return;
        }
        bool maildir = std::binary_search(names.begin(), names.end(), "cur")
            && std::binary_search(names.begin(), names.end(), "new");
        std::vector<std::string> mailProgramFiles;  // a Maildir's own: the mail is in cur and new
        for (const std::string& name : names) {
            std::string path = JoinPath(folder, name);
            // Hidden names are left out, but for a Maildir++ folder (".Votes") in a Maildir,
            // which is a Maildir of its own.
            if (name[0] == '.' && !(maildir && IsMaildir(path))) continue;
            struct stat info, link;
            if (stat(path.c_str(), &info) != 0) {
                int failure = errno;
                if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                    Fail(path,
                        "a symbolic link to nothing (" + std::string(std::strerror(failure))
                            + "): no ballot read");
                else
                    Fail(path, std::string("cannot read: ") + std::strerror(failure));
                continue;
            }
            FileId child{info.st_dev, info.st_ino};
            if (S_ISDIR(info.st_mode)) {
                if (!(maildir && name == "tmp"))
                    Folder(path, child, maildir && (name == "cur" || name == "new"));
            } else if (S_ISREG(info.st_mode) && maildir) {
                mailProgramFiles.push_back(name);
            } else if (S_ISREG(info.st_mode)) {
                AddFile(path, child, mailFolder);
            } else {
                Fail(path, "not a regular file (a FIFO, socket or device): not read");
            }
        }
        if (!mailProgramFiles.empty())
            messages.Warning(folder,
                std::to_string(mailProgramFiles.size()) + " file"
                    + (mailProgramFiles.size() == 1 ? "" : "s")
                    + " of the mail program beside cur and new (" + mailProgramFiles[0]
                    + (mailProgramFiles.size() == 1 ? "" : ", ...")
                    + "): not read, as a Maildir keeps its mail in cur and new");
    }
};

}  // namespace

bool FindBallots(const std::vector<std::string>& operands,
    const std::function<std::string(const SourceFile&)>& skip, BallotSources& found,
    Messages& messages)
{
    Walk walk{skip, found, messages, {}, {}};
    for (const std::string& operand : operands) {
        struct stat info;
        if (stat(operand.c_str(), &info) != 0) {
            messages.Error(operand,
                errno == ENOENT ? "no such file or folder"
                                : "cannot read: " + std::string(std::strerror(errno)));
            return false;
        }
        FileId id{info.st_dev, info.st_ino};
        size_t before = found.files.size() + found.failures.size();
        if (S_ISDIR(info.st_mode)) {
            walk.Folder(operand, id);
        } else if (S_ISREG(info.st_mode)) {
            walk.AddFile(operand, id);
        } else {
            messages.Error(operand, "not a file or folder");
            return false;
        }
        if (found.files.size() + found.failures.size() == before && S_ISDIR(info.st_mode))
            messages.Warning(operand, "holds no ballots");
    }
    return true;
}
