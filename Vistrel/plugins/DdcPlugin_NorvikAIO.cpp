/*
 * Passes the plug-in's Id to the base class and answers its name.
 */
#include "Vistrel/plugins/DdcPlugin_NorvikAIO.h"

namespace Lumira {

DdcPlugin_NorvikAIO::DdcPlugin_NorvikAIO(IProduct* owner) : PlugInBase(owner, Id) {}

bool DdcPlugin_NorvikAIO::GetName(std::string& name) const
{
    name = "DdcPlugin_NorvikAIO";
    return true;
}

} // namespace Lumira
