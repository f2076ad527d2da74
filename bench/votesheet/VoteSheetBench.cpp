// Load and save of ballots of 10, 1,000 and 100,000 entries over four categories, names of
// up to 31 characters, in a folder on the temporary directory's disk (saves flush to it).
#include "VoteSheet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Times constructing a VoteSheet from a file and saving it, together and apart. Each benchmark
// takes its path from BallotFile, which makes one temporary folder on first use and has it removed
// at exit. A file is generated once per size, seeded by its entry count so that its contents
// repeat; later calls return the same file, even after a benchmark has saved over it.
std::string BallotFile(int entries)
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "votesheet-bench-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data())) abort();
        folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    std::string path = folder + "/vote-" + std::to_string(entries) + ".txt";
    if (std::filesystem::exists(path)) return path;
    std::mt19937 random(entries);
    std::string text;
    const int categories = 4;
    for (int c = 0; c < categories; c++) {
        std::string name = "Category " + std::to_string(c);
        std::string rule(name.size() + 13, '-');
        text += "- Category " + name + " -\r\n\r\n" + rule + "\r\n";
        // Deals the entries out in turn: with 10 entries the four categories get 3, 3, 2 and 2.
        for (int e = c; e < entries; e += categories) {
            std::string entry = std::to_string(e) + "-"
                + std::string(random() % 20, static_cast<char>('a' + e % 26)) + ".mod";
            // The subtraction is unsigned, so a name may not pass 31 characters. The longest here
            // has 5 digits, a dash, 19 letters and ".mod", 29 in all, leaving 2 spaces.
            std::string field = (entry + ":").append(32 - entry.size() - 1, ' ');
            int score = static_cast<int>(random() % 11);
            text += field + (score ? "[" + std::to_string(score) + "]" : "[x]") + "\r\n";
        }
        text += rule + "\r\n\r\n\r\n\r\n";
    }
    // The unnamed stream closes at the end of this statement, so the file is written out before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void LoadAndSave(benchmark::State& state)
{
    std::string path = BallotFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VoteSheet sheet(path.c_str());
        if (!sheet.Save()) state.SkipWithError(sheet.GetSaveError());
    }
}

void Load(benchmark::State& state)
{
    std::string path = BallotFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VoteSheet sheet(path.c_str());
        // Using a result of the load keeps the compiler from dropping work that nothing else
        // reads.
        benchmark::DoNotOptimize(sheet.GetCategoryCount());
    }
}

void Save(benchmark::State& state)
{
    std::string path = BallotFile(static_cast<int>(state.range(0)));
    // Loaded once outside the loop, so only the repeated saves of the same unchanged sheet are
    // timed.
    VoteSheet sheet(path.c_str());
    for (auto _ : state)
        if (!sheet.Save()) state.SkipWithError(sheet.GetSaveError());
}

}  // namespace

BENCHMARK(LoadAndSave)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
