// libFuzzer target: any bytes as a vote file are loaded, saved and reloaded three times; the
// third save must equal the second, as the first load and save settle the file's form.
#include "VoteSheet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string ballotPath;

// tmpfs when there is one: every save flushes to disk.
void MakeFolder()
{
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/votesheet-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        abort();
    }
    ballotPath = pattern + "/vote.txt";
    atexit([] {
        unlink(ballotPath.c_str());
        rmdir(ballotPath.substr(0, ballotPath.rfind('/')).c_str());
    });
}

void WriteBallot(const uint8_t* data, size_t size)
{
    FILE* file = fopen(ballotPath.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
}

std::string LoadAndSave()
{
    VoteSheet sheet(ballotPath.c_str());
    if (!sheet.IsLoaded() || !sheet.Save()) {
        fprintf(stderr, "save failed: %s\n", sheet.GetSaveError());
        abort();
    }
    std::string saved;
    FILE* file = fopen(ballotPath.c_str(), "rb");
    char chunk[65536];
    for (size_t got; file && (got = fread(chunk, 1, sizeof chunk, file)) > 0;)
        saved.append(chunk, got);
    if (file) fclose(file);
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ballotPath.empty()) MakeFolder();
    WriteBallot(data, size);
    LoadAndSave();
    std::string second = LoadAndSave();
    std::string third = LoadAndSave();
    if (second != third) {
        fprintf(stderr, "the third save differs from the second\n");
        abort();
    }
    return 0;
}
