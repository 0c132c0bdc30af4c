#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"

#include "Vistrel/appsync/AppSyncDropHandler.h"

namespace Lumira {

AppSyncPlugin_NorvikAIO::AppSyncPlugin_NorvikAIO(IProduct* owner) : PlugInBase(owner, Id)
{
    // The presets page's drops reach the product's plug-in, whichever page took them.
    SetAppSyncDropHandler(&AddDroppedApplications);
}

bool AppSyncPlugin_NorvikAIO::GetName(std::string& name) const
{
    name = "AppSyncPlugin_NorvikAIO";
    return true;
}

bool AppSyncPlugin_NorvikAIO::GetPresets(std::int32_t, std::vector<std::u16string>& presets)
{
    presets.clear();
    return false;
}

bool AppSyncPlugin_NorvikAIO::GetPresetNames(std::int32_t, std::vector<std::u16string>& names)
{
    names.clear();
    return false;
}

bool AppSyncPlugin_NorvikAIO::GetEntries(std::vector<AppSync::Entry>& entries)
{
    entries.clear();
    return false;
}

bool AppSyncPlugin_NorvikAIO::CopySettings(AppSync::_SETTING*, std::int32_t& count)
{
    count = 0;
    return false;
}

bool AppSyncPlugin_NorvikAIO::GetSettings(AppSync::_SETTING*, std::int32_t& count)
{
    count = 0;
    return false;
}

} // namespace Lumira
