/*
 * Talks DDC/CI to displays through the display service instead of a graphics driver. LoadLib asks
 * the service how many displays it has, then EnumerateDisplays reads the EDIDs of present monitors
 * and pairs each supported one with a service number by comparing serials. MatchServiceDisplay
 * hands the resulting record to a CDisplay, and the send and read methods take the service number
 * back from that display, so matching has to come before traffic. The display list and the count
 * are shared state under the object's lock, which the same thread takes again in nested calls. One
 * instance serves the process.
 */
#include "Vistrel/display/display_service/SMSCDriver.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/registry/RegistryViews.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/DisplayUtilities.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/display_service/DravikPipes.h"
#include "Vistrel/display/display_service/ServiceModels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using namespace Lumira;

constexpr const char* kDriverName = CSMSCDriver::kName;
// Bounds the count accepted from the service, the monitor devices looked at and the service
// numbers asked for a serial.
constexpr DWORD kMaxServiceDisplays = 8;
constexpr std::size_t kEnumReply = 128;
constexpr DWORD kPacketReply = 100;
constexpr BYTE kHostSource = 0x6E;

// Where the vendor display records keep their EDID copy.
constexpr DWORD kCuiRecordSize = 712;
// The offset plus the bytes copied must stay within the record size: 574 + 128 is 702 of 712, 20 +
// 128 is 148 of 156, and 16 + 256 is 272 of 392.
constexpr std::size_t kCuiEdidOffset = 574;
constexpr DWORD kAmdRecordSize = 156;
constexpr std::size_t kAmdEdidOffset = 20;
constexpr DWORD kNvRecordSize = 392;
constexpr std::size_t kNvEdidOffset = 16; // after the GPU handle, the output id and NV_EDID's version
constexpr std::size_t kNvEdidSize = 256;

constexpr std::array<std::string_view, 9> kVendorDriverNames = {
    "INTEL API", "ATI3 API", "NV3 API", "INTEL DDC API", "INTEL NODDC API", "ATI3 DDC API", "ATI3 NODDC API",
    "NV3 DDC API", "NV3 NODDC API"};

void Wait(DWORD milliseconds) { Platform::GetClock().SleepFor(Platform::Milliseconds(milliseconds)); }

// "%s%02X%02X": the manufacturer letters of EDID bytes 8-9, then bytes 11 and 10.
std::string MonitorIdOf(const std::array<BYTE, 128>& edid)
{
    // Three letters of five bits each, with 1 standing for A. Bytes 04 43 give 1, 2, 3 and so
    // "ABC"; with byte 10 as 34 and byte 11 as 12 the id is "ABC1234".
    const unsigned word = (edid[8] << 8) | edid[9];
    char id[16];
    std::snprintf(id, sizeof id, "%c%c%c%02X%02X", static_cast<char>(((word >> 10) & 31) + 0x40),
                  static_cast<char>(((word >> 5) & 31) + 0x40), static_cast<char>((word & 31) + 0x40), edid[11],
                  edid[10]);
    return id;
}

ServiceDisplayRecord MonitorInfoOf(CDisplay* display)
{
    std::array<BYTE, ServiceDisplayRecord::kSize> bytes{};
    display->GetMonitorInfo(bytes.data());
    return ServiceDisplayRecord::FromBytes(bytes);
}

struct ServiceDriverHolder {
    std::mutex mutex;
    std::unique_ptr<CSMSCDriver> driver;
};

ServiceDriverHolder& Holder()
{
    static ServiceDriverHolder holder;
    // The static initializer registers the reset action once, on the first call, however often the
    // holder is asked for.
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::unique_ptr<CSMSCDriver> ending;
        {
            std::lock_guard lock(holder.mutex);
            // The driver is moved out under the mutex and destroyed after it is released, so its
            // destructor does not run with the mutex held. Pointers handed out earlier are dead
            // from then on.
            ending = std::move(holder.driver);
        }
        ending.reset();
    }), true);
    (void)registered;
    return holder;
}

} // namespace

CSMSCDriver::CSMSCDriver()
{
    driverName_ = kDriverName;
    // Construction already talks to the service and sleeps, at least 250 ms with the wait inside
    // LoadLib.
    LoadLib();
    Wait(50);
}

