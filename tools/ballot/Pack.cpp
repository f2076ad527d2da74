// `vexomir-ballot pack DIR`: checks the voting folder as `check` does, then writes one zip with
// what a voter needs under one top folder: vote.txt, the ballot's modules, levels.txt, the
// programs and README.txt, every file deflated and the run bit kept.
#include "BallotCommands.h"
#include "Folders.h"
#include "LevelsFile.h"
#include "Messages.h"
#include "PortableNames.h"
#include "VoteFile.h"
#include "VoteSheet.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {

// MAX_PATH, less the ending NUL.
constexpr size_t longestWindowsPath = 259;

struct PackedFile {
    std::string path;  // on disk
    std::string name;  // in the zip, below the top folder
};

std::string Resolved(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    std::string full = resolved ? resolved : "";
    std::free(resolved);
    return full;
}

// Unix permissions live in the high half of a zip entry's external attributes.
zip_uint32_t UnixAttributes(mode_t type, mode_t mode)
{
    return static_cast<zip_uint32_t>(type | (mode & 07777)) << 16;
}

bool AddFile(zip_t* zip, const PackedFile& file, const std::string& top, std::string& error)
{
    struct stat info;
    if (stat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    zip_source_t* source = zip_source_file(zip, file.path.c_str(), 0, -1);
    zip_int64_t index = source
        ? zip_file_add(zip, (top + "/" + file.name).c_str(), source, ZIP_FL_ENC_GUESS)
        : -1;
    if (index < 0) {
        if (source) zip_source_free(source);
        error = zip_strerror(zip);
        return false;
    }
    zip_uint64_t entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip, entry, ZIP_CM_DEFLATE, 9) != 0
        || zip_file_set_external_attributes(
               zip, entry, 0, ZIP_OPSYS_UNIX, UnixAttributes(S_IFREG, info.st_mode))
            != 0) {
        error = zip_strerror(zip);
        return false;
    }
    return true;
}

bool AddFolder(zip_t* zip, const std::string& name, std::string& error)
{
    zip_int64_t index = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0
        || zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
               ZIP_OPSYS_UNIX, UnixAttributes(S_IFDIR, 0755))
            != 0) {
        error = zip_strerror(zip);
        return false;
    }
    return true;
}

// The folder of `path`, or one above it, when it is `folder` (by device and inode): the
// folder's path as given then, else "".
std::string InsideFolder(const std::string& path, const std::string& folder)
{
    FileId packed, above;
    if (!IdOf(folder, packed)) return "";
    size_t slash = path.rfind('/');
    std::string start = Resolved(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    for (std::string at = start; !at.empty();) {
        if (IdOf(at, above) && above == packed) return folder;
        if (at == "/") break;
        size_t up = at.rfind('/');
        at = up == 0 ? "/" : at.substr(0, up);
    }
    return "";
}

}  // namespace

