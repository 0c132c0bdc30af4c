// CAMDDisplay: a display that the AMD display library maps. It keeps the
// record its driver found it with and a share of a parsed-EDID object, empty
// until a reader fills it.
#pragma once

#include "Vistrel/display/Display.h"

#include <memory>

namespace LumiraSDK {
struct sEDID_V1;
} // namespace LumiraSDK

// The vendor record of an AMD display.
struct AmdDisplayRecord {
    int adapterIndex = 0;
    int displayIndex = 0;      // the library's logical display index
    int displayType = 0;
    int readSpeed = 0;         // kHz, hardware I2C reads
    int writeSpeed = 0;
    BYTE edid[128] = {};
    DWORD displayId = 0;       // adapter ordinal in the low half, display index + 1 in the high half
    DWORD reserved = 0;
};

class CAMDDisplay : public CDisplay {
public:
    CAMDDisplay() = default;

    DWORD GetApiType() const override { return kKindAmd; }
    DWORD GetDisplayId() const override { return record_.displayId; }
    BOOL GetVendorRecord(void* buffer, DWORD size) const override;
    BOOL SetVendorRecord(const void* record, DWORD size) override;
    const AmdDisplayRecord& Record() const { return record_; }
    const std::shared_ptr<LumiraSDK::sEDID_V1>& Edid() const { return edid_; }

private:
    AmdDisplayRecord record_;
    std::shared_ptr<LumiraSDK::sEDID_V1> edid_;
};
