/*
 * Passes the plug-in's id to the base and gives its name; the brightness answers are inline in the
 * header.
 */
#include "Vistrel/plugins/WmiBrightnessPlugin.h"

namespace Lumira {

WmiBrightnessPlugin::WmiBrightnessPlugin(IProduct* owner) : PlugInBase(owner, Id) {}

bool WmiBrightnessPlugin::GetName(std::string& name) const
{
    name = "WmiBrightnessPlugin";
    return true;
}

} // namespace Lumira
