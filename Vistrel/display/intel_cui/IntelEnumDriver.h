// CIntelEnumDriver: the shared part of the Intel common-user-interface driver
// family. It owns the interface pointer (kept in the Global Interface Table
// too, for the destroying thread), finds the monitors of the Intel adapters'
// outputs, makes one CIntelDisplay each, reads EDID and answers the card and
// driver queries. The DDC part and the colour part derive from it virtually.
#pragma once

#include "Platform/com/GlobalInterfaceTable.h"
#include "Platform/shm/FileMapping.h"
#include "Platform/vendor/cui/CuiExternal.h"
#include "Vistrel/display/DisplayTopology.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/intel_cui/CuiDisplayRecord.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CIntelEnumDriver : public CDriver {
public:
    static constexpr const char* kMccsCacheName = "Global\\Lumira_IntelAPI_MccsHandle_Cache";
    static constexpr std::size_t kMccsCacheEntries = 10; // [0] users, [n + 1] display n's handle
    static constexpr DWORD kCapabilityMask = 0x00E80423;

    explicit CIntelEnumDriver(std::string name = "INTEL API");
    ~CIntelEnumDriver() override;

    BOOL LoadLib() override;
    BOOL UnloadLib() override;
    BOOL EnumerateDisplays() override;
    BOOL GetCardInfo(DWORD index, CardInfo* card) override;
    BOOL GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length) override;
    BOOL GetDriverInfo(DriverInfoRecord* record) override;
    BOOL SetDisplayString(CDisplay* display, const std::string& text) override;
    DWORD GetDriverKind() override { return kKindIntelCui; }

    // The monitor ids in enumeration order: display number n is entry n - 1.
    const std::vector<DWORD>& MonitorIds() const { return monitorIds_; }
    // The enumeration part's 3D table (4913 entries of 4 bytes).
    std::vector<BYTE>& LutBuffer() { return lutBuffer_; }

protected:
    // The display's vendor record; false when it has none of this family.
    static bool RecordOf(CDisplay* display, CuiDisplayRecord* record);
    // EDID of display number `number` (1-based).
    BOOL ReadEdid(DWORD number, BYTE* buffer, DWORD* length);
    // The monitor id of display number `number`; false (logged by the caller) when out of range.
    bool MonitorIdOf(DWORD number, DWORD* monitorId) const;
    // The MCCS handle cache entry of display number `number`, or nullptr past the table.
    DWORD* MccsEntry(DWORD number);

    Platform::Cui::ICUIExternal8* cui_ = nullptr;
    Platform::IGlobalInterfaceTable* git_ = nullptr;
    DWORD gitCookie_ = 0;
    bool comInitialised_ = false;

    DWORD* mccsCache_ = nullptr;
    std::unique_ptr<Platform::FileMapping> mccsMapping_;
    Platform::MappedView mccsView_;
    std::array<DWORD, kMccsCacheEntries> mccsFallback_{};

    std::vector<DWORD> monitorIds_;
    std::map<DWORD, CuiDisplayRecord> records_; // by display id
    std::vector<std::string> outputNames_;
    struct VcpReply {
        DWORD maximum = 0;
        DWORD type = 0;
        DWORD current = 0;
    };
    std::map<DWORD, VcpReply> vcpReplyCache_; // display number << 16 | code
    DWORD displaysFound_ = 0;
    std::vector<ActiveMonitorRecord> activeMonitors_;
    std::map<std::string, DisplayTopology::Edid> edidByModel_;
    std::vector<BYTE> lutBuffer_;
};
