// CIntelDriver ("INTEL API"): the DDC part and the colour and view part over
// one shared enumeration part. The DDC part is destroyed first, so the shared
// MCCS handles are closed while the colour part still stands.
#pragma once

#include "Vistrel/display/intel_cui/IntelDDCDriver.h"
#include "Vistrel/display/intel_cui/IntelNODDCDriver.h"

class CIntelDriver : public CIntelNODDCDriver, public CIntelDDCDriver {
public:
    CIntelDriver() : CIntelEnumDriver("INTEL API") {}
};