int RunPack(const std::string& dir, const std::string& output)
{
    Messages messages;
    std::string folder = Resolved(dir);
    if (folder.empty() || KindOf(folder) != PathKind::Folder) {
        messages.Error(dir, "not a folder");
        return exitFailed;
    }
    std::string top = folder.substr(folder.rfind('/') + 1);
    if (top.empty()) {
        messages.Error(dir, "the top folder of the zip needs a name: pack a folder below /");
        return exitFailed;
    }
    // The top folder is unpacked on every voter's computer, like every name inside it.
    Messages topName;
    CheckPortableName(dir, top, true, topName);
    if (topName.errors > 0) {
        std::fprintf(stderr, "%s: not packed: the zip's top folder would be named %s\n",
            Printable(dir).c_str(), Quoted(top).c_str());
        return exitProblems;
    }
    int checked = RunCheck(folder);
    if (checked != exitOk) {
        std::fprintf(stderr, "%s: not packed: the folder has problems\n", Printable(dir).c_str());
        return checked;
    }

    std::string zipPath = output.empty() ? folder + ".zip" : output;
    PathKind outputKind = KindOf(zipPath);
    if (outputKind != PathKind::Missing && outputKind != PathKind::File) {
        messages.Error(zipPath, "exists and is not a regular file: not written over");
        return exitFailed;
    }
    if (IsDanglingLink(zipPath)) {
        messages.Error(
            zipPath, "a symbolic link to nothing: not written (the link would be replaced)");
        return exitFailed;
    }
    // Written through, a link would overwrite whatever it leads to.
    if (struct stat link; lstat(zipPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        messages.Error(
            zipPath, "is a symbolic link: not written through it (name the file itself)");
        return exitFailed;
    }

    std::vector<PackedFile> files = {{JoinPath(folder, voteFileName), voteFileName}};
    std::vector<std::string> folders;
    auto sheet = std::make_unique<VoteSheet>(JoinPath(folder, voteFileName).c_str());
    for (int c = 0; c < sheet->GetCategoryCount(); ++c) {
        std::string category = sheet->GetCategoryName(c);
        folders.push_back(top + "/" + category + "/");
        for (int e = 0; e < sheet->GetEntryCount(c); ++e) {
            std::string entry = category + "/" + sheet->GetEntryName(c, e);
            files.push_back({JoinPath(folder, entry), entry});
        }
    }
    int programs = 0;
    for (const char* program : {"vexomir", "vexomir.exe"}) {
        std::string path = JoinPath(folder, program);
        if (KindOf(path) == PathKind::File) {
            files.push_back({path, program});
            ++programs;
        } else {
            messages.Warning(path,
                "missing: voters on that system cannot vote "
                "(make --copy-program puts it there)");
        }
    }
    if (programs == 0) {
        messages.Error(dir, "holds no program to vote with: run make --copy-program first");
        return exitProblems;
    }
    // The gains and playback settings, when the folder has them (check has read them).
    std::string levels = JoinPath(folder, levelsFileName);
    if (KindOf(levels) == PathKind::File) files.push_back({levels, levelsFileName});
    std::string shuffle = JoinPath(folder, shuffleFileName);
    if (KindOf(shuffle) == PathKind::File) files.push_back({shuffle, shuffleFileName});
    std::string readme = JoinPath(folder, "README.txt");
    if (KindOf(readme) == PathKind::File)
        files.push_back({readme, "README.txt"});
    else
        messages.Warning(readme, "missing: voters get no instructions");

    // Only what lies in the folder is published: a link that leads out of it (to a secret, or
    // to modules from elsewhere) is refused, named, and so is what lies behind it.
    std::vector<std::string> outside;
    auto leadsOut = [&](const std::string& path) {
        for (const std::string& out : outside)
            if (path.compare(0, out.size() + 1, out + "/") == 0) return false;  // said already
        std::string real = Resolved(path);
        if (real.empty() || real.compare(0, folder.size() + 1, folder + "/") == 0) return false;
        messages.Error(path, "leads out of the folder, to " + real + ": not packed");
        outside.push_back(path);
        return true;
    };
    for (const std::string& category : folders)
        leadsOut(
            JoinPath(folder, category.substr(top.size() + 1, category.size() - top.size() - 2)));
    for (const PackedFile& file : files) leadsOut(file.path);

    // The zip may be none of the files it holds, nor lie inside the folder it packs.
    FileId zipId, fileId;
    bool zipExists = IdOf(zipPath, zipId);
    for (const PackedFile& file : files) {
        if (zipExists && IdOf(file.path, fileId) && fileId == zipId) {
            messages.Error(
                zipPath, "is " + file.path + ", which the zip is to hold: not written over");
            return exitFailed;
        }
    }
    if (std::string inside = InsideFolder(zipPath, folder); !inside.empty()) {
        messages.Error(zipPath, "is inside " + inside + ", the folder being packed: not written");
        return exitFailed;
    }
    // What the zip holds must fit Windows' paths once unpacked.
    for (const PackedFile& file : files) {
        std::string inZip = top + "/" + file.name;
        if (CharacterCount(inZip) > longestWindowsPath)
            messages.Error(file.path,
                "its path in the zip is " + std::to_string(CharacterCount(inZip))
                    + " characters long; Windows opens at most "
                    + std::to_string(longestWindowsPath) + ": " + inZip);
    }
    if (messages.errors > 0) {
        std::fprintf(stderr, "%s: not packed: %d %s\n", Printable(dir).c_str(), messages.errors,
            messages.errors == 1 ? "problem" : "problems");
        return exitProblems;
    }

    int zipError = 0;
    zip_t* zip = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, zipError);
        messages.Error(zipPath, std::string("cannot write: ") + zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return exitFailed;
    }
    std::string error;
    bool added = AddFolder(zip, top + "/", error);
    for (size_t i = 0; added && i < folders.size(); ++i) added = AddFolder(zip, folders[i], error);
    for (size_t i = 0; added && i < files.size(); ++i)
        if (!AddFile(zip, files[i], top, error))
            messages.Error(files[i].path, "cannot pack: " + error);
    // The files are read and deflated here; the zip replaces its path only when all went well.
    if (messages.errors > 0 || !added || zip_close(zip) != 0) {
        if (!added || messages.errors == 0)
            messages.Error(
                zipPath, "cannot write: " + (added ? std::string(zip_strerror(zip)) : error));
        zip_discard(zip);
        return exitFailed;
    }
    struct stat info;
    long long size = stat(zipPath.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    std::printf("%s: %zu files in %s/, %lld bytes\n", Printable(zipPath).c_str(), files.size(),
        Printable(top).c_str(), size);
    return exitOk;
}