CSMSCDriver::~CSMSCDriver() { SdkDebugLog("[%s][%s]\n", kDriverName, "CSMSCDriver::~CSMSCDriver"); }

BOOL CSMSCDriver::LoadLib()
{
    CObjectLock lock(*this);
    serviceDisplayCount_ = 0;
    SdkDebugLog("[%s][%s] \"%s\".\n", kDriverName, "CSMSCDriver::LoadLib", "EnumDisplays");
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::MessageControl, &servicePid);
    constexpr std::string_view request = "EnumDisplays";
    std::array<std::uint8_t, kEnumReply> reply{};
    std::size_t received = 0;
    int retries = 0;
    std::string text;
    if (CallService(Pipe::Message, servicePid,
                    std::span(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()), reply, received,
                    retries)) {
        text.assign(reinterpret_cast<const char*>(reply.data()), received);
        // Cuts the reply at its first NUL; the bounded length also copes with a reply that has
        // none.
        text.resize(strnlen(text.c_str(), text.size()));
        // If the call fails the count stays 0. FindServiceDisplay then asks nobody and the display
        // list ends up empty, while LoadLib still returns TRUE, so success here does not mean that
        // displays were found.
        serviceDisplayCount_ = Dravik::ParseDisplayCount(text, kMaxServiceDisplays);
    }
    SdkDebugLog("[%s][%s] szResults %s\n", kDriverName, "CSMSCDriver::LoadLib", text.c_str());
    Wait(200);
    Lock();
    EnumerateDisplays();
    Unlock();
    return TRUE;
}

BOOL CSMSCDriver::UnloadLib()
{
    WriteMessageToService("Close");
    return TRUE;
}

BOOL CSMSCDriver::GetCardInfo(DWORD, CardInfo* card)
{
    if (!card) {
        return FALSE;
    }
    card->PciID = 0x1055;
    card->ChipID = 0xFACE;
    card->GpuCount = 1;
    return TRUE;
}

BOOL CSMSCDriver::GetDriverInfo(DriverInfoRecord* record)
{
    if (!record) {
        return FALSE;
    }
    std::memset(record->name, 0, sizeof record->name);
    // Copying one byte less than the field, after clearing it, keeps the name terminated even when
    // it is cut.
    std::strncpy(record->name, kDriverName, sizeof record->name - 1);
    record->apiNumber = 5;
    record->capabilityMask = 0x5C60B;
    return TRUE;
}

std::vector<ServiceDisplayRecord> CSMSCDriver::ServiceDisplays()
{
    CObjectLock lock(*this);
    std::vector<ServiceDisplayRecord> records;
    for (const auto& [key, record] : displays_) {
        // The caller gets copies, which stay usable after the lock is released and the list is
        // rebuilt.
        records.push_back(record);
    }
    return records;
}

BOOL CSMSCDriver::EnumerateDisplays()
{
    CObjectLock lock(*this);
    displays_.clear();
    for (DWORD i = 1; i <= kMaxServiceDisplays; ++i) {
        // The device set is opened anew for each index and closed before any later exit from the
        // pass, so the skips below leak nothing.
        HDEVINFO set = Platform::SetupDiGetClassDevs(GUID_DEVCLASS_MONITOR, DIGCF_PRESENT);
        if (set == INVALID_DEVINFO_VALUE) {
            continue;
        }
        SP_DEVINFO_DATA device;
        std::array<BYTE, 128> edid{};
        const bool read = Platform::SetupDiEnumDeviceInfo(set, i - 1, &device) &&
                          ReadMonitorEdid(set, &device, edid.data(), static_cast<DWORD>(edid.size()));
        Platform::SetupDiDestroyDeviceInfoList(set);
        if (!read) {
            continue;
        }
        const std::string monitorId = MonitorIdOf(edid);
        if (!Dravik::IsServiceModel(monitorId)) {
            continue;
        }
        char serial[ServiceDisplayRecord::kTextSize] = {};
        GetEdidSerialNumber(edid.data(), serial, sizeof serial);
        // This is the slow step, with DDC traffic and waits for each service display, so it runs
        // only after the model check. A result of 0 means that no service display told a matching
        // serial.
        const DWORD number = FindServiceDisplay(serviceDisplayCount_, serial);
        if (number == 0) {
            continue;
        }
        ServiceDisplayRecord record;
        record.monitorNumber = i;
        record.serviceNumber = number;
        record.monitorId = monitorId;
        record.serial = serial;
        record.edid = edid;
        // The key counts stored records, not devices. If the third monitor is the first accepted,
        // it gets key 0x10001 with monitorNumber 3, and the next one accepted gets 0x20001.
        record.key = 0x10001 + 0x10000 * static_cast<DWORD>(displays_.size());
        if (displays_.emplace(record.key, record).second) {
            SdkDebugLog("Adding display: %s %s index: %d\n", monitorId.c_str(), serial, static_cast<int>(i));
        }
    }
    return TRUE;
}

