// One application's preset in a profile's action file: 1204 bytes, the same in
// memory and on disk (little-endian).
#pragma once

#include "Vistrel/core/features/IAppSync.h"

#include <cstddef>
#include <cstdint>

namespace Lumira {

struct AppActionRecord {
    std::uint32_t recordSize = sizeof(AppActionRecord);
    char16_t value[AppSync::_SETTING::TextUnits] = {}; // the preset
    char16_t app[AppSync::_SETTING::TextUnits] = {};   // an identity's key or a bare file name
};

static_assert(sizeof(AppActionRecord) == 1204);
static_assert(offsetof(AppActionRecord, value) == 4 && offsetof(AppActionRecord, app) == 604);

} // namespace Lumira
