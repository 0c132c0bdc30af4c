/*
 * Connects to the Intel COM interface, finds the monitors on Intel outputs and serves card, EDID
 * and driver queries from what it found. LoadLib obtains the interface and ends by calling
 * EnumerateDisplays, which fills the lists the later queries depend on. Display numbers start at 1
 * and index monitorIds_, so an EDID request runs from the display's record to its number, then to
 * the monitor id and the driver call. EnumerateDisplays calls GetEdidData with the object lock
 * already held, so that lock must allow re-entry by the same thread. ReadEdid takes no lock
 * itself.
 */
#include "Vistrel/display/intel_cui/IntelEnumDriver.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ComClasses.h"
#include "Platform/com/ComRuntime.h"
#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"
#include "Vistrel/display/intel_cui/CuiCall.h"
#include "Vistrel/display/intel_cui/IntelDisplay.h"

#include <cstdio>
#include <cstring>

namespace Cui = Platform::Cui;

namespace {

constexpr DWORD kApiNumber = 6;
constexpr DWORD kEdidBufferSize = 256;
constexpr DWORD kEdidBlock = 128;

// The vendor digits of a PCI device id ("PCI\VEN_8086&..."): 0x8086, 0x8088 or 0.
DWORD IntelVendorOf(const std::string& deviceId)
{
    // The prefix "PCI\VEN_" is eight characters long, so the vendor digits are characters 8 to 11.
    // A shorter id gives an empty string and thus 0.
    const std::string digits = deviceId.size() >= 12 ? deviceId.substr(8, 4) : std::string();
    SdkDebugLog("[CIntelDriver::IsIntelAdapter] card vendor is \"%s\".\n", digits.c_str());
    const std::string lower = Platform::ToLowerAscii(digits);
    if (lower == "8088") {
        return 0x8088;
    }
    return lower == "8086" ? 0x8086 : 0;
}

} // namespace

CIntelEnumDriver::CIntelEnumDriver(std::string name) : lutBuffer_(Cui::kLutBytes)
{
    driverName_ = std::move(name);
    driverType_ = 6;
    owner_ = this;
    // Each successful call needs a matching CoUninitialize, also when COM was already initialised
    // on this thread. A failed one, such as on a thread with another apartment model, must not be
    // balanced, which is why the outcome is kept in comInitialised_.
    const HRESULT result = Platform::CoInitializeEx(COINIT_APARTMENTTHREADED);
    if (FAILED(result)) {
        SdkDebugLog("[CIntelEnumDriver::CIntelEnumDriver] CoInitialize failed\n");
    } else {
        comInitialised_ = true;
    }
}

CIntelEnumDriver::~CIntelEnumDriver()
{
    // Order matters: the cookie can be revoked only while the table is held, and both COM pointers
    // must be released before CoUninitialize.
    if (git_) {
        if (gitCookie_ != 0) {
            git_->RevokeInterfaceFromGlobal(gitCookie_);
        }
        git_->Release();
    }
    if (cui_) {
        cui_->Release();
    }
    if (comInitialised_) {
        Platform::CoUninitialize();
    }
}

// May be called again: the old interface is released first, and cui_ stays null if the class, the
// object or the interface cannot be had.
BOOL CIntelEnumDriver::LoadLib()
{
    if (cui_) {
        cui_->Release();
        cui_ = nullptr;
    }
    GUID clsid;
    if (FAILED(Platform::CLSIDFromProgID(Cui::kProgId, &clsid))) {
        SdkDebugLog("[CIntelEnumDriver::LoadLib] Failed to find IgfxExt.CUIExternal\n");
        return FALSE;
    }
    void* unknown = nullptr;
    if (FAILED(Platform::CoCreateInstance(clsid, nullptr,
                                          CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                          Platform::WinRT::IUnknown::IID, &unknown)) ||
        unknown == nullptr) {
        SdkDebugLog("[CIntelEnumDriver::LoadLib] Failed to find Intel Common User Interface API\n");
        return FALSE;
    }
    auto* object = static_cast<Platform::WinRT::IUnknown*>(unknown);
    void* cui = nullptr;
    const HRESULT asked = object->QueryInterface(Cui::ICUIExternal8::IID, &cui);
    // The queried pointer holds its own reference, so the first one is dropped here whether or not
    // the query succeeded.
    object->Release();
    if (FAILED(asked) || cui == nullptr) {
        SdkDebugLog("[CIntelDriver::ConnetToIntelAPI] Failed to find Interface: ICUIExternal8\n");
        return FALSE;
    }
    cui_ = static_cast<Cui::ICUIExternal8*>(cui);

    // The old cookie still stands for the previous interface, so it is revoked before the new one
    // is registered.
    if (git_) {
        if (gitCookie_ != 0) {
            git_->RevokeInterfaceFromGlobal(gitCookie_);
            gitCookie_ = 0;
        }
        git_->Release();
        git_ = nullptr;
    }
    void* table = nullptr;
    // Failing to create the table is tolerated and enumeration goes on without it; failing to
    // register the interface in it ends the load with FALSE.
    if (SUCCEEDED(Platform::CoCreateInstance(Platform::CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                             Platform::IGlobalInterfaceTable::IID, &table))) {
        git_ = static_cast<Platform::IGlobalInterfaceTable*>(table);
        if (FAILED(git_->RegisterInterfaceInGlobal(cui_, Cui::ICUIExternal8::IID, &gitCookie_))) {
            gitCookie_ = 0;
            return FALSE;
        }
    }
    return EnumerateDisplays();
}

