/*
 * Opens a control-library session, walks its adapters and outputs, and turns active, attached
 * outputs into displays whose records carry the handles, pipeline block positions and EDID.
 * EnumerateDisplays drives this: for an output, PixTxGetSetConfig runs first, then GetEdidData,
 * which finds the output through the record already placed in the display. Calls that take a
 * display recover that record with ReadRecord. The displays, capability entries and card list are
 * cleared and rebuilt by each enumeration.
 */
#include "Vistrel/display/intel_igcl/IntelControlDriver.h"

#include "Platform/core/ConsoleOutput.h"

#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/VistaDDC.h"
#include "Vistrel/display/intel_igcl/IgclBinding.h"
#include "Vistrel/display/intel_igcl/IntelIGCLDisplay.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

using namespace Platform::Igcl;

namespace {

constexpr DWORD kCapabilityMask = 0x1CE80423;
// The card entries built after enumeration carry these two fixed numbers; they are not read from
// the adapter.
constexpr DWORD kCardVendorId = 0x8088;
constexpr DWORD kCardDeviceId = 0xFACE;
// The longest panel descriptor read; a size beyond it is the library's fault.
constexpr std::uint32_t kMaxDescriptor = 64 * 1024;

} // namespace

template <class V>
IntelControlEnumDriver<V>::IntelControlEnumDriver()
{
    driverType_ = V::kType;
    driverName_ = V::kCombinedName;
    owner_ = this;
}

template <class V>
IntelControlEnumDriver<V>::~IntelControlEnumDriver()
{
    displays_.clear();
    capabilities_.clear();
    Release();
}

// Nulling api_ makes the next EnumerateDisplays open a new session and keeps a second Release from
// closing twice. Displays and capability entries are left alone; the destructor and
// EnumerateDisplays clear those themselves.
template <class V>
void IntelControlEnumDriver<V>::Release()
{
    if (api_) {
        IgclBinding::ctlClose(api_);
        api_ = nullptr;
    }
    deviceArrays_.clear();
    outputArrays_.clear();
    adapterCount_ = 0;
}

// Ends the session but keeps the handle arrays. If both are filled, the next EnumerateDisplays
// calls Release, which then clears them without another close because api_ is null. With no
// session open this still returns TRUE.
template <class V>
BOOL IntelControlEnumDriver<V>::UnloadLib()
{
    if (api_) {
        IgclBinding::ctlClose(api_);
    }
    api_ = nullptr;
    return TRUE;
}

template <class V>
bool IntelControlEnumDriver<V>::ReadRecord(CDisplay* display, Record* record) const
{
    // The kind check must come before the raw byte copy below, which relies on the display holding
    // bytes laid out as this Record.
    if (!display || !record || display->GetApiType() != V::kKind) {
        return false;
    }
    // The display hands its record out only to a buffer larger than the record.
    std::vector<BYTE> buffer(sizeof(Record) + 1);
    if (!display->GetVendorRecord(buffer.data(), static_cast<DWORD>(buffer.size()))) {
        return false;
    }
    std::memcpy(static_cast<void*>(record), buffer.data(), sizeof(Record));
    return true;
}

template <class V>
const IgclCapabilityEntry* IntelControlEnumDriver<V>::FindCapability(OutputHandle output) const
{
    // The pointer leads into capabilities_, so it is good only until EnumerateDisplays clears the
    // map. An output without an entry gives null.
    const auto it = capabilities_.find(output);
    return it == capabilities_.end() ? nullptr : &it->second;
}