BOOL CSMSCDriver::ReadMonitorEdid(HDEVINFO set, SP_DEVINFO_DATA* device, BYTE* buffer, DWORD length)
{
    if (!buffer) {
        return FALSE;
    }
    std::string description;
    // The description is only logged; failing to read it does not stop the search for the EDID.
    if (Platform::SetupDiGetDeviceRegistryProperty(set, device, SPDRP_DEVICEDESC, &description, 128)) {
        SdkDebugLog("UID: %s\n", description.c_str());
    } else {
        SdkDebugLog("ERROR: %d\n", static_cast<int>(Platform::GetLastError()));
    }
    HDEVKEY key = Platform::SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, Platform::KEY_READ);
    if (key == INVALID_DEVKEY_VALUE) {
        Platform::ConsolePrintf("ERROR:%lu\n", static_cast<unsigned long>(Platform::GetLastError()));
        return FALSE;
    }
    for (DWORD index = 0;; ++index) {
        std::string name;
        DWORD type = 0;
        std::array<BYTE, 1024> data{};
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = Platform::DeviceRegEnumValue(key, index, &name, 128, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            continue; // a value too large to read is skipped
        }
        if (status != ERROR_SUCCESS) {
            // Any other status, the end of the values included, ends the search and leads to the
            // FALSE return, after the key is closed.
            break;
        }
        if (name == "EDID") {
            SdkDebugLog("Found value EDID\n");
            // A 256-byte EDID is cut to the caller's 128 bytes. A shorter value leaves the rest of
            // the buffer as the caller set it.
            std::memcpy(buffer, data.data(), std::min<DWORD>(size, length));
            Platform::DeviceRegCloseKey(key);
            return TRUE;
        }
    }
    Platform::DeviceRegCloseKey(key);
    return FALSE;
}

DWORD CSMSCDriver::FindServiceDisplay(DWORD count, const char* serial)
{
    if (!serial) {
        return 0;
    }
    const std::string_view wanted(serial, strnlen(serial, ServiceDisplayRecord::kTextSize));
    for (DWORD n = 1; n <= std::min(count, kMaxServiceDisplays); ++n) {
        // Table read of code 0xA0 from offset 0, checksum included.
        static constexpr BYTE kSerialRead[] = {0x51, 0x84, 0xE2, 0xA0, 0x00, 0x00, 0xF9};
        BYTE reply[kPacketReply] = {};
        DWORD replyLength = kPacketReply;
        // WriteToService is called directly, so the packet must bring its own checksum: 6E, the
        // address that is not in the packet, XORed with 51 84 E2 A0 00 00 gives F9.
        const bool asked = WriteToService(n, kSerialRead, sizeof kSerialRead, reply, &replyLength);
        Wait(DdcTiming::kServiceTableReplyWaitMs);
        BYTE answer[16] = {0x6F};
        DWORD answerLength = sizeof answer;
        const bool answered = ReadFromService(n, answer, &answerLength);
        // Both waits also run after a failed call, which keeps the spacing before the next display
        // is asked.
        Wait(DdcTiming::kServiceTableAfterReadMs);
        // A display that did not answer has told no serial, so it matches nothing.
        if (!asked || !answered) {
            continue;
        }
        char text[12] = {};
        // Bytes 5 to 15 are the last eleven of the 16-byte answer, and the twelfth place in the
        // text stays NUL.
        std::memcpy(text, answer + 5, 11);
        const std::string_view told(text, strnlen(text, 11));
        // Either text may be the shorter one. A serial of more than 11 characters can only match
        // by its beginning, so "ABC12345678" told matches "ABC1234567890" wanted. The first
        // display that matches wins.
        if (wanted.starts_with(told) || told.starts_with(wanted)) {
            return n;
        }
    }
    return 0;
}

