#include "Vistrel/partition/DPPlugin_Vistrel.h"

namespace Lumira {

DPPlugin_Vistrel::DPPlugin_Vistrel(IProduct* owner) : PlugInBase(owner, Id) {}

bool DPPlugin_Vistrel::GetName(std::string& name) const
{
    name = "DPPlugin_Vistrel";
    return true;
}

} // namespace Lumira
