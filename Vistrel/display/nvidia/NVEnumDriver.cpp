/*
 * Opens NVAPI, probes each GPU's 32 output bits and registers one display for each output that
 * returns an EDID. LoadLib initialises the library and then enumerates; each display receives its
 * vendor record and this driver before its EDID is read through GetEdidData. The EDIDs found are
 * compared with those of the display topology to decide whether the last output bit needs probing.
 * Separately, one I2C block per process is shared behind a mutex, and GetCardInfo resets it.
 */
#include "Vistrel/display/nvidia/NVEnumDriver.h"

#include "Platform/core/ConsoleOutput.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kNvidiaPciId = 0x10DE;
constexpr DWORD kChipId = 0xFACE;
constexpr NvU32 kEnumerationSpeed = 28;
constexpr DWORD kEdidBufferSize = 256;

// The mutex guards info; code outside the start-up and reset steps reaches both through
// SharedI2cBlock.
struct SharedBlock {
    std::mutex mutex;
    NV_I2C_INFO info;
};

// Starts as GetCardInfo leaves it, so a send before any card query still
// carries a valid version word.
void InitialiseBlock(NV_I2C_INFO& info)
{
    info = NV_I2C_INFO{};
    info.version = NV_I2C_INFO_VER3;
    info.displayMask = 0xFFFFFFFF;
    info.i2cSpeed = 27;
    info.bIsDDCPort = 1;
}

// The first call sets the block up without taking the mutex, which is enough because the language
// lets one thread initialise a local static while others wait. The reset callback runs later and
// must lock.
SharedBlock& TheSharedBlock()
{
    static SharedBlock block;
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(block.mutex);
        InitialiseBlock(block.info);
    }), true);
    static const bool initialised = (InitialiseBlock(block.info), true);
    (void)registered;
    (void)initialised;
    return block;
}

// "%s%02X%02X": the three manufacturer letters, then bytes 11 and 10.
std::string MonitorId(const BYTE* edid)
{
    // The two bytes are read high byte first and hold three 5-bit letters, with 1 for A. Bytes 04
    // 43 give 0x0443, which is 1, 2, 3 or ABC; with 34 12 in bytes 10 and 11 the id is ABC1234.
    const unsigned word = (edid[8] << 8) | edid[9];
    char id[16];
    std::snprintf(id, sizeof id, "%c%c%c%02X%02X", static_cast<char>(((word >> 10) & 0x1F) + 0x40),
                  static_cast<char>(((word >> 5) & 0x1F) + 0x40), static_cast<char>((word & 0x1F) + 0x40), edid[11],
                  edid[10]);
    return id;
}

} // namespace

CNVEnumDriver::CNVEnumDriver()
{
    driverType_ = 10;
    owner_ = this;
}

CNVEnumDriver::~CNVEnumDriver()
{
    if (nvapiOpen_) {
        NvAPI_Unload();
    }
}

// The mutex is not recursive: calling this or GetCardInfo while still holding the returned lock
// would block the thread on itself.
std::pair<NV_I2C_INFO*, std::unique_lock<std::mutex>> CNVEnumDriver::SharedI2cBlock()
{
    SharedBlock& block = TheSharedBlock();
    std::unique_lock lock(block.mutex);
    return {&block.info, std::move(lock)};
}

// A null display gives null as well, so callers need only check the result.
CNVDisplay* CNVEnumDriver::NvDisplayOf(CDisplay* display) { return dynamic_cast<CNVDisplay*>(display); }

void CNVEnumDriver::PrintLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::ConsoleVPrintf(format, arguments);
    va_end(arguments);
}

std::string CNVEnumDriver::StatusText(NvAPI_Status status) const
{
    NvAPI_ShortString text = {};
    // An unknown status leaves the text empty.
    static_cast<void>(NvAPI_GetErrorMessage(status, text));
    return text;
}

