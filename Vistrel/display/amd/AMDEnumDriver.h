// CAMDEnumDriver: the shared base of the AMD drivers. It loads the AMD display
// library, lists each library adapter's mapped displays and makes one
// CAMDDisplay per monitor (a monitor seen on two adapters once), hands out the
// EDID with its extension blocks and keeps the card records and the desktop
// configurations the view driver saves.
#pragma once

#include "Vistrel/display/DisplayTopology.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/amd/AMDDisplay.h"
#include "Vistrel/display/amd/AdlFunctionTable.h"

#include <map>
#include <string>
#include <vector>

class CAMDEnumDriver : public CDriver {
public:
    // Packets, messages and hardware I2C data travel through buffers of this size.
    static constexpr DWORD kMessageBufferSize = 4200;

    CAMDEnumDriver();

    BOOL LoadLib() override;
    BOOL UnloadLib() override;
    BOOL EnumerateDisplays() override;
    BOOL GetCardInfo(DWORD index, CardInfo* card) override;
    // Block 0 and up to three extension blocks, while the buffer has room;
    // *length becomes the bytes read, up to the first block that failed.
    BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) override;
    BOOL GetDriverInfo(DriverInfoRecord* record) override;
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    DWORD GetDriverKind() override { return kKindAmd; }

protected:
    struct DisplayConfig {
        std::vector<ADLDisplayMap> maps;
        std::vector<ADLDisplayTarget> targets;
    };

    static CAMDDisplay* AmdDisplayOf(CDisplay* display);
    // The leaf's capability mask, from the one the caller's record holds.
    virtual DWORD CapabilityMask(DWORD given) const;
    static void PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

    std::map<DWORD, AmdDisplayRecord> displayRecords_;
    int adapterCount_ = 0;
    std::vector<CardInfo> adapterEntries_;
    DisplayConfig cloneConfig_;
    DisplayConfig extendedConfig_;
    std::vector<ActiveMonitorRecord> activeMonitors_;
    std::map<std::string, DisplayTopology::Edid> edidByModel_;
};
