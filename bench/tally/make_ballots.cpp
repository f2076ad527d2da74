// Writes a master ballot and COUNT returned ballot files of 5 categories with 10 entries each into
// a folder, scores drawn from a fixed seed, for the tally benchmark.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Ballot builds each file's text in memory and Write stores it. The master gets a null generator,
// hence no scores; the returned ballots share one generator, so they differ from each other but
// repeat on every run. Both folders must exist beforehand, since fopen creates none.
constexpr int categoryCount = 5;
constexpr int entryCount = 10;

std::string Ballot(std::mt19937* random)
{
    std::string text;
    for (int c = 0; c < categoryCount; ++c) {
        std::string name = "Category number " + std::to_string(c + 1);
        // The 13 covers "- Category " and " -", so the rule is as wide as the heading: a
        // 17-character name gives 30 dashes.
        std::string rule(name.size() + 13, '-');
        text += "- Category " + name + " -\r\n\r\n" + rule + "\r\n";
        for (int e = 0; e < entryCount; ++e) {
            std::string field = "entry-" + std::to_string(c) + "-" + std::to_string(e) + ".xm:";
            // Pads to a fixed column: "entry-0-0.xm:" has 13 characters and gets 19 spaces.
            field.resize(32, ' ');
            int score = random ? static_cast<int>((*random)() % 11) : 0;
            text += field + (score == 0 ? "[x]" : "[" + std::to_string(score) + "]") + "\r\n";
        }
        text += rule + "\r\n\r\n\r\n\r\n";
    }
    return text;
}

bool Write(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // A short write still goes on to fclose, which also reports failures in flushing buffered
    // bytes.
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr,
            "usage: make_ballots FOLDER COUNT  (writes FOLDER/vote.txt and "
            "FOLDER/ballots/N.txt)\n");
        return 2;
    }
    std::string folder = argv[1];
    long count = std::atol(argv[2]);
    std::mt19937 random(2027);
    if (!Write(folder + "/vote.txt", Ballot(nullptr))) return 1;
    for (long b = 0; b < count; ++b)
        if (!Write(folder + "/ballots/" + std::to_string(b) + ".txt", Ballot(&random))) {
            std::perror("make_ballots");
            return 1;
        }
    return 0;
}
