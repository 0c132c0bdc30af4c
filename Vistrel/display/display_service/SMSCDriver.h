// CSMSCDriver: the maker's own monitors whose DDC/CI Lumira's display service
// drives. Over the service's Dravik pipes it tunnels DDC/CI packets to a
// display the service numbers from 1 and reads the replies back; it finds the
// service's displays among Windows' present monitors by model and by the
// serial the service reads from each. Every pipe call is sent only to the
// process that the service control manager names for "LumiraService".
#pragma once

#include "Platform/devices/SetupApi.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/display_service/ServiceDisplayRecord.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CSMSCDriver : public CDriver {
public:
    static constexpr const char* kName = "DOVA DRAVIK API";

    // Connects to the service at once (LoadLib).
    CSMSCDriver();
    ~CSMSCDriver() override;

    BOOL LoadLib() override;
    BOOL UnloadLib() override;
    BOOL EnumerateDisplays() override;
    BOOL GetCardInfo(DWORD index, CardInfo* card) override;
    BOOL GetEdidData(CDisplay*, BYTE*, DWORD*) override { return FALSE; }
    BOOL GetDriverInfo(DriverInfoRecord* record) override;
    [[nodiscard]] BOOL SendCommand(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length) override;
    [[nodiscard]] BOOL SendCommandRaw(CDisplay* display, const BYTE* packet, DWORD length) override;
    // The buffer receives the reply (zero past its end); false, the buffer
    // unchanged, when nothing was read.
    [[nodiscard]] BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override;
    [[nodiscard]] BOOL GetDataRaw(CDisplay* display, BYTE* buffer, DWORD length) override;
    [[nodiscard]] BOOL CheckDdcSupport(CDisplay* display) override;
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    BOOL MatchServiceDisplay(CDisplay* display) override;
    DWORD GetDriverKind() override { return kKindService; }

    BOOL WriteMessageToService(std::string_view text);
    BOOL WriteToService(DWORD number, const BYTE* payload, DWORD length, BYTE* reply, DWORD* replyLength);
    BOOL ReadFromService(DWORD number, BYTE* buffer, DWORD* length);
    // The control before a pipe call; `servicePid` receives the process the
    // manager names for the service (nullopt when it names none).
    BOOL SignalService(DWORD code, std::optional<std::uint32_t>* servicePid = nullptr);
    BOOL Lock();
    BOOL Unlock();
    // The service display whose serial text agrees with `serial`; 0 for none.
    DWORD FindServiceDisplay(DWORD count, const char* serial);
    BOOL ReadMonitorEdid(HDEVINFO set, SP_DEVINFO_DATA* device, BYTE* buffer, DWORD length);

    DWORD ServiceDisplayCount() const { return serviceDisplayCount_; }
    std::vector<ServiceDisplayRecord> ServiceDisplays();

private:
    enum class Pipe { Message, Write, Read };
    // One pipe call, up to ten attempts 10 ms apart, each sent only to the
    // service's own process; the attempts that failed before the answer in `retries`.
    bool CallService(Pipe pipe, std::optional<std::uint32_t> servicePid, std::span<const std::uint8_t> request,
                     std::span<std::uint8_t> reply, std::size_t& received, int& retries);
    bool ReadReply(DWORD number, BYTE* buffer, DWORD* length);

    std::map<DWORD, ServiceDisplayRecord> displays_;
    std::atomic<DWORD> serviceDisplayCount_{0};
};

// The process's one display-service driver, made (and so connected) on the
// first call; the test fixture's process reset destroys it.
CSMSCDriver* ServiceDriverInstance();
