#include "Vistrel/color/plugins/GraphicCardApiPlugin_Vistrel.h"

namespace Lumira {

GraphicCardApiPlugin_Vistrel::GraphicCardApiPlugin_Vistrel(IProduct* owner) : PlugInBase(owner, Id) {}

bool GraphicCardApiPlugin_Vistrel::GetName(std::string& name) const
{
    name = "GraphicCardApiPlugin_Vistrel";
    return true;
}

} // namespace Lumira
