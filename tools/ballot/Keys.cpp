// `vexomir-ballot keys --count N -o FILE`: the vote keys to hand out, one a voter.
#include "AtomicFile.h"
#include "BallotCommands.h"
#include "Folders.h"
#include "Messages.h"
#include "VoteKeys.h"

#include <cstdio>
#include <sys/stat.h>

int RunKeys(long long count, const std::string& output)
{
    Messages messages;
    struct stat info;
    // Keys already handed out must never be lost to a second run.
    if (lstat(output.c_str(), &info) == 0) {
        messages.Error(output,
            S_ISLNK(info.st_mode) ? "is a symbolic link: not written through"
                                  : "exists: not written over (its keys may be handed out)");
        return exitFailed;
    }
    std::vector<std::string> keys;
    std::string error;
    if (!MakeKeys(static_cast<size_t>(count), keys, error)) {
        messages.Error(output, error);
        return exitFailed;
    }
    std::string text = "# " + std::to_string(count)
        + " vote keys: hand each voter one; vexomir-tally --keys counts one ballot per key\n";
    for (const std::string& key : keys) text += key + "\n";
    AtomicFileOptions secret;
    secret.newFileMode = 0600;  // whoever reads them can vote with them
    if (!ReplaceFile(output, text, error, secret)) {
        messages.Error(output, "cannot write: " + error);
        return exitFailed;
    }
    std::printf("%s: %lld vote keys\n", Printable(output).c_str(), count);
    return exitOk;
}
