#include "Vistrel/appsync/AppSyncPlugin_NorvikAIO.h"

namespace Lumira {

AppSyncPlugin_NorvikAIO::AppSyncPlugin_NorvikAIO(IProduct* owner) : PlugInBase(owner, Id) {}

bool AppSyncPlugin_NorvikAIO::GetName(std::string& name) const
{
    name = "AppSyncPlugin_NorvikAIO";
    return true;
}

} // namespace Lumira
