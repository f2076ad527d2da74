// The voter's programs that `make --copy-program` copies: found beside this tool, in its build
// tree or on PATH.
#pragma once

#include <string>
#include <vector>

// The voter's Linux program: next to this tool; in its build tree, the portable program when it
// has been built, else the tree's own (then `needsLibraries` is set: it runs only where
// libopenmpt and SDL2 are installed); else on PATH. Empty when there is none.
std::string FindProgram(bool& needsLibraries);
// The Windows program next to this tool, else the one this build makes; empty when not built.
std::string FindWindowsProgram();
// Whether the file is a Windows executable (it starts with "MZ").
bool IsWindowsProgram(const std::string& path);

// The shared libraries a Linux program needs (its ELF DT_NEEDED entries) that are not the C
// library's own (glibc: libc, libm, libpthread, libdl, librt, the loader...): what a voter
// would have to install. Empty for a program that needs none, or a file that is no ELF program.
std::vector<std::string> LibrariesToInstall(const std::string& path);