template <class V>
BOOL IntelControlEnumDriver<V>::EnumerateDisplays()
{
    // An earlier run that reached the outputs is torn down together with its session, so ctlInit
    // runs again below. Otherwise a session that is still open is reused.
    if (!outputArrays_.empty() && !deviceArrays_.empty()) {
        Release();
    }
    {
        CObjectLock lock(*this);
        displays_.clear();
        activeMonitors_.clear();
        edidByModel_.clear();
        cardList_.clear();
        capabilities_.clear();
        RemoveDisplays();
    }
    DisplayTopology topology;
    DisplayTopology::Build(topology);
    activeMonitors_ = topology.activeMonitors;
    edidByModel_ = topology.edidByModel;

    if (!api_) {
        Result result = IgclBinding::ctlInit(&initArgs_, &api_);
        if (result == kAlreadyInitialized) {
            result = kSuccess;
        }
        if (result != kSuccess) {
            SdkDebugLog(V::kInitFailed, static_cast<int>(result));
            Release();
            return FALSE;
        }
    }

    std::uint32_t count = 0;
    // With a null array the library reports only the count, which sizes the array for the second
    // call. Leaving here keeps the session open for a later attempt.
    if (IgclBinding::ctlEnumerateDevices(api_, &count, nullptr) != kSuccess || count == 0) {
        return FALSE;
    }
    enumerated_ = true;
    std::vector<DeviceHandle> devices;
    try {
        devices.assign(count, nullptr);
    } catch (const std::bad_alloc&) {
        SdkDebugLog(V::kMallocDevices, static_cast<int>(kErrorNullPointer));
        Release();
        return FALSE;
    }
    if (const Result result = IgclBinding::ctlEnumerateDevices(api_, &count, devices.data()); result != kSuccess) {
        SdkDebugLog("ctlEnumerateDevices returned failure code: 0x%X\n", result);
        Release();
        return FALSE;
    }
    // The second call may change the count. With room for 4 handles, an answer of 3 shrinks the
    // array to 3, while an answer of 5 leaves it at 4 instead of adding null handles.
    devices.resize(std::min<std::size_t>(count, devices.size()));
    adapterCount_ = static_cast<std::uint32_t>(devices.size());
    deviceArrays_.push_back(devices);

    bool added = false;
    DWORD displayNumber = 0;
    DWORD adapterOrdinal = 1;
    lastResult_ = kSuccess;
    // A failed output count sets lastResult_, and its continue comes back to this condition, so
    // the walk ends there. Otherwise the capability result of the last output queried decides
    // whether the next adapter is visited.
    for (std::size_t a = 0; a < devices.size() && lastResult_ == kSuccess; ++a) {
        std::uint32_t outputs = 0;
        if (const Result result = IgclBinding::ctlEnumerateDisplayOutputs(devices[a], &outputs, nullptr); result != kSuccess) {
            lastResult_ = result;
            continue;
        }
        if (outputs == 0) {
            continue;
        }
        cardList_.push_back(CardInfo{});
        std::vector<OutputHandle> handles;
        try {
            handles.assign(outputs, nullptr);
        } catch (const std::bad_alloc&) {
            SdkDebugLog("%s", V::kMallocOutputs);
            Release();
            return FALSE;
        }
        if (const Result result = IgclBinding::ctlEnumerateDisplayOutputs(devices[a], &outputs, handles.data());
            result != kSuccess) {
            SdkDebugLog(V::kOutputsFailed, result);
            Release();
            return FALSE;
        }
        handles.resize(std::min<std::size_t>(outputs, handles.size()));
        outputCount_ = static_cast<std::uint32_t>(handles.size());
        outputArrays_.push_back(handles);

        for (std::size_t o = 0; o < handles.size(); ++o) {
            DisplayProperties properties;
            if (IgclBinding::ctlGetDisplayProperties(handles[o], &properties) != kSuccess) {
                Release();
                return FALSE;
            }
            const std::uint32_t wanted = kDisplayActive | kDisplayAttached;
            if ((properties.DisplayConfigFlags & wanted) != wanted) {
                Platform::ConsolePrintf("Display %d is either not attached or not active or not both, skipping the call for this display\n",
                            static_cast<int>(o));
                continue;
            }
            ++displayNumber;
            Record record;
            record.adapter = devices[a];
            record.output = handles[o];
            // The low 16 bits hold the adapter ordinal and the bits above them the output's
            // position plus one: the second output of the first adapter gets 0x20001. Skipped
            // outputs still count in the position, whereas displayNumber counts only active,
            // attached ones.
            record.displayId = adapterOrdinal + 0x10000 * static_cast<DWORD>(o + 1);
            lastResult_ = PixTxGetSetConfig(record);

            auto display = std::make_shared<IntelIGCLDisplay<V>>();
            // GetEdidData reads the output handle back out of the display, so the record has to be
            // set before that call. It is set a second time once the EDID bytes are in it.
            display->SetDriver(this);
            display->SetVendorRecord(&record, sizeof record);
            BYTE edid[256] = {};
            DWORD length = sizeof edid;
            if (!GetEdidData(display.get(), edid, &length)) {
                SdkDebugLog(V::kEdidFailed, static_cast<int>(o + 1));
                break;
            }
            std::memcpy(record.edid, edid, sizeof record.edid);
            display->SetVendorRecord(&record, sizeof record);
            displays_.try_emplace(record.displayId, record);
            std::string deviceName;
            topology.FindDeviceNameByEdid(record.edid, deviceName);
            display->SetDeviceName(deviceName.substr(0, 49));
            display->SetDisplayNumber(displayNumber);
            AddDisplay(record.displayId, display);
            added = true;
        }
        ++adapterOrdinal;
    }

    if (!displays_.empty()) {
        // adapterOrdinal starts at 1 and moves on only past adapters that have outputs, so two of
        // them leave it at 3 and give 2 here.
        const DWORD reporting = adapterOrdinal - 1;
        for (DWORD i = 0; i < reporting; ++i) {
            CardInfo card;
            card.PciID = kCardVendorId;
            card.ChipID = kCardDeviceId;
            card.GpuCount = reporting;
            cardList_.push_back(card);
        }
    }
    if (!vista_->IsEnumerated()) {
        vista_->Enumerate();
    }
    return added ? TRUE : FALSE;
}

