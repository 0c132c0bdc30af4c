/*
 * Hands the plug-in's Id to its base class and reports its fixed name.
 */
#include "Vistrel/plugins/ContextMenu_NorvikAIO.h"

namespace Lumira {

ContextMenu_NorvikAIO::ContextMenu_NorvikAIO(IProduct* owner) : PlugInBase(owner, Id) {}

bool ContextMenu_NorvikAIO::GetName(std::string& name) const
{
    name = "ContextMenu_NorvikAIO";
    return true;
}

} // namespace Lumira
