// The mail hand-over: RegGetValueA's one key, the default mail client, which is xdg-email while
// it is on the search path, and MAPISendMail, which gives xdg-email the message's recipients,
// subject, text and files (StartDesktopProgram, no shell between).
#include "layer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// ANSI text (Windows-1252 here) in UTF-8, as xdg-email --utf8 takes it.
std::string AnsiToUtf8(const char* text)
{
    if (!text || !*text) return "";
    const int wideSize = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::vector<WCHAR> wide(static_cast<std::size_t>(wideSize));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), wideSize);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

// Simple MAPI's addresses may carry their type: "SMTP:v@x.org".
std::string BareAddress(const char* address)
{
    if (!address) return "";
    return strncasecmp(address, "SMTP:", 5) == 0 ? address + 5 : address;
}

}  // namespace

bool OnSearchPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string file = std::string(folder.empty() ? "." : folder) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        folders.remove_prefix(colon + 1);
    }
}

LSTATUS RegGetValueA(
    HKEY key, LPCSTR subKey, LPCSTR value, DWORD flags, LPDWORD type, PVOID data, LPDWORD dataSize)
{
    const bool mailClients = (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) && subKey
        && strcasecmp(subKey, "Software\\Clients\\Mail") == 0 && (!value || !*value)
        && (flags & RRF_RT_REG_SZ);
    if (!mailClients || !OnSearchPath("xdg-email")) return ERROR_FILE_NOT_FOUND;
    static const char client[] = "xdg-email";
    if (type) *type = REG_SZ;
    if (!dataSize) return data ? ERROR_MORE_DATA : ERROR_SUCCESS;
    const DWORD needed = sizeof client;
    const DWORD room = *dataSize;
    *dataSize = needed;
    if (!data) return ERROR_SUCCESS;
    if (room < needed) return ERROR_MORE_DATA;
    std::memcpy(data, client, needed);
    return ERROR_SUCCESS;
}

ULONG MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags, ULONG)
{
    // xdg-email always shows the mail to the user: a mail sent unseen cannot be had.
    if (!message || !(flags & MAPI_DIALOG)) return MAPI_E_NOT_SUPPORTED;
    std::vector<std::string> argv = {"xdg-email", "--utf8"};
    if (message->lpszSubject && *message->lpszSubject)
        argv.insert(argv.end(), {"--subject", AnsiToUtf8(message->lpszSubject)});
    if (message->lpszNoteText && *message->lpszNoteText)
        argv.insert(argv.end(), {"--body", AnsiToUtf8(message->lpszNoteText)});
    std::string key = "xdg-email";
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const char* path = message->lpFiles[i].lpszPathName;
        if (!path || access(path, R_OK) != 0) return MAPI_E_FAILURE;
        argv.insert(argv.end(), {"--attach", path});
        key += std::string(1, '\0') + path;
    }
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& recipient = message->lpRecips[i];
        if (recipient.ulRecipClass != MAPI_TO) continue;
        std::string address = BareAddress(recipient.lpszAddress);
        // An address that xdg-email would read as an option is none.
        if (address.empty() || address[0] == '-') return MAPI_E_FAILURE;
        argv.push_back(address);
        key += std::string(1, '\0') + address;
    }
    switch (StartDesktopProgram(argv, key)) {
    case DesktopStart::Started: return SUCCESS_SUCCESS;
    case DesktopStart::Missing: return MAPI_E_NOT_SUPPORTED;
    default: return MAPI_E_FAILURE;
    }
}