template <class V>
Result IntelControlEnumDriver<V>::PixTxGetSetConfig(Record& record)
{
    PipeGetConfig capability;
    capability.QueryType = kQueryCapability;
    if (const Result result = IgclBinding::ctlPixelTransformationGetConfig(record.output, &capability); result != kSuccess) {
        SdkDebugLog(V::kCapabilityFailed, result);
        // A failed query is treated like an empty answer, so the caller gets kErrorNoBlocks in
        // both cases and the library's own code appears only in the log.
        capability.NumBlocks = 0;
    }
    Platform::ConsolePrintf("End of get capability call\n");
    if (capability.NumBlocks == 0) {
        SdkDebugLog("[CIntelControlEnumDriver::PixTxGetSetConfig] ctlPixelTransformationGetConfig for query type capability "
                    "returned number of blocks as 0\n");
        return kErrorNoBlocks;
    }
    IgclCapabilityEntry entry;
    entry.output = record.output;
    try {
        entry.blocks.assign(capability.NumBlocks, PixelBlock{});
    } catch (const std::bad_alloc&) {
        Platform::ConsolePrintf("Memory allocation for PixTxCaps.pBlockConfigs failed\n");
        return kErrorNullPointer;
    }
    capability.pBlockConfigs = entry.blocks.data();
    IgclBinding::ctlPixelTransformationGetConfig(record.output, &capability);
    entry.blocks.resize(std::min<std::size_t>(capability.NumBlocks, entry.blocks.size()));
    // The stored answer must not keep an address into the vector's storage, where a copy of the
    // entry would still point at the first one's blocks. The blocks are read from entry.blocks
    // instead.
    capability.pBlockConfigs = nullptr;
    entry.answer = capability;

    const auto& blocks = entry.blocks;
    // Looking one or two blocks ahead near the end of the list yields 0 instead of reading past
    // the vector.
    const auto typeAt = [&](std::size_t i) { return i < blocks.size() ? blocks[i].BlockType : 0u; };
    // These flags belong to the whole driver. They are only set here, and EnumerateDisplays does
    // not reset them, so one output with a 3D table sets hasThreeDLut_ for all; what a single
    // output offers is in its record and capability entry.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        switch (blocks[i].BlockType) {
        case kBlockTypeOneDLut:
            hasOneDLut_ = true;
            if (V::kRuns && typeAt(i + 1) == kBlockTypeMatrixWithOffsets && typeAt(i + 2) == kBlockTypeOneDLut) {
                hasRun_ = true;
                hasRunMatrix_ = true;
            }
            break;
        case kBlockTypeMatrix: hasMatrix_ = true; break;
        case kBlockTypeThreeDLut: hasThreeDLut_ = true; break;
        default: break;
        }
    }

    bool lut = false, matrix = false, threeD = false;
    std::uint8_t position = 0;
    // The first block of each type wins. For the order 1D LUT, matrix with offsets, 1D LUT, 3D
    // LUT, firstLut is 0 and first3DLut is 3; where kRuns is set, the run positions become 0, 1
    // and 2. A run is looked for only at the first 1D LUT.
    for (std::size_t i = 0; i < blocks.size(); ++i, ++position) {
        const std::uint32_t type = blocks[i].BlockType;
        if (type == kBlockTypeOneDLut && !lut) {
            lut = true;
            record.firstLut = position;
            // The discarded branch is not instantiated, so a Record without run positions still
            // compiles when kRuns is false.
            if constexpr (V::kRuns) {
                if (typeAt(i + 1) == kBlockTypeMatrixWithOffsets && typeAt(i + 2) == kBlockTypeOneDLut) {
                    record.runFirstLut = position;
                    record.runMatrix = static_cast<std::uint8_t>(position + 1);
                    record.runSecondLut = static_cast<std::uint8_t>(position + 2);
                }
            }
        } else if (type == kBlockTypeMatrix && !matrix) {
            matrix = true;
            record.firstMatrix = position;
            record.secondMatrix = position;
        } else if (type == kBlockTypeThreeDLut && !threeD) {
            threeD = true;
            record.first3DLut = position;
        }
    }
    // Missing kinds are only logged: the result is still kSuccess, and the matching position keeps
    // the value the record came in with.
    if (!lut) {
        SdkDebugLog("%s", V::kNoLut);
    }
    if (!matrix) {
        Platform::ConsolePrintf("ctlPixelTransformationGetConfig did not report CSC capability\n");
    }
    if (!threeD) {
        Platform::ConsolePrintf("ctlPixelTransformationGetConfig did not report 3DLUT capability\n");
    }
    CObjectLock lock(*this);
    capabilities_[record.output] = std::move(entry);
    return kSuccess;
}

