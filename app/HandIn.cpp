// Handing the ballot in. The mail button and M save it, then give it to the voter's mail
// program attached (Simple MAPI, which on Linux the layer answers with xdg-email); when no mail
// program takes it, a mailto: link whose text carries the ballot, else one that says to attach
// it. C and Ctrl+C put the ballot's text on the clipboard, for a web mail page.
#include "Competition.h"
#include "MailLink.h"
#include "MainWindow.h"
#include "PlayOrder.h"
#include "Text.h"
#include "VoteFile.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Simple MAPI attaches the file itself. xdg-email hands some desktops a mailto: link, which a
// web mail page opens without the file: there the voter is told what to do then.
#ifdef _WIN32
constexpr bool attachmentSure = true;
#else
constexpr bool attachmentSure = false;
#endif

const std::string address = VEXOMIR_ORGANISER_EMAIL;

std::vector<WCHAR> Wide(UINT codePage, std::string_view text)
{
    const int size = static_cast<int>(text.size());
    const int wideSize = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (wideSize <= 0) return {};
    std::vector<WCHAR> wide(static_cast<std::size_t>(wideSize));
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), wideSize);
    return wide;
}

std::string Narrow(UINT codePage, const std::vector<WCHAR>& wide)
{
    const int wideSize = static_cast<int>(wide.size());
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
    const int size = WideCharToMultiByte(
        codePage, flags, wide.data(), wideSize, nullptr, 0, fallback, nullptr);
    if (size <= 0) return "";
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(
        codePage, flags, wide.data(), wideSize, text.data(), size, fallback, nullptr);
    return text;
}

// The ballot's text as the program writes it, in UTF-16: its bytes are read in the ANSI code
// page, as everything else the program draws.
std::vector<WCHAR> BallotText(const PlayList& list)
{
    return Wide(CP_ACP, list.voteSheet->GetText());
}

// A default mail client is registered (the voter's own, else the machine's) that attaches
// files. Wine registers its own, winemapi.dll, which hands the desktop a mailto: link without
// the file and still says it sent it: that one is passed over, for the link carrying the ballot.
bool MailClientRegistered()
{
    static const char clients[] = "Software\\Clients\\Mail";
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        char client[256];
        DWORD size = sizeof client;
        if (RegGetValueA(root, clients, nullptr, RRF_RT_REG_SZ, nullptr, client, &size)
                != ERROR_SUCCESS
            || !client[0])
            continue;
        char dll[1024];
        size = sizeof dll;
        const std::string key = std::string(clients) + "\\" + client;
        if (RegGetValueA(root, key.c_str(), "DLLPath", RRF_RT_REG_SZ, nullptr, dll, &size)
            == ERROR_SUCCESS) {
            const std::string_view path = dll;
            const std::size_t slash = path.find_last_of("\\/");
            if (Lower(path.substr(slash == std::string_view::npos ? 0 : slash + 1))
                == "winemapi.dll")
                return false;
        }
        return true;
    }
    return false;
}

// The mail, with the ballot at `path` attached, shown to the voter to send; its text names the
// voter's play order, when it is their own, for the tally's order effect. MAPI32.DLL is loaded
// at the first call, not at start-up.
ULONG SendWithMapi(HWND window, const std::string& path, const std::string& playOrderLine)
{
    std::string subject = Narrow(CP_ACP, Wide(CP_UTF8, MailSubject(VEXOMIR_COMPETITION_NAME)));
    std::string text = "My ballot, vote.txt, is attached.";
    if (!playOrderLine.empty()) text += "\r\n" + playOrderLine;
    std::string name = address, smtpAddress = "SMTP:" + address;
    std::string filePath = path, fileName = voteFileName;
    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = name.data();
    recipient.lpszAddress = smtpAddress.data();
    MapiFileDesc file = {};
    file.nPosition = static_cast<ULONG>(-1);  // not placed in the text
    file.lpszPathName = filePath.data();
    file.lpszFileName = fileName.data();
    MapiMessage message = {};
    message.lpszSubject = subject.data();
    message.lpszNoteText = text.data();
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    message.nFileCount = 1;
    message.lpFiles = &file;
    return MAPISendMail(
        0, reinterpret_cast<ULONG_PTR>(window), &message, MAPI_DIALOG | MAPI_LOGON_UI, 0);
}

