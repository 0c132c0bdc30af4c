// CIntelDisplay: a display found by the Intel common-user-interface family.
// It keeps the display's 712-byte record, whose EDID copy answers the
// identity questions, and turns the display operations into calls of its
// driver's colour and view part.
#pragma once

#include "Vistrel/display/Display.h"
#include "Vistrel/display/intel_cui/CuiDisplayRecord.h"

class CIntelNODDCDriver;

class CIntelDisplay : public CDisplay {
public:
    static constexpr DWORD k3DLutSize = 4913;
    static constexpr DWORD k1DLutSize = 256;

    DWORD GetApiType() const override { return kKindIntelCui; }
    DWORD GetDisplayId() const override { return record_.DisplayId(); }
    // The caller's room must exceed 711 bytes.
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;

    const CuiDisplayRecord& Record() const { return record_; }

private:
    CuiDisplayRecord record_;
};
