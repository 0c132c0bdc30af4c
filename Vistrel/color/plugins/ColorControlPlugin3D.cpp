#include "Vistrel/color/plugins/ColorControlPlugin3D.h"

namespace Lumira {

ColorControlPlugin3D::ColorControlPlugin3D(IProduct* owner) : PlugInBase(owner, Id) {}

bool ColorControlPlugin3D::GetName(std::string& name) const
{
    name = "ColorControlPlugin3D";
    return true;
}

} // namespace Lumira