std::string FullPath(const char* name)
{
    std::string path(1024, '\0');
    DWORD length = GetFullPathNameA(name, static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length >= path.size()) {
        path.resize(length);
        length = GetFullPathNameA(name, static_cast<DWORD>(path.size()), path.data(), nullptr);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

// The ballot's full path for the link's body, in UTF-8 (the file system's own on Linux, from
// its wide form on Windows); empty when there is no ballot to send.
std::string VoteFilePathForMail()
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(voteFileName, error)) return "";
    std::u8string path = std::filesystem::absolute(voteFileName, error).u8string();
    return error ? "" : std::string(path.begin(), path.end());
}

}  // namespace

// ShellExecuteA's result is above 32 when the desktop took the request.
static bool HandedOver(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

// Asks the desktop to open `target` with its associated program. The target itself is what is
// opened: asking for a "start" program would make Windows search for one, the working folder
// first, where anybody could have put one. The desktop's handlers may be COM objects, so the
// thread's COM is set up once before the first hand-over (not at start-up: it costs the start
// a library load the voter may never need).
bool OpenOnDesktop(HWND window, const std::string& target)
{
    static const bool comReady
        = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    (void)comReady;  // without COM the hand-over is still tried; its result tells
    return HandedOver(ShellExecuteA(window, "open", target.c_str(), nullptr, ".", SW_SHOWNORMAL));
}

void MailOrganiser(App& app)
{
    PlayList& list = app.playList;
    // Without a ballot to vote on (none, or another copy's) there is nothing to hand in: the
    // mail says to attach the file, when there is one.
    if (list.trackCount == 0) {
        if (OpenOnDesktop(
                app.mainWindow, MailLink(address, VEXOMIR_COMPETITION_NAME, VoteFilePathForMail())))
            ClearDesktopNotice(list);
        else
            SetDesktopNotice(list, "The desktop could not open a mail to", address);
        return;
    }
    // The file is handed in only when it holds the votes just given. When it cannot be saved,
    // the notice says why and stays; the link's text still carries the votes.
    const bool saved = SaveVotes(list);
    const auto tell = [&](std::string notice, std::string target) {
        if (saved) ShowDesktopNotice(list, std::move(notice), std::move(target));
    };
    const std::string path = saved ? FullPath(voteFileName) : "";
    const std::string playOrderLine = PlayOrderMailLine(list);
    if (!path.empty() && MailClientRegistered()) {
        const ULONG sent = SendWithMapi(app.mainWindow, path, playOrderLine);
        if (sent == SUCCESS_SUCCESS) {
            if (attachmentSure)
                tell("Mail opened with vote.txt attached", address);
            else
                tell("Mail opened: is vote.txt attached?", "If not, press C and paste the ballot");
            return;
        }
        if (sent == MAPI_USER_ABORT) {
            tell("The mail was not sent", "The mail button opens it again");
            return;
        }
    }
    // No mail program took the file: the link's text carries the ballot when it fits.
    const std::string ballotLink = BallotMailLink(
        address, VEXOMIR_COMPETITION_NAME, Narrow(CP_UTF8, BallotText(list)), playOrderLine);
    const std::string pathUtf8 = VoteFilePathForMail();
    const bool opened = OpenOnDesktop(app.mainWindow,
        !ballotLink.empty() ? ballotLink : MailLink(address, VEXOMIR_COMPETITION_NAME, pathUtf8));
    if (!opened)
        SetDesktopNotice(list, "The desktop could not open a mail to", address);
    else if (!ballotLink.empty())
        tell("Mail opened with the ballot in its text", address);
    else
        tell("Mail opened: attach vote.txt", pathUtf8);
}

void CopyBallot(App& app)
{
    PlayList& list = app.playList;
    if (list.trackCount == 0) return;
    std::vector<WCHAR> text = BallotText(list);
    text.push_back(0);
    bool copied = false;
    if (OpenClipboard(app.mainWindow)) {
        const SIZE_T bytes = text.size() * sizeof(WCHAR);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (void* locked = memory ? GlobalLock(memory) : nullptr) {
            std::memcpy(locked, text.data(), bytes);
            GlobalUnlock(memory);
            EmptyClipboard();
            copied = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (memory && !copied) GlobalFree(memory);  // the clipboard owns it only when it took it
        CloseClipboard();
    }
    if (copied)
        ShowDesktopNotice(list, "Ballot copied: paste it into your mail", address);
    else
        SetDesktopNotice(list, "The ballot could not be copied", "");
}
