// Folder listings for the organiser's tools: names in byte order, hidden names left out.
#pragma once

#include "Paths.h"

#include <string>
#include <vector>

enum class PathKind { Missing, File, Folder, Other };

// Follows symbolic links, as opening the file would.
PathKind KindOf(const std::string& path);

// Every name in `folder` that does not start with '.', in byte order.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& error);