BOOL CSMSCDriver::SendCommand(CDisplay* display, const BYTE* packet, DWORD length)
{
    // The extra byte is room for the checksum added below, so the longest packet is 16367 bytes.
    // EncodeWrite would cut a longer payload, and its checksum with it.
    if (!display || (!packet && length > 0) || length + 1 > Dravik::MaxPayload) {
        return FALSE;
    }
    CObjectLock lock(*this);
    const ServiceDisplayRecord record = MonitorInfoOf(display);
    std::vector<BYTE> bytes(packet, packet + length);
    // The checksum is seeded with the address byte 0x6E, although that byte is not part of what is
    // sent. Callers must therefore pass packets without address or checksum.
    bytes.push_back(Platform::DdcChecksum(kHostSource, bytes));
    BYTE reply[kPacketReply] = {};
    DWORD replyLength = kPacketReply;
    return WriteToService(record.serviceNumber, bytes.data(), static_cast<DWORD>(bytes.size()), reply, &replyLength);
}

BOOL CSMSCDriver::SendCommandNoCrc(CDisplay* display, const BYTE* packet, DWORD length)
{
    if (!display || (!packet && length > 0)) {
        return FALSE;
    }
    CObjectLock lock(*this);
    // Drops a leading address byte, which SendCommand already counts through its seed. Despite the
    // method's name a checksum is still appended there.
    if (length > 0 && packet[0] == kHostSource) {
        ++packet;
        --length;
    }
    Lock();
    const BOOL sent = SendCommand(display, packet, length);
    Unlock();
    return sent;
}

BOOL CSMSCDriver::SendCommandRaw(CDisplay* display, const BYTE* packet, DWORD length)
{
    return SendCommand(display, packet, length);
}

BOOL CSMSCDriver::GetData(CDisplay* display, BYTE* buffer, DWORD length)
{
    if (!display || !buffer || length == 0) {
        return FALSE;
    }
    CObjectLock lock(*this);
    const ServiceDisplayRecord record = MonitorInfoOf(display);
    const DWORD asked = std::min<DWORD>(length, Dravik::MaxRead);
    std::vector<BYTE> scratch(Dravik::MaxRead, 0);
    // The caller's bytes go along as the starting contents of the read, so what is in the buffer
    // beforehand matters, as with the template in CheckDdcSupport.
    std::memcpy(scratch.data(), buffer, asked);
    DWORD received = asked;
    const BOOL read = ReadFromService(record.serviceNumber, scratch.data(), &received);
    if (read) {
        std::memcpy(buffer, scratch.data(), received);
        // On success the rest is cleared: 12 bytes received into 100 leave 88 zeros. On failure
        // the caller's buffer is left as it was.
        std::memset(buffer + received, 0, length - received);
    }
    SdkDebugHexDump(buffer, std::min<std::size_t>(read ? received : length, 256));
    return read;
}

BOOL CSMSCDriver::GetDataRaw(CDisplay* display, BYTE* buffer, DWORD length)
{
    if (!display || !buffer || length == 0) {
        return FALSE;
    }
    CObjectLock lock(*this);
    const ServiceDisplayRecord record = MonitorInfoOf(display);
    std::vector<BYTE> scratch(Dravik::MaxRead, 0);
    scratch[0] = 0x6F;
    DWORD received = std::min<DWORD>(length, Dravik::MaxRead);
    if (ReadFromService(record.serviceNumber, scratch.data(), &received)) {
        SdkDebugHexDump(scratch.data(), std::min<std::size_t>(received, 256));
    }
    return TRUE;
}

