#include "Vistrel/plugins/osd/OSDCalPlugin.h"

namespace Lumira {

OSDCalPlugin::OSDCalPlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool OSDCalPlugin::GetName(std::string& name) const
{
    name = "OSDCalPlugin";
    return true;
}

} // namespace Lumira
