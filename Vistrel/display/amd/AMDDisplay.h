// CAMDDisplay: a display that the AMD display library maps. It keeps the
// record its driver found it with and a parsed-EDID object of its own.
#pragma once

#include "Vistrel/display/Display.h"

#include <array>
#include <memory>

namespace LumiraSDK {
// A display's parsed EDID, version 1; empty until a reader fills it.
struct sEDID_V1 {
    std::array<BYTE, 128> bytes{};
    bool filled = false;
};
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
    CAMDDisplay() : edid_(std::make_shared<LumiraSDK::sEDID_V1>()) {}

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