// Drops only the interface pointer; the display lists remain readable. A second call in a row
// returns FALSE.
BOOL CIntelEnumDriver::UnloadLib()
{
    if (!cui_) {
        return FALSE;
    }
    cui_->Release();
    cui_ = nullptr;
    return TRUE;
}

BOOL CIntelEnumDriver::EnumerateDisplays()
{
    CObjectLock lock(*this);
    SdkDebugLog("[CIntelDriver::EnumerateDisplays] Entering EnumerateDisplays.\r\n");
    // The old results go before the interface is checked, so a run without an interface leaves
    // empty lists rather than stale ones.
    records_.clear();
    monitorIds_.clear();
    cardList_.clear();
    outputNames_.clear();
    displayTexts_.clear();
    RemoveDisplays();
    {
        DisplayTopology topology;
        DisplayTopology::Build(topology);
        activeMonitors_ = topology.activeMonitors;
        edidByModel_ = topology.edidByModel;
    }
    if (!cui_) {
        Platform::ConsolePrintf("[CIntelDriver::EnumerateDisplays] Failed to find %s.\r\n", "INTEL API");
        return FALSE;
    }

    BOOL result = FALSE;
    // displayNumber runs on across all devices, while ordinal counts the attached Intel devices
    // and forms the low part of the display id.
    DWORD displayNumber = 0;
    DWORD ordinal = 1;
    Platform::DISPLAY_DEVICEA device;
    for (DWORD index = 0; Platform::EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
        if (!(device.StateFlags & Platform::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) {
            continue;
        }
        const DWORD vendor = IntelVendorOf(device.DeviceID);
        if (vendor == 0) {
            continue;
        }
        // One entry is made per attached Intel display device, so an adapter driving two of them
        // appears twice and GpuCount counts both. ChipID is a fixed value, not read from the
        // hardware.
        CardInfo card;
        card.PciID = vendor;
        card.ChipID = 0xFACE;
        cardList_.push_back(card);
        const Platform::Bstr name = Platform::Bstr::FromUtf8(device.DeviceName);

        // No monitor count is asked for beforehand; the loop ends at the first index for which the
        // call throws or answers anything but S_OK.
        for (DWORD k = 0;; ++k) {
            DWORD monitorId = 0, status = 0;
            HRESULT answered = E_FAIL;
            try {
                answered = CuiCheck(cui_->EnumActiveDevices(name, k, &monitorId, &status), cui_, 3);
            } catch (...) {
                break;
            }
            if (answered != S_OK) {
                break;
            }
            CuiDisplayRecord record;
            // The number goes up together with the push to monitorIds_ below, which keeps display
            // number n at entry n - 1. An early exit between the two would shift all later
            // lookups.
            record.Put(CuiDisplayRecord::kDisplayNumber, ++displayNumber);
            record.Put(CuiDisplayRecord::kStatus, status);
            record.Put(CuiDisplayRecord::kMonitorId, monitorId);
            monitorIds_.push_back(monitorId);
            record.PutDeviceName(device.DeviceName);
            // The low 16 bits hold the device ordinal and the high bits the monitor's place on it:
            // the first monitor of the first device is 0x10001, the second monitor of the second
            // device 0x20002.
            const DWORD displayId = ordinal + 0x10000 * (k + 1);
            record.Put(CuiDisplayRecord::kDisplayId, displayId);

            auto display = std::make_shared<CIntelDisplay>();
            display->SetDriver(this);
            // The display needs its record before the EDID is read, because GetEdidData takes the
            // display number from it.
            display->SetVendorRecord(record.bytes.data(), CuiDisplayRecord::kSize);
            SdkDebugLog("[CIntelDriver::EnumerateDisplays] EnumActiveDevices OK: Device Name:%s enumIndex:%d "
                        "MonitorId:0x%x\r\n",
                        device.DeviceName.c_str(), static_cast<int>(k + 1), monitorId);

            BYTE edid[kEdidBufferSize] = {};
            DWORD length = sizeof edid;
            if (!GetEdidData(display.get(), edid, &length)) {
                SdkDebugLog("[CIntelDriver::EnumerateDisplays] Failed to get edid for %s enumIndex:%d "
                            "MonitorId:0x%x\r\n",
                            device.DeviceName.c_str(), static_cast<int>(k + 1), monitorId);
                break; // this device is done; its numbers stay used
            }
            // Only the base block is stored, even when an extension was read too. The display
            // holds its own copy of the record, so it has to be set again.
            std::memcpy(record.bytes.data() + CuiDisplayRecord::kEdid, edid, kEdidBlock);
            display->SetVendorRecord(record.bytes.data(), CuiDisplayRecord::kSize);
            records_.emplace(displayId, record);

            display->SetDeviceName(device.DeviceName);
            outputNames_.push_back(device.DeviceName);
            displayTexts_.emplace(monitorId, std::string());
            display->SetDisplayNumber(displayNumber);
            // The pointer is moved away here, so everything that touches the display has to come
            // before.
            AddDisplay(displayId, std::move(display));
            result = TRUE;
        }
        // Advances even when the device gave no display, so the ids of later devices do not depend
        // on whether this one's EDID could be read.
        ++ordinal;
    }
    displaysFound_ = static_cast<DWORD>(records_.size());
    SdkDebugLog("[CIntelDriver::EnumerateDisplays] Exiting EnumerateDisplays. Supported Displays: %d\r\n",
                static_cast<int>(records_.size()));
    if (!vista_->IsEnumerated()) {
        vista_->Enumerate();
    }
    return result;
}

BOOL CIntelEnumDriver::GetCardInfo(DWORD index, CardInfo* card)
{
    CObjectLock lock(*this);
    if (!cui_ || cardList_.empty()) {
        SdkDebugLog("[CIntelDriver::GetCardInfo] call failed.\n");
        if (card) {
            card->GpuCount = 0;
        }
        return FALSE;
    }
    // Cards count from 1, with 0 also meaning the first: 0 and 1 give entry 0, 2 gives entry 1. An
    // index past the end leaves the caller's record untouched.
    const std::size_t entry = index == 0 ? 0 : index - 1;
    if (entry >= cardList_.size()) {
        SdkDebugLog("[IntelDriver::GetCardInfo] Invalid Card ID(%s): %X\n", "invalid vector subscript",
                    static_cast<unsigned>(entry));
        return FALSE;
    }
    if (!card) {
        return FALSE;
    }
    card->PciID = cardList_[entry].PciID;
    card->ChipID = cardList_[entry].ChipID;
    card->GpuCount = static_cast<DWORD>(cardList_.size());
    return TRUE;
}

// The kind is tested first because the vendor record's layout belongs to this family alone. The
// record pointer itself must not be null.
bool CIntelEnumDriver::RecordOf(CDisplay* display, CuiDisplayRecord* record)
{
    return display && display->GetApiType() == kKindIntelCui &&
           display->GetVendorRecord(record->bytes.data(), CuiDisplayRecord::kSize);
}

bool CIntelEnumDriver::MonitorIdOf(DWORD number, DWORD* monitorId) const
{
    if (number == 0 || number > monitorIds_.size()) {
        return false;
    }
    *monitorId = monitorIds_[number - 1];
    return true;
}

// Slot 0 is the user count, so display 1 uses slot 2 and display 8 the last one, slot 9. Callers
// must expect nullptr for higher numbers and while no cache is set up.
DWORD* CIntelEnumDriver::MccsEntry(DWORD number)
{
    // Display numbers past the table's nine entries are never cached.
    if (!mccsCache_ || number + 1 >= kMccsCacheEntries) {
        return nullptr;
    }
    return mccsCache_ + number + 1;
}

BOOL CIntelEnumDriver::GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length)
{
    CObjectLock lock(*this);
    CuiDisplayRecord record;
    if (!buffer || !length || !RecordOf(display, &record)) {
        return FALSE;
    }
    return ReadEdid(record.DisplayNumber(), buffer, length);
}

