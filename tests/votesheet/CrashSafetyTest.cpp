// A process saving a large ballot over and over is killed at random moments: the vote file
// is always the old or the new ballot, and temporary files of killed saves do not pile up.
#include "BallotFiles.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

Sheet LargeBallot(int score)
{
    Sheet sheet;
    for (int c = 0; c < 4; c++) {
        sheet.push_back({"Category " + std::to_string(c), {}});
        for (int e = 0; e < 5000; e++)
            sheet.back().entries.push_back(
                {"entry-" + std::to_string(c) + "-" + std::to_string(e) + ".mod", score});
    }
    return sheet;
}

// Saves the sheet with all scores 3, then all 8, and so on, counting finished saves.
[[noreturn]] void SaveForever(VoteSheet& sheet, std::atomic<int>& savesDone)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int score = 3;; score = score == 3 ? 8 : 3) {
        for (int c = 0; c < sheet.GetCategoryCount(); c++)
            for (int e = 0; e < sheet.GetEntryCount(c); e++) sheet.SetScore(c, e, score);
        if (!sheet.Save()) _exit(1);
        savesDone.fetch_add(1);
    }
}

bool WaitForSaves(const std::atomic<int>& savesDone, int count)
{
    Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
    while (savesDone.load() < count) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(CrashSafety, KilledSavesLeaveTheOldOrTheNewBallot)
{
    TestFolder folder;
    const std::string oldBallot = BallotText(LargeBallot(3));
    const std::string newBallot = BallotText(LargeBallot(8));
    WriteFile(folder / "vote.txt", oldBallot);
    VoteSheet sheet((folder / "vote.txt").c_str());
    ASSERT_EQ(sheet.GetCategoryCount(), 4);

    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto& savesDone = *new (shared) std::atomic<int>(0);

    // One cycle of the child's loop, measured, sets the range of the random kill moments.
    pid_t child = fork();
    if (child == 0) SaveForever(sheet, savesDone);
    Clock::time_point start = Clock::now();
    ASSERT_TRUE(WaitForSaves(savesDone, 1));
    start = Clock::now();
    ASSERT_TRUE(WaitForSaves(savesDone, 11));
    auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) / 10;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    // A failure names its seed; VEXOMIR_TEST_SEED=N replays the same kill moments.
    const char* seedSetting = std::getenv("VEXOMIR_TEST_SEED");
    const unsigned seed = seedSetting
        ? static_cast<unsigned>(std::strtoul(seedSetting, nullptr, 10))
        : std::random_device{}();
    std::cout << "seed " << seed << " (VEXOMIR_TEST_SEED=" << seed << " replays it)" << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // At least 300 kills, and on until 75 of them have landed in the middle of a save: on a busy
    // machine fewer land there, which only takes more rounds.
    const int killsAtLeast = 300, killsMidSaveAtLeast = 75, killsAtMost = 3000;
    int kills = 0, killsMidSave = 0;
    for (; (kills < killsAtLeast || killsMidSave < killsMidSaveAtLeast) && kills < killsAtMost;
         kills++) {
        savesDone.store(0);
        child = fork();
        if (child == 0) SaveForever(sheet, savesDone);
        // The first save of each child also clears what the last kill left.
        ASSERT_TRUE(WaitForSaves(savesDone, 1)) << "the saving process stopped";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (2 * cycle.count() + 1)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed to save";

        std::string onDisk = ReadFile(folder / "vote.txt");
        ASSERT_TRUE(onDisk == oldBallot || onDisk == newBallot)
            << "kill " << kills << ": vote.txt holds " << onDisk.size() << " other bytes";
        std::vector<std::string> leftOver = OtherFiles(folder.path);
        ASSERT_LE(leftOver.size(), 1u) << "temporary files pile up";
        killsMidSave += static_cast<int>(leftOver.size());
    }
    munmap(shared, sizeof(std::atomic<int>));

    EXPECT_GE(killsMidSave, killsMidSaveAtLeast)
        << "too few of " << kills << " kills landed in the middle of a save";
    ASSERT_TRUE(sheet.Save());
    EXPECT_EQ(OtherFiles(folder.path), std::vector<std::string>{});
    std::cout << killsMidSave << " of " << kills << " kills landed in the middle of a save\n";
}

}  // namespace
