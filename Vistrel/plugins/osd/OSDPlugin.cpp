#include "Vistrel/plugins/osd/OSDPlugin.h"

namespace Lumira {

OSDPlugin::OSDPlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool OSDPlugin::GetName(std::string& name) const
{
    name = "OSDPlugin";
    return true;
}

} // namespace Lumira
