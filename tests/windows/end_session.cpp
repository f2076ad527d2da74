// Ends the Windows session for the program's window as Windows does at logout: asks with
// WM_QUERYENDSESSION, tells it with WM_ENDSESSION, then (with "terminate") ends the process
// without destroying the window. Exits 0 once done, 1 when there is no such window.
#include <windows.h>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    HWND window = FindWindowA("MainWndClass", "Vexomir");
    if (!window) {
        std::fprintf(stderr, "end_session: no Vexomir window\n");
        return 1;
    }
    SendMessageA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    if (argc > 1 && std::strcmp(argv[1], "terminate") == 0) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
        if (!process || !TerminateProcess(process, 3)) {
            std::fprintf(stderr, "end_session: the program could not be ended\n");
            return 1;
        }
        CloseHandle(process);
    }
    return 0;
}
