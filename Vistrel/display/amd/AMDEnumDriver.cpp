/*
 * Opens the ADL library, turns its mapped displays into display objects and answers card, EDID and
 * driver queries from what it found. LoadLib opens the library and then runs the enumeration,
 * which rebuilds the display records and card entries from scratch. The enumeration reads each
 * candidate's EDID through GetEdidData, so a display needs its driver and vendor record before
 * that call. ADL entry points are looked up by name and tested for null before use.
 */
#include "Vistrel/display/amd/AMDEnumDriver.h"

#include "Platform/core/ConsoleOutput.h"

#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr DWORD kAmdPciId = 0x1002;
constexpr DWORD kChipId = 0xFACE;
constexpr int kEnumerationSpeed = 100;
constexpr DWORD kEdidBlock = 128;
// With block 0 this caps an EDID at four blocks, 4 * 128 = 512 bytes, whatever extension count the
// monitor claims.
constexpr int kMaxExtensionBlocks = 3;

// Lets a unique_ptr release ADL's display list with std::free instead of delete, because ADL
// obtains that memory through the callback given to ADL_Main_Control_Create.
struct FreeWithC {
    void operator()(void* memory) const { std::free(memory); }
};

} // namespace

CAMDEnumDriver::CAMDEnumDriver()
{
    driverType_ = 11;
    owner_ = this;
}

// Gives null for a null pointer and for a display of another class, so callers must test the
// result before calling Record().
CAMDDisplay* CAMDEnumDriver::AmdDisplayOf(CDisplay* display) { return dynamic_cast<CAMDDisplay*>(display); }

DWORD CAMDEnumDriver::CapabilityMask(DWORD given) const { return given; }

void CAMDEnumDriver::PrintLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Platform::ConsoleVPrintf(format, arguments);
    va_end(arguments);
}

// Success means that at least one display was recorded, not merely that the library opened; the
// record map decides, not the enumeration's own answer.
BOOL CAMDEnumDriver::LoadLib()
{
    if (!OpenAdl()) {
        return FALSE;
    }
    EnumerateDisplays();
    return displayRecords_.empty() ? FALSE : TRUE;
}

BOOL CAMDEnumDriver::UnloadLib()
{
    CloseAdl();
    return TRUE;
}

