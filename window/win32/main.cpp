// The layer's entry: main() hands over to the program's WinMain, as the Windows loader does.
#include "Layer.h"

struct HINSTANCE__ {};

namespace {
HINSTANCE__ programInstance;
char emptyCommandLine[] = "";
}  // namespace

int main() {
    // Before any thread exists, so that every thread inherits the blocked session signals.
    BlockSessionSignals();
    // The program takes no arguments: its command line is always empty.
    const int status = WinMain(&programInstance, nullptr, emptyCommandLine, SW_SHOWDEFAULT);
    if (!TheLayer().displayLost) SDL_Quit();  // without a display, closing it would fail again
    return status;
}
