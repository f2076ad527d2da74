// Title text for the program: UTF-8 from the decoder to the Windows-1252 bytes it draws.
#pragma once

#include <string>
#include <string_view>

namespace bassmod {

// Characters the code page lacks, and bytes that are not UTF-8, become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace bassmod
