/*
 * Stands in when no colour data was found: the gamut is constant and a load ends at once as not
 * valid.
 */
#include "Vistrel/display/colorspace/NoColorSpaceData.h"

CNOColorSpaceData::CNOColorSpaceData(const ColorSpaceDisplay& display)
    : CColorDataObject(display.displayNumber, display.pnpId, "")
{
}

bool CNOColorSpaceData::GetNativeGamut(NativeGamut& out)
{
    // x and y pairs in the order red, green, blue, white.
    out = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.313f, 0.329f};
    return true;
}

DWORD CNOColorSpaceData::DataLoadThread()
{
    valid_ = false;
    // Set although nothing was loaded, since WaitForLoad blocks until the event comes.
    SetLoadedEvent();
    return 1;
}
