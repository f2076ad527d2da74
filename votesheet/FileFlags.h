// How the ballot's files are opened: their bytes as they are (no text-mode line ends on
// Windows), and never inherited by the programs the desktop starts for the voter.
#pragma once

#include <fcntl.h>

#ifdef _WIN32
constexpr int privateFileFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int privateFileFlags = O_CLOEXEC;
#endif
