// Build tool: draws the skin images for the build's competition name and organiser's address.
// Usage: skin_generator OUTPUT_DIR COMPETITION_NAME ORGANISER_EMAIL (both UTF-8)
// Writes OUTPUT_DIR/background.bmp (256 colours), OUTPUT_DIR/lit.bmp (16 colours), and the
// program's icon: OUTPUT_DIR/icon.ico (Windows) and OUTPUT_DIR/icon.bmp (256 pixels, Linux).
#include "AtomicFile.h"
#include "Bitmap.h"
#include "Icon.h"
#include "Skin.h"
#include "Windows1252.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The Windows-1252 bytes of a UTF-8 setting, as the program's font indexes them. Fails, naming
// the character, for bytes that are not UTF-8, a character Windows-1252 lacks, or a control
// character, which no label can show.
bool SettingText(std::string_view utf8, std::string& text, std::string& error)
{
    text.clear();
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t codePoint = DecodeUtf8(utf8, at);
        if (codePoint == notUtf8) {
            error = "is not UTF-8 text";
            return false;
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", unsigned(codePoint));
        if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) {
            error = std::string("holds the control character ") + name;
            return false;
        }
        const int byte = CodePointToWindows1252(codePoint);
        if (byte < 0) {
            error
                = std::string("holds ") + name + ", which the program's font (Windows-1252) lacks";
            return false;
        }
        text.push_back(char(byte));
    }
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "skin_generator: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: skin_generator OUTPUT_DIR COMPETITION_NAME ORGANISER_EMAIL\n");
        return 2;
    }
    const std::string outputDir = argv[1];
    SkinSettings settings;
    std::string error;
    if (!SettingText(argv[2], settings.competitionName, error))
        return Fail("VEXOMIR_COMPETITION_NAME \"" + std::string(argv[2]) + "\" " + error);
    if (!SettingText(argv[3], settings.organiserEmail, error))
        return Fail("VEXOMIR_ORGANISER_EMAIL \"" + std::string(argv[3]) + "\" " + error);

    PaletteImage background, lit;
    SkinProblem problem;
    if (!DrawSkin(settings, background, lit, problem)) {
        if (problem.setting.empty()) return Fail(problem.reason);
        const char* value = problem.setting == "VEXOMIR_COMPETITION_NAME" ? argv[2] : argv[3];
        return Fail(problem.setting + " \"" + value + "\" " + problem.reason);
    }

    // Replaced in one step each, so a failed run leaves no half image behind.
    for (const auto& [image, name] :
        {std::pair{&background, "background.bmp"}, std::pair{&lit, "lit.bmp"}}) {
        const std::string path = outputDir + "/" + name;
        std::string bytes;
        if (!BmpBytes(*image, bytes, error)) return Fail(path + ": " + error);
        if (!ReplaceFile(path, bytes, error)) return Fail(path + ": " + error);
    }
    const PaletteImage iconImage = DrawIconArt();
    std::string bmp, ico;
    if (!BmpBytes(Enlarged(iconImage, 256 / iconImage.width), bmp, error)
        || !IcoBytes(iconImage, ico, error))
        return Fail("the icon: " + error);
    for (const auto& [bytes, name] : {std::pair{&bmp, "icon.bmp"}, std::pair{&ico, "icon.ico"}}) {
        const std::string path = outputDir + "/" + name;
        if (!ReplaceFile(path, *bytes, error)) return Fail(path + ": " + error);
    }
    return 0;
}