template <class V>
BOOL IntelControlEnumDriver<V>::GetEdidData(CDisplay* display, BYTE* buffer, DWORD* length)
{
    CObjectLock lock(*this);
    SdkDebugLog("[IntelControlEnumDriver::GetEdidData] Entering GetEdidData\n");
    Record record;
    if (!buffer || !length || !ReadRecord(display, &record) || !record.output) {
        return FALSE;
    }
    // The descriptor is read in two calls, first for its size and then for its bytes. The size is
    // checked in between because it decides the allocation, and less than 128 bytes cannot hold an
    // EDID base block.
    DescriptorAccess access;
    if (const Result result = IgclBinding::ctlPanelDescriptorAccess(record.output, &access); result != kSuccess) {
        SdkDebugLog(V::kDescriptorSizeFailed, result);
        return FALSE;
    }
    const std::uint32_t size = access.DescriptorDataSize;
    if (size < 128 || size > kMaxDescriptor) {
        return FALSE;
    }
    std::vector<std::uint8_t> descriptor(size, 0);
    access.pDescriptorData = descriptor.data();
    access.DescriptorDataSize = size;
    if (const Result result = IgclBinding::ctlPanelDescriptorAccess(record.output, &access); result != kSuccess) {
        SdkDebugLog(V::kDescriptorFailed, result);
        return FALSE;
    }
    if (access.DescriptorDataSize < 128) {
        return FALSE;
    }
    // A buffer that is too small is zeroed, and the needed length is reported along with FALSE. On
    // success only the first 128 bytes are returned, so a 256-byte descriptor loses its second
    // half.
    if (*length < 128) {
        std::memset(buffer, 0, *length);
        *length = 128;
        return FALSE;
    }
    std::memcpy(buffer, descriptor.data(), 128);
    *length = 128;
    return TRUE;
}

template <class V>
BOOL IntelControlEnumDriver<V>::GetCardInfo(DWORD index, CardInfo* card)
{
    CObjectLock lock(*this);
    if (cardList_.empty() || !card) {
        return FALSE;
    }
    // Card numbers start at 1, and 0 also means the first card: 0 and 1 give entry 0, 2 gives
    // entry 1. Without the test, 0 - 1 would wrap around. GpuCount is filled in even when the
    // index turns out to be too large.
    const std::size_t entry = index == 0 ? 0 : index - 1;
    card->GpuCount = static_cast<DWORD>(cardList_.size());
    if (entry >= cardList_.size()) {
        SdkDebugLog("[IntelControlDriver::GetCardInfo] Invalid Card ID(%s): %X\n", "invalid vector subscript", index);
        return FALSE;
    }
    card->PciID = cardList_[entry].PciID;
    card->ChipID = cardList_[entry].ChipID;
    return TRUE;
}

template <class V>
BOOL IntelControlEnumDriver<V>::GetDriverInfo(DriverInfoRecord* record)
{
    if (!record) {
        return FALSE;
    }
    std::memset(record->name, 0, sizeof record->name);
    // Copying at most one byte less than the field leaves the last zero from the memset as
    // terminator, so a long name is cut.
    std::memcpy(record->name, driverName_.data(), std::min(driverName_.size(), sizeof record->name - 1));
    record->apiNumber = V::kType;
    record->capabilityMask = kCapabilityMask;
    // The caller sets version before the call. For 8, the last 36 bytes of reserved are cleared;
    // for other values reserved is left untouched.
    if (record->version == 8) {
        std::memset(record->reserved + sizeof record->reserved - 9 * 4, 0, 9 * 4);
    }
    return TRUE;
}

template <class V>
IntelControlDriver<V>::IntelControlDriver()
{
    // This body runs after the base constructors, so it replaces the DDC part's name with the
    // combined one.
    this->driverName_ = V::kCombinedName;
}

// The header declares these instantiations extern and the member bodies are visible only here, so
// another version needs its own lines here to link.
template class IntelControlEnumDriver<Igcl10>;
template class IntelControlEnumDriver<Igcl06>;
template class IntelControlDriver<Igcl10>;
template class IntelControlDriver<Igcl06>;
