// A mail client for Simple MAPI that records what it is given: registered as the default mail
// client, MAPI32.DLL hands it the program's MAPISendMail. It writes the message to the file
// named by VEXOMIR_MAPI_RECORD (a line a field) and the first attachment's bytes, as they are
// then, beside it (.attached); it returns VEXOMIR_MAPI_RESULT (0 when unset).
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <mapi.h>
#include <string>

namespace {

std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI
    MAPISendMail(LHANDLE, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG)
{
    const char* record = std::getenv("VEXOMIR_MAPI_RECORD");
    if (!record || !message) return MAPI_E_FAILURE;
    std::string lines = "flags=" + std::to_string(flags) + "\n";
    lines += std::string("window=") + (uiParam ? "yes" : "none") + "\n";
    lines += "subject=" + Text(message->lpszSubject) + "\n";
    lines += "text=" + Text(message->lpszNoteText) + "\n";
    for (ULONG i = 0; i < message->nRecipCount; ++i)
        lines += "to=" + std::to_string(message->lpRecips[i].ulRecipClass) + " "
            + Text(message->lpRecips[i].lpszName) + " " + Text(message->lpRecips[i].lpszAddress)
            + "\n";
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        lines += "file=" + Text(message->lpFiles[i].lpszPathName) + "\n";
        lines += "name=" + Text(message->lpFiles[i].lpszFileName) + "\n";
        if (i == 0)
            CopyFileA(message->lpFiles[i].lpszPathName, (std::string(record) + ".attached").c_str(),
                FALSE);
    }
    // Written whole, then renamed: the test waits for the file to appear.
    const std::string partial = std::string(record) + ".partial";
    if (FILE* file = std::fopen(partial.c_str(), "wb")) {
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
        MoveFileExA(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING);
    }
    const char* result = std::getenv("VEXOMIR_MAPI_RESULT");
    return result ? static_cast<ULONG>(std::strtoul(result, nullptr, 10)) : SUCCESS_SUCCESS;
}
