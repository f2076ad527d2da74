// How the ballot's files are opened: their bytes as they are (no text-mode line ends on
// Windows), never inherited by the programs the desktop starts for the voter, and on POSIX
// without blocking, so that opening a FIFO returns at once and is then refused for what it is.
#pragma once

#include <fcntl.h>

#ifdef _WIN32
constexpr int privateFileFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int privateFileFlags = O_NONBLOCK | O_CLOEXEC;
#endif
