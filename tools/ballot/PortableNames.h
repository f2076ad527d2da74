// Names that must survive the trip to every voter's computer: a ballot holds names as bytes,
// and Windows reads them in its own 8-bit code page and forbids some characters and names.
#pragma once

#include "Messages.h"

#include <string>

// Reports (as errors, or warnings for 8-bit bytes when `allow8bit`) what in `name` a voter's
// system could not hold or would read otherwise. `path` names the file in messages.
void CheckPortableName(
    const std::string& path, const std::string& name, bool allow8bit, Messages& messages);
