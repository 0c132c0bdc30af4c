/*
 * Extends the start of the displays manager with system detection.
 */
#include "Vistrel/plugins/DisplaysManager_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"

namespace Lumira {

bool DisplaysManager_NorvikAIO::GetName(std::string& name) const
{
    name = "DisplaysManager_NorvikAIO";
    return true;
}

std::int32_t DisplaysManager_NorvikAIO::SetReady()
{
    // The base result is kept across the detection and returned unchanged.
    const std::int32_t previous = DisplaysManager::SetReady();
    TestSystemInfo::Initialize();
    return previous;
}

} // namespace Lumira
