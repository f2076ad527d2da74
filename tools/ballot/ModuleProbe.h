// What the organiser's tools learn about a module file through libopenmpt: whether it is a
// module at all, whether it loads, and its type, title and length.
#pragma once

#include <string>

struct ModuleInfo {
    enum Status { Loads, Unreadable, NotModule, DoesNotLoad };
    Status status = Unreadable;
    std::string problem;  // why it is not Loads, in plain words
    std::string type;     // short format name as libopenmpt gives it ("mod", "xm", ...)
    std::string title;
    double seconds = 0;
};

// Probes the file's header first, so that a file is taken for a module by its content
// and never by its extension, then loads it completely.
ModuleInfo ProbeModule(const std::string& path);

// "m:ss", rounded to the nearest second.
std::string FormatLength(double seconds);
