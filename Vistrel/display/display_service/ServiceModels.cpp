/*
 * Decides whether a monitor id is one of the listed models; whole ids are compared, so "nrv2701"
 * matches but "NRV27" does not.
 */
#include "Vistrel/display/display_service/ServiceModels.h"

#include "Platform/core/Text.h"

#include <algorithm>

namespace Lumira::Dravik {

bool IsServiceModel(std::string_view monitorId)
{
    return std::any_of(ServiceModels.begin(), ServiceModels.end(),
                       [monitorId](std::string_view model) { return Platform::EqualsIgnoreCase(model, monitorId); });
}

} // namespace Lumira::Dravik
