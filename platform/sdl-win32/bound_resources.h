// Images bound into the executable at build time (win32_bind_resources in CMakeLists.txt):
// the generated source registers its table here before main(); LoadBitmapA looks ids up.
#pragma once

#include <cstddef>

struct BoundResource {
    int id;
    const unsigned char* data;
    std::size_t size;
};

// Adds a table of resources; called from static initialisers, so it keeps the table by pointer.
bool BindResources(const BoundResource* resources, std::size_t count);

// The bytes bound under this id, or null.
const BoundResource* FindBoundResource(int id);
