/*
 * Passes the plug-in's id to the base and gives its name; the volume answers are inline in the
 * header.
 */
#include "Vistrel/plugins/VolumePlugin.h"

namespace Lumira {

VolumePlugin::VolumePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool VolumePlugin::GetName(std::string& name) const
{
    name = "VolumePlugin";
    return true;
}

} // namespace Lumira
