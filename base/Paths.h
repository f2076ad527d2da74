// Joining a folder and a name into a path, with one '/' between them.
#pragma once

#include <string>

// The name as it stands when the folder is empty; a name starting with '/' is still put
// inside the folder, so no name can lead out of it that way.
inline std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