BOOL CNVEnumDriver::LoadLib()
{
    // Closes an earlier session first, so that each successful NvAPI_Initialize is matched by one
    // NvAPI_Unload.
    UnloadLib();
    const NvAPI_Status status = NvAPI_Initialize();
    if (status != NVAPI_OK) {
        SdkDebugLog("[%s][%s] NvAPI_Initialize return %s\n", driverName_.c_str(), "CNVEnumDriver::LoadLib",
                    StatusText(status).c_str());
        return FALSE;
    }
    // The enumeration's answer does not count: the library can be loaded with no display
    // connected.
    EnumerateDisplays();
    nvapiOpen_ = true;
    return TRUE;
}

BOOL CNVEnumDriver::UnloadLib()
{
    if (nvapiOpen_) {
        NvAPI_Unload();
        nvapiOpen_ = false;
    }
    return TRUE;
}

// With equal counts, every EDID found must match a known one byte for byte; two empty maps also
// pass. With unequal counts, it is enough that the number of monitors on NVIDIA adapters equals
// the number found: two found, three known and two on NVIDIA adapters passes.
bool CNVEnumDriver::SnapshotHolds() const
{
    const auto& found = monitorSnapshot_->found;
    const auto& known = monitorSnapshot_->known;
    if (found.size() == known.size()) {
        return std::all_of(found.begin(), found.end(), [&](const auto& entry) {
            const auto it = known.find(entry.first);
            return it != known.end() && it->second == entry.second;
        });
    }
    const auto nvidiaMonitors = std::count_if(monitorSnapshot_->monitorsByAdapter.begin(),
                                              monitorSnapshot_->monitorsByAdapter.end(),
                                              [](const auto& entry) { return (entry.first & kKindNvidia) != 0; });
    return static_cast<std::size_t>(nvidiaMonitors) == found.size();
}

BOOL CNVEnumDriver::EnumerateDisplays()
{
    // Held throughout, because the display list and the tables are emptied and rebuilt in place.
    CObjectLock lock(*this);
    displayRecords_.clear();
    RemoveDisplays();
    monitorSnapshot_ = std::make_unique<MonitorSnapshot>();
    DisplayTopology::Build(monitorSnapshot_->topology);
    monitorSnapshot_->monitorsByAdapter = monitorSnapshot_->topology.monitorsByAdapter;
    monitorSnapshot_->known = monitorSnapshot_->topology.edidByModel;

    gpuHandles_.fill(nullptr);
    NvU32 count = 0;
    const NvAPI_Status listed = NvAPI_EnumPhysicalGPUs(gpuHandles_.data(), &count);
    const std::string listedText = StatusText(listed);
    if (listed != NVAPI_OK) {
        gpuCount_ = 0;
        PrintLine("[%s][%s] NvAPI_Initialize return %s \n\n", "NV2 API", "CNVEnumDriver::EnumerateDisplays",
                  listedText.c_str());
        return FALSE;
    }
    // The handle table holds 64; a larger count from the library is not believed.
    gpuCount_ = std::min<NvU32>(count, NVAPI_MAX_PHYSICAL_GPUS);

    BOOL answer = FALSE;
    for (NvU32 g = 0; g < gpuCount_; ++g) {
        DWORD ordinal = 1;
        // The GPU ordinal sits in the low half and the display ordinal in the high half, both from
        // 1: the first GPU's displays are 0x10001 and 0x20001, the second GPU's first is 0x10002.
        NvU32 displayId = (g + 1) + 0x10000;
        for (NvU32 n = 0; n < 32; ++n) {
            const NvU32 outputId = 1u << n;
            NvDisplayRecord record;
            record.edid.version = NV_EDID_VER3;
            NvAPI_Status status = NVAPI_DATA_NOT_FOUND;
            // Bit 31 is probed only while the displays found so far, over all GPUs up to this one,
            // do not yet account for the snapshot. When it is skipped, the status set above makes
            // the loop pass on.
            if (n != 31 || !SnapshotHolds()) {
                status = NvAPI_GPU_GetEDID(gpuHandles_[g], outputId, &record.edid);
            }
            if (status != NVAPI_OK) {
                continue;
            }
            record.gpu = gpuHandles_[g];
            record.outputId = outputId;
            record.readSpeed = kEnumerationSpeed;
            record.writeSpeed = kEnumerationSpeed;
            displayRecords_.emplace(displayId, record);
            displayMasks_.emplace(displayId, 0);

            auto display = std::make_shared<CNVDisplay>();
            // The display's copy needs the id, since GetDisplayId and the GPU check in
            // NvapiDisplayId read it from there.
            record.displayId = displayId;
            display->SetVendorRecord(&record, sizeof record);
            display->SetDriver(this);

            BYTE edid[kEdidBufferSize] = {};
            DWORD size = sizeof edid;
            // A refused EDID leaves the buffer zero, and the display is still added; its monitor
            // id is then @@@0000.
            GetEdidData(display.get(), edid, &size);
            DisplayTopology::Edid head{};
            std::memcpy(head.data(), edid, head.size());
            // The key holds maker and product but no serial number, so two monitors of the same
            // model share one entry.
            monitorSnapshot_->found[MonitorId(edid)] = head;
            std::string deviceName;
            monitorSnapshot_->topology.FindDeviceNameByEdid(head.data(), deviceName);
            display->SetDeviceName(deviceName);

            display->SetDisplayNumber(ordinal);
            AddDisplay(displayId, display);
            ++displayCount_;
            ++ordinal;
            displayId += 0x10000;
            answer = TRUE;
        }
    }
    if (!vista_->IsEnumerated()) {
        vista_->Enumerate();
    }
    return answer;
}

