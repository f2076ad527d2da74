// The registry of images bound into the executable (see bound_resources.h).
#include "bound_resources.h"

#include <vector>

namespace {

struct Table {
    const BoundResource* resources;
    std::size_t count;
};

// A function-local static, so registering from other files' static initialisers is safe.
std::vector<Table>& Tables()
{
    static std::vector<Table> tables;
    return tables;
}

}  // namespace

bool BindResources(const BoundResource* resources, std::size_t count)
{
    Tables().push_back({resources, count});
    return true;
}

const BoundResource* FindBoundResource(int id)
{
    for (const Table& table : Tables())
        for (std::size_t i = 0; i < table.count; ++i)
            if (table.resources[i].id == id) return &table.resources[i];
    return nullptr;
}