BOOL CAMDEnumDriver::EnumerateDisplays()
{
    // GetEdidData takes this lock again further down, so the lock must stay one that its owning
    // thread can re-enter.
    CObjectLock lock(*this);
    const AdlFunctionTable adl = AdlTable();
    if (!adl.library) {
        return FALSE;
    }
    // Clearing drops the saved clone and extended configurations too, so after a new enumeration
    // SetViewClone builds its maps by hand until a configuration has been filed again.
    displayRecords_.clear();
    adapterEntries_.clear();
    cloneConfig_ = {};
    extendedConfig_ = {};
    activeMonitors_.clear();
    edidByModel_.clear();
    RemoveDisplays();
    auto topology = std::make_unique<DisplayTopology>();
    DisplayTopology::Build(*topology);
    activeMonitors_ = topology->activeMonitors;
    edidByModel_ = topology->edidByModel;

    auto* create = adl.Get<Adl::MainControlCreate>("ADL_Main_Control_Create");
    if (!create || create(&AdlMemoryAlloc, 1) != ADL_OK) {
        PrintLine("[CAti3Driver::EnumerateDisplays] ADL Initialization Error!\n");
        return FALSE;
    }
    auto* countAdapters = adl.Get<Adl::NumberOfAdaptersGet>("ADL_Adapter_NumberOfAdapters_Get");
    int count = 0;
    if (!countAdapters || countAdapters(&count) != ADL_OK) {
        PrintLine("[CAti3Driver::EnumerateDisplays] Cannot get the number of adapters!\n");
        return FALSE;
    }
    adapterCount_ = count;
    if (count < 1) {
        return FALSE;
    }
    std::vector<AdapterInfo> adapters;
    try {
        adapters.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (auto* adapterInfo = adl.Get<Adl::AdapterInfoGet>("ADL_Adapter_AdapterInfo_Get")) {
        // ADL expects the buffer size in bytes here, not the number of adapters.
        adapterInfo(adapters.data(), static_cast<int>(adapters.size() * sizeof(AdapterInfo)));
    }
    auto* displayInfo = adl.Get<Adl::DisplayInfoGet>("ADL_Display_DisplayInfo_Get");

    BOOL answer = FALSE;
    DWORD ordinal = 1;
    DWORD number = 0;
    std::vector<std::vector<BYTE>> seen;
    std::unique_ptr<ADLDisplayInfo, FreeWithC> list;
    for (const AdapterInfo& adapter : adapters) {
        list.reset();
        ADLDisplayInfo* raw = nullptr;
        int displays = 0;
        if (!displayInfo || displayInfo(adapter.adapterIndex, &displays, &raw, 0) != ADL_OK) {
            // Covers a failed call that had already set the pointer; freeing null does nothing.
            std::free(raw);
            continue;
        }
        list.reset(raw);
        for (int i = 0; raw && i < displays; ++i) {
            const ADLDisplayInfo& info = raw[i];
            // The list can hold unmapped displays and displays of other logical adapters; without
            // this test they would be recorded under the wrong adapter.
            if (!(info.infoValue & ADL_DISPLAY_MAPPED) || info.displayId.logicalAdapterIndex != adapter.adapterIndex) {
                continue;
            }
            AmdDisplayRecord record;
            record.adapterIndex = adapter.adapterIndex;
            record.displayIndex = info.displayId.logicalIndex;
            record.displayType = info.displayType;
            record.readSpeed = kEnumerationSpeed;
            record.writeSpeed = kEnumerationSpeed;
            // The low word is the adapter's ordinal and the high word the display index plus one.
            // The second adapter's display 0 gets 2 + 1 * 0x10000 = 0x10002.
            record.displayId = ordinal + static_cast<DWORD>(info.displayId.logicalIndex + 1) * 0x10000;
            auto display = std::make_shared<CAMDDisplay>();
            display->SetDriver(this);
            // GetEdidData takes the adapter and display indexes from this record, so it has to be
            // set before the read below.
            display->SetVendorRecord(&record, sizeof record);

            // Room for block 0 and one extension; the vector is then cut to the bytes really read,
            // so the duplicate search compares only those.
            std::vector<BYTE> edid(256, 0);
            DWORD size = static_cast<DWORD>(edid.size());
            if (!GetEdidData(display.get(), edid.data(), &size)) {
                continue;
            }
            edid.resize(size);
            if (std::find(seen.begin(), seen.end(), edid) != seen.end()) {
                continue; // the same monitor through another adapter
            }
            seen.push_back(edid);
            std::memcpy(record.edid, edid.data(), std::min<std::size_t>(edid.size(), sizeof record.edid));
            display->SetVendorRecord(&record, sizeof record);
            displayRecords_.emplace(record.displayId, record);
            std::string deviceName;
            topology->FindDeviceNameByEdid(record.edid, deviceName);
            display->SetDeviceName(deviceName);
            // Counts accepted displays only, so skipped and duplicate entries leave no gaps in the
            // numbering.
            display->SetDisplayNumber(++number);
            AddDisplay(record.displayId, display);
            answer = TRUE;
        }
        // Reached only for adapters whose display query succeeded. If the first of two adapters
        // fails, the second gets ordinal 1 and the card count below is 1.
        ++ordinal;
    }
    if (!displayRecords_.empty()) {
        for (DWORD i = 1; i < ordinal; ++i) {
            CardInfo card;
            card.PciID = kAmdPciId;
            card.ChipID = kChipId;
            card.GpuCount = ordinal - 1;
            adapterEntries_.push_back(card);
        }
    }
    if (!vista_->IsEnumerated()) {
        vista_->Enumerate();
    }
    return answer;
}

// Index is one-based, with 0 also meaning the first card. With two entries, 0 and 1 give entry 0,
// 2 gives entry 1, and 3 throws inside at() and returns FALSE. GpuCount is filled in even then.
BOOL CAMDEnumDriver::GetCardInfo(DWORD index, CardInfo* card)
{
    if (!card) {
        return FALSE;
    }
    card->GpuCount = static_cast<DWORD>(adapterEntries_.size());
    const std::size_t entry = index == 0 ? 0 : index - 1;
    try {
        const CardInfo& found = adapterEntries_.at(entry);
        card->PciID = found.PciID;
        card->ChipID = found.ChipID;
        return TRUE;
    } catch (const std::out_of_range& error) {
        SdkDebugLog("[CAMDDriver::GetCardInfo] Invalid Card Index(%s): %X\n", error.what(), static_cast<unsigned>(entry));
        return FALSE;
    }
}

BOOL CAMDEnumDriver::GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length)
{
    CObjectLock lock(*this);
    const CAMDDisplay* amd = AmdDisplayOf(display);
    if (!amd || !buffer || !length) {
        return FALSE;
    }
    auto* read = AdlTable().Get<Adl::EdidDataGet>("ADL_Display_EdidData_Get");
    if (!read) {
        *length = 0;
        return FALSE;
    }
    const AmdDisplayRecord& record = amd->Record();
    try {
        ADLDisplayEDIDData data;
        data.size = sizeof data;
        data.blockIndex = 0;
        if (read(record.adapterIndex, record.displayIndex, &data) != ADL_OK) {
            *length = 0;
            return FALSE;
        }
        const DWORD room = *length;
        // A buffer shorter than one block gets the start of block 0, and the loop condition then
        // keeps extensions out.
        DWORD size = std::min(room, kEdidBlock);
        std::memcpy(buffer, data.edidData, size);
        // Byte 126 of block 0 is the EDID extension count. With 256 bytes of room and a count of
        // 2, block 1 brings the size to 256 and block 2 no longer fits. The count comes from the
        // local copy, so a short buffer does not matter.
        const int extensions = std::min<int>(data.edidData[126], kMaxExtensionBlocks);
        for (int block = 1; block <= extensions && size + kEdidBlock <= room; ++block) {
            ADLDisplayEDIDData extension;
            extension.size = sizeof extension;
            extension.blockIndex = block;
            // Bytes that never came are not reported as read.
            if (read(record.adapterIndex, record.displayIndex, &extension) != ADL_OK) {
                break;
            }
            std::memcpy(buffer + size, extension.edidData, kEdidBlock);
            size += kEdidBlock;
        }
        *length = size;
        return TRUE;
    } catch (...) {
        SdkDebugLog("[CAti3Driver::GetEdid] exception!!!\n");
        return FALSE;
    }
}

BOOL CAMDEnumDriver::GetDriverInfo(DriverInfoRecord* record)
{
    if (!record) {
        return FALSE;
    }
    std::memset(record->name, 0, sizeof record->name);
    // Copies at most one byte less than the field, so the zero fill above leaves a terminator
    // after a name that is too long.
    std::strncpy(record->name, driverName_.c_str(), sizeof record->name - 1);
    record->apiNumber = driverType_;
    // The record's mask is both input and output: an override can add its own bits to those the
    // caller put there.
    record->capabilityMask = CapabilityMask(record->capabilityMask);
    return TRUE;
}
