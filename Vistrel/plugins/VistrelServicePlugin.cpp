#include "Vistrel/plugins/VistrelServicePlugin.h"

namespace Lumira {

VistrelServicePlugin::VistrelServicePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool VistrelServicePlugin::GetName(std::string& name) const
{
    name = "VistrelServicePlugin";
    return true;
}

} // namespace Lumira