BOOL CSMSCDriver::CheckDdcSupport(CDisplay* display)
{
    if (!display) {
        return FALSE;
    }
    CObjectLock lock(*this);
    static constexpr BYTE kVersionRequest[] = {0x51, 0x82, 0x01, VcpCode::VcpVersion};
    bool supported = false;
    for (int attempt = 0; attempt < DdcTiming::kServiceProbeTries && !supported; ++attempt) {
        std::array<BYTE, 28> reply{0x00, 0x00, 0x00, VcpCode::VcpVersion};
        Lock();
        Wait(DdcTiming::kServiceProbeGapMs);
        // The reply's version byte decides; a request or read that failed leaves the template's 0.
        static_cast<void>(SendCommand(display, kVersionRequest, sizeof kVersionRequest));
        Wait(DdcTiming::kServiceProbeGapMs);
        static_cast<void>(GetData(display, reply.data(), static_cast<DWORD>(reply.size())));
        Unlock();
        const BYTE major = reply[8];
        // In a DDC/CI feature reply byte 8 is the high byte of the current value, here the major
        // version: a display of version 2.1 gives 2. The first plausible answer ends the tries.
        supported = major >= 1 && major <= 3;
    }
    if (supported) {
        display->SetDdcSupported(TRUE);
        if (const auto cache = GetDisplayCache()) {
            // The cache is locked while the driver's own lock is held. Code that takes both must
            // keep this order, or two threads could block each other.
            CObjectLock cacheLock(*cache);
            if (std::uint8_t* record = cache->Record(display->GetDisplayIndex())) {
                record[DisplayCache::kDdcFlag] = 1;
            }
        }
    }
    return supported ? TRUE : FALSE;
}

// TRUE does not always mean that a record was attached: a driver name outside the vendor list, or
// an empty display list, also returns TRUE and leaves the display unchanged. For Intel and ATI
// names the EDID in the vendor's record decides, and no equal entry gives FALSE.
BOOL CSMSCDriver::MatchServiceDisplay(CDisplay* display)
{
    if (!display) {
        return FALSE;
    }
    std::string name;
    display->GetDriverName(&name);
    name.resize(std::min<std::size_t>(name.size(), 29));
    if (std::find(kVendorDriverNames.begin(), kVendorDriverNames.end(), name) == kVendorDriverNames.end()) {
        return TRUE;
    }
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::array<BYTE, 128> edid{};
    // The name has already matched the list exactly, so this only sorts the families; what is left
    // for the other branch are the NV3 names.
    if (lower.find("intel") != std::string::npos || lower.find("ati3") != std::string::npos) {
        const bool intel = lower.find("intel") != std::string::npos;
        std::vector<BYTE> vendor(intel ? kCuiRecordSize : kAmdRecordSize, 0);
        // If the vendor record cannot be read the EDID stays all zeros and is compared like that.
        if (display->GetVendorRecord(vendor.data(), static_cast<DWORD>(vendor.size()))) {
            std::copy_n(vendor.begin() + static_cast<std::ptrdiff_t>(intel ? kCuiEdidOffset : kAmdEdidOffset),
                        edid.size(), edid.begin());
        }
    } else {
        std::vector<BYTE> vendor(kNvRecordSize, 0);
        display->GetVendorRecord(vendor.data(), kNvRecordSize);
        std::array<BYTE, kNvEdidSize> block{};
        std::copy_n(vendor.begin() + kNvEdidOffset, block.size(), block.begin());
        static constexpr BYTE kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        static constexpr BYTE kShifted[] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (std::equal(std::begin(kShifted), std::end(kShifted), block.begin())) {
            block[1] = 0xFF;
        } else if (!std::equal(std::begin(kHeader), std::end(kHeader), block.begin())) {
            return FALSE;
        }
        SdkDebugHexDump(block.data(), block.size());
        return TRUE;
    }
    CObjectLock lock(*this);
    if (displays_.empty()) {
        return TRUE;
    }
    for (const auto& [key, record] : displays_) {
        // All 128 bytes must agree, so two panels of one model differ when their EDIDs carry
        // different serials.
        if (record.edid == edid) {
            const auto bytes = record.ToBytes();
            display->SetMonitorInfo(bytes.data());
            return TRUE;
        }
    }
    return FALSE;
}


CSMSCDriver* ServiceDriverInstance()
{
    auto& holder = Holder();
    std::lock_guard lock(holder.mutex);
    if (!holder.driver) {
        // Created under the mutex, so two first callers cannot build two drivers; the second waits
        // through the whole constructor. The holder keeps ownership, so callers must not delete
        // the pointer.
        holder.driver = std::make_unique<CSMSCDriver>();
    }
    return holder.driver.get();
}
