// Test doubles of the display SDK: a display of any kind and a driver whose
// DDC/CI packets travel over the platform's DDC/CI bus, and a fixture with an
// initialised display system.
#pragma once

#include "Platform/display/DdcCiBus.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"

#include <cstring>
#include <string>
#include <vector>

namespace DisplayTesting {

inline constexpr const char* kSdkLogPath = "C:\\Logs\\sdk.log";

// The SDK's debug log goes to `path` (through "PRINTD") from a fresh start;
// the second undoes it.
void LogSdkToFile(const std::string& path = kSdkLogPath);
void StopLoggingSdkToFile();
// The lines of the log file at kSdkLogPath; whether one holds `text`.
std::vector<std::string> SdkLogLines();
bool SdkLogHas(const std::string& text);

// The Intel graphics driver's registry entry, with this version text.
void SetIntelDriverVersion(const std::string& version);

class FakeDisplay : public CDisplay {
public:
    // Its driver has confirmed DDC/CI, as the vendor enumerations do; a test
    // of an unconfirmed display clears it with SetDdcSupported(FALSE).
    FakeDisplay(DWORD kind, DWORD id) : kind_(kind), id_(id) { SetDdcSupported(TRUE); }
    DWORD GetApiType() const override { return kind_; }
    DWORD GetDisplayId() const override { return id_; }
    BOOL GetVendorRecord(void*, DWORD) const override { return FALSE; }
    BOOL SetVendorRecord(const void*, DWORD) override { return FALSE; }

private:
    DWORD kind_;
    DWORD id_;
};

// Sends each display's packets to the monitor named by its device name.
class BusDriver : public CDriver {
public:
    explicit BusDriver(DWORD kind = kKindNvidia, DWORD type = 10) : kind_(kind) { driverType_ = type; driverName_ = "BUS"; }
    BOOL LoadLib() override { return TRUE; }
    BOOL UnloadLib() override { return TRUE; }
    BOOL GetCardInfo(DWORD, CardInfo* card) override
    {
        if (card) {
            *card = CardInfo{};
            card->GpuCount = 1;
        }
        return TRUE;
    }
    BOOL GetEdidData(CDisplay*, BYTE*, DWORD*) override { return FALSE; }
    BOOL GetDriverInfo(DriverInfoRecord*) override { return FALSE; }
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    DWORD GetDriverKind() override { return kind_; }
    BOOL SendCommand(CDisplay* display, const BYTE* packet, DWORD length) override
    {
        const auto target = Platform::FindDdcTarget(display->DeviceName());
        if (!target) {
            return FALSE;
        }
        std::vector<BYTE> bytes(packet, packet + length);
        bytes.push_back(Platform::DdcChecksum(Platform::kDdcWriteAddress, bytes));
        ++sent;
        return Platform::DdcCiWrite(*target, Platform::kDdcWriteAddress, bytes);
    }
    BOOL GetData(CDisplay* display, BYTE* buffer, DWORD length) override
    {
        const auto target = Platform::FindDdcTarget(display->DeviceName());
        ++reads;
        return target && Platform::DdcCiRead(*target, Platform::kDdcReadAddress, std::span<BYTE>(buffer, length));
    }
    int sent = 0;
    int reads = 0;

private:
    DWORD kind_;
};

class DisplaySdkTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        Platform::ResetDdcCiBus();
        VistaDDC::Instance().Reset();
        ResetSdkDebugLog();
        system_ = CreateDisplaySystem();
        system_->Init("SDK");
        TestClock().SetAutoAdvance(true);
    }
    void TearDown() override
    {
        system_->Release();
        Platform::ResetDdcCiBus();
        VistaDDC::Instance().Reset();
        ResetSdkDebugLog();
    }

    std::uint8_t* Record(DWORD index) { return GetDisplayCache()->Record(index); }

    // Record `index` describes a display that speaks DDC/CI.
    void MarkSpeaking(DWORD index)
    {
        Record(index)[DisplayCache::kEnumerated] = 1;
        Record(index)[DisplayCache::kDdcFlag] = 1;
    }

    std::shared_ptr<FakeDisplay> ExternalDisplay(CDriver* driver, DWORD index = 0)
    {
        auto display = std::make_shared<FakeDisplay>(kKindNvidia, 0x10001);
        display->SetDriver(driver);
        display->SetDeviceName("\\\\.\\DISPLAY3");
        display->SetDisplayIndex(index);
        return display;
    }

    CLumiraDisplaySystem* system_ = nullptr;
};

} // namespace DisplayTesting
