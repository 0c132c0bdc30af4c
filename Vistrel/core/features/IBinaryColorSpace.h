// What the support link asks of the colour-space data plug-in
// (PluginIds::BinaryColorSpace): the panel id its data were made for. No
// builder of this product line makes the plug-in.
#pragma once

#include <string>

namespace Lumira {

class IBinaryColorSpace {
public:
    virtual ~IBinaryColorSpace() = default;
    virtual void GetPanelId(std::string& id) = 0;
};

} // namespace Lumira
