#include "Vistrel/color/plugins/GDIPlugin_Zentu.h"

namespace Lumira {

GDIPlugin_Zentu::GDIPlugin_Zentu(IProduct* owner) : PlugInBase(owner, Id) {}

bool GDIPlugin_Zentu::GetName(std::string& name) const
{
    name = "GDIPlugin_Zentu";
    return true;
}

} // namespace Lumira
