// Joining a folder and a name into a path, with one '/' between them, and splitting a path at
// its last '/'.
#pragma once

#include <string>

// The name as it stands when the folder is empty; a name starting with '/' is still put
// inside the folder, so no name can lead out of it that way.
inline std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder a path names its file in: "" for a bare name, "/" for a name in the root.
inline std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// The last part of a path, after its last '/' (all of a bare name).
inline std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
