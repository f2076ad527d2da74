// The layer's entry: main() hands over to the program's WinMain, as the Windows loader does.
#include "layer.h"

struct HINSTANCE__ { };

namespace {
HINSTANCE__ programInstance;
char emptyCommandLine[] = "";
}  // namespace

int main()
{
    // Before any thread exists, so that every thread inherits the blocked session signals.
    BlockSessionSignals();
    // The program takes no arguments: its command line is always empty.
    int status = WinMain(&programInstance, nullptr, emptyCommandLine, SW_SHOWDEFAULT);
    // A window that never appeared ends the run as a failure, whatever the program returned.
    if (TheLayer().showFailed) status = 1;
    // Windows the program left are closed without messages, as when a thread ends.
    TheLayer().windows.clear();
    // Only the part of SDL this layer started: the music layer ends its own, and may still be
    // closing its sound output on a thread of its own.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return status;
}
