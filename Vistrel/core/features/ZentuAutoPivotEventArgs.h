// The angle the display service reports for automatic rotation, raised as
// IZentuService::AutoPivotEvent under PluginIds::DisplayService.
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/features/IZentuService.h"

#include <cstdint>
#include <string>

namespace Lumira {

class ZentuAutoPivotEventArgs : public DataEventArgs {
public:
    explicit ZentuAutoPivotEventArgs(std::int32_t value)
        : DataEventArgs(std::string(IZentuService::AutoPivotEvent)), value(value)
    {
    }

    std::int32_t value;
};

} // namespace Lumira
