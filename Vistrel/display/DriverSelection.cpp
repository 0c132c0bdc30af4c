#include "Vistrel/display/DisplaySystem.h"

#include "Vistrel/display/Caching.h"

void CLumiraDisplaySystem::BeginEnumeration(int ddcMode)
{
    usedDriverNames_.clear();
    ClearDisplays();
    if (const auto cache = GetDisplayCache()) {
        cache->Clear();
        cache->SetValid(false);
    }
    ddcMode_ = ddcMode;
}

bool CLumiraDisplaySystem::EnumeratePrimaryAdapter(int ddcMode)
{
    BeginEnumeration(ddcMode);
    return false;
}

bool CLumiraDisplaySystem::EnumerateAdapters(int ddcMode)
{
    BeginEnumeration(ddcMode);
    return false;
}

bool CLumiraDisplaySystem::EnumerateAdaptersAlt(int ddcMode)
{
    BeginEnumeration(ddcMode);
    return false;
}

CDriver* CLumiraDisplaySystem::GetDriverByName(const std::string&) { return nullptr; }
