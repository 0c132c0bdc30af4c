#include "Vistrel/plugins/pivot/Pivot_Zentu.h"

namespace Lumira {

Pivot_Zentu::Pivot_Zentu(IProduct* owner) : PivotPlugin(owner) {}

bool Pivot_Zentu::GetName(std::string& name) const
{
    name = "Pivot_Zentu";
    return true;
}

} // namespace Lumira
