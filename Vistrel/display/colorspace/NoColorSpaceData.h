// CNOColorSpaceData: the source of a display without colour-space data; it
// answers the sRGB primaries and loads nothing.
#pragma once

#include "Vistrel/display/colorspace/ColorDataObject.h"

class CNOColorSpaceData : public CColorDataObject {
public:
    explicit CNOColorSpaceData(const ColorSpaceDisplay& display);

    bool GetNativeGamut(NativeGamut& out) override;
    bool IsBound() override { return true; }
    DWORD DataLoadThread() override;
};
