// CNVEnumDriver: the shared base of the NVIDIA drivers. It opens NVAPI, finds
// each GPU's connected outputs and makes one CNVDisplay per output, hands out
// the EDID and the card record, and keeps the tables the DDC/CI and colour
// drivers built on it share.
#pragma once

#include "Platform/vendor/nvapi/NvApi.h"
#include "Vistrel/display/DisplayTopology.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/nvidia/NVDisplay.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CNVEnumDriver : public CDriver {
public:
    // Packets and replies travel through buffers of this size.
    static constexpr DWORD kI2cBufferSize = 1024;

    CNVEnumDriver();
    ~CNVEnumDriver() override;

    BOOL LoadLib() override;
    BOOL UnloadLib() override;
    BOOL EnumerateDisplays() override;
    BOOL GetCardInfo(DWORD index, CardInfo* card) override;
    BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) override;
    BOOL GetDriverInfo(DriverInfoRecord* record) override;
    BOOL SetDisplayString(CDisplay* display, const std::string& text) override;
    DWORD GetDriverKind() override { return kKindNvidia; }

    // The send without checksum's I2C block, shared by every NVIDIA driver of
    // the process; callers hold the returned lock while they use it.
    static std::pair<NV_I2C_INFO*, std::unique_lock<std::mutex>> SharedI2cBlock();

protected:
    struct MonitorSnapshot {
        DisplayTopology topology;
        std::vector<std::pair<int, Platform::DISPLAY_DEVICEA>> monitorsByAdapter;
        std::map<std::string, DisplayTopology::Edid> known;
        std::map<std::string, DisplayTopology::Edid> found;
    };

    // The display as an NVIDIA display, or null for any other.
    static CNVDisplay* NvDisplayOf(CDisplay* display);
    // The capability mask of the leaf class.
    virtual DWORD CapabilityMask() const { return 0; }
    // Writes a line to the standard output at once.
    static void PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
    std::string StatusText(NvAPI_Status status) const;

    std::map<NvU32, NvDisplayRecord> displayRecords_;
    std::array<NvPhysicalGpuHandle, NVAPI_MAX_PHYSICAL_GPUS> gpuHandles_{};
    NvU32 gpuCount_ = 0;
    std::map<NvU32, NvU32> displayMasks_;
    bool useDisplayMasks_ = false;
    bool nvapiOpen_ = false;
    DWORD displayCount_ = 0;
    std::unique_ptr<MonitorSnapshot> monitorSnapshot_;

private:
    bool SnapshotHolds() const;
};