// On entry the length is the room in the buffer, on success the number of bytes written. It stays
// as it was when the call fails.
BOOL CIntelEnumDriver::ReadEdid(DWORD number, BYTE* buffer, DWORD* length)
{
    if (!cui_) {
        SdkDebugLog("[IntelDriver::GetEdidData] GetEdid is not supported.\n");
        return FALSE;
    }
    DWORD monitorId = 0;
    if (!MonitorIdOf(number, &monitorId)) {
        SdkDebugLog("[IntelDriver::GetEdidData] Invalid Monitor ID(%s): %X\n", "invalid vector subscript",
                    static_cast<unsigned>(number));
        return FALSE;
    }
    // The block is both request and answer: the monitor id goes in, and a block number left at 0
    // asks for the base block.
    std::array<BYTE, Cui::EdidBlock::kSize> block{};
    Cui::PutU32(block.data(), Cui::EdidBlock::kMonitorId, monitorId);
    DWORD error = 0;
    try {
        CuiCheck(cui_->GetDeviceData(&Cui::Kind::Edid, Cui::EdidBlock::kSize, block.data(), &error), cui_, 43);
    } catch (...) {
        SdkDebugLog("[CIntelDriver::GetEdidData] failed to access Intel API. Error code: 0x%04X.\n", error);
        return FALSE;
    }
    // With less than 128 bytes of room the base block is cut short, and the loop condition below
    // then keeps extensions out.
    DWORD copied = std::min<DWORD>(*length, kEdidBlock);
    std::memcpy(buffer, block.data() + Cui::EdidBlock::kData, copied);
    // Byte 126 of an EDID base block gives the number of extensions. Only whole blocks are added:
    // with 256 bytes of room and three extensions, the first fits and the loop stops at 256.
    const DWORD extensions = block[Cui::EdidBlock::kData + 126];
    for (DWORD j = 1; j <= extensions && copied + kEdidBlock <= *length; ++j) {
        // The last answer still fills the block, so it is cleared and the monitor id written again
        // before each request.
        block.fill(0);
        Cui::PutU32(block.data(), Cui::EdidBlock::kMonitorId, monitorId);
        Cui::PutU32(block.data(), Cui::EdidBlock::kBlockNumber, j);
        try {
            CuiCheck(cui_->GetDeviceData(&Cui::Kind::Edid, Cui::EdidBlock::kSize, block.data(), &error), cui_, 43);
        } catch (...) {
            // A failed extension ends the reading but not the call; the blocks read so far are
            // returned with TRUE.
            break;
        }
        std::memcpy(buffer + copied, block.data() + Cui::EdidBlock::kData, kEdidBlock);
        copied += kEdidBlock;
    }
    *length = copied;
    return TRUE;
}

BOOL CIntelEnumDriver::GetDriverInfo(DriverInfoRecord* record)
{
    if (!record) {
        return FALSE;
    }
    std::memset(record->name, 0, sizeof record->name);
    // At most one byte less than the field is copied into the zeroed name, so a long name is cut
    // and still terminated.
    std::memcpy(record->name, driverName_.data(), std::min(driverName_.size(), sizeof record->name - 1));
    record->apiNumber = kApiNumber;
    record->capabilityMask = kCapabilityMask;
    // The caller must set the version before the call; only version 8 has its bytes 64 to 99
    // cleared.
    if (record->version == 8) {
        auto* bytes = reinterpret_cast<BYTE*>(record);
        std::memset(bytes + 64, 0, 36);
    }
    return TRUE;
}

// The text is not stored; the answer only tells whether the display's id is among those found by
// the last enumeration.
BOOL CIntelEnumDriver::SetDisplayString(CDisplay* display, const std::string&)
{
    CObjectLock lock(*this);
    return display && records_.count(display->GetDisplayId()) ? TRUE : FALSE;
}