// The shared I2C block is reset on every call, even with a null card or no GPU. The inner scope
// releases its lock before the card is filled in.
BOOL CNVEnumDriver::GetCardInfo(DWORD, CardInfo* card)
{
    {
        auto [block, held] = SharedI2cBlock();
        InitialiseBlock(*block);
    }
    if (!card) {
        return FALSE;
    }
    // Written before the check, so a caller that gets FALSE for want of a GPU still reads a count
    // of 0.
    card->GpuCount = gpuCount_;
    if (gpuCount_ == 0) {
        return FALSE;
    }
    card->PciID = kNvidiaPciId;
    card->ChipID = kChipId;
    return TRUE;
}

// Serves the copy taken at enumeration and does not ask the hardware again. On failure, buffer and
// length stay untouched; on success, length holds the bytes copied.
BOOL CNVEnumDriver::GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length)
{
    const CNVDisplay* nv = NvDisplayOf(display);
    if (!nv || !buffer || !length) {
        return FALSE;
    }
    std::array<BYTE, NV_EDID_DATA_SIZE> edid;
    std::memcpy(edid.data(), nv->Record().edid.EDID_Data, edid.size());
    static constexpr BYTE kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    static constexpr BYTE kDamaged[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // A header whose second byte was lost is mended in the local copy only, so the stored record
    // keeps the damage and each call mends it anew. Any other wrong header is refused.
    if (std::memcmp(edid.data(), kDamaged, sizeof kDamaged) == 0) {
        edid[1] = 0xFF;
        SdkDebugHexDump(edid.data(), edid.size());
    } else if (std::memcmp(edid.data(), kHeader, sizeof kHeader) != 0) {
        return FALSE;
    }
    *length = std::min<DWORD>(*length, NV_EDID_DATA_SIZE);
    std::memcpy(buffer, edid.data(), *length);
    return TRUE;
}

BOOL CNVEnumDriver::GetDriverInfo(DriverInfoRecord* record)
{
    if (!record) {
        return FALSE;
    }
    std::memset(record->name, 0, sizeof record->name);
    // One byte less than the field, so the zero fill above always leaves a terminator, even for a
    // long name.
    std::strncpy(record->name, driverName_.c_str(), sizeof record->name - 1);
    record->apiNumber = driverType_;
    record->capabilityMask = CapabilityMask();
    return TRUE;
}

BOOL CNVEnumDriver::SetDisplayString(CDisplay* display, const std::string& text)
{
    const CNVDisplay* nv = NvDisplayOf(display);
    if (!nv) {
        return FALSE;
    }
    const auto it = displayRecords_.find(nv->GetDisplayId());
    if (it == displayRecords_.end()) {
        return FALSE;
    }
    // Changes the driver's table entry, not the copy inside the display, and takes at most 64
    // bytes of the text.
    std::memcpy(it->second.name, text.data(), std::min(text.size(), sizeof it->second.name));
    return TRUE;
}
