#include "Vistrel/display/display_service/SMSCDriver.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/registry/RegistryViews.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/DisplayUtilities.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/display_service/DravikPipes.h"
#include "Vistrel/display/display_service/ServiceModels.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using namespace Lumira;

constexpr const char* kDriverName = "DOVA DRAVIK API";
constexpr int kAttempts = 10;
constexpr DWORD kAttemptSpacingMs = 10;
constexpr DWORD kMaxServiceDisplays = 8;
constexpr std::size_t kMessageReply = 30;
constexpr std::size_t kEnumReply = 128;
constexpr DWORD kPacketReply = 100;
constexpr BYTE kHostSource = 0x6E;

// Where the vendor display records keep their EDID copy.
constexpr DWORD kCuiRecordSize = 712;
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

// Nested service locks send "GPIO12_0" once, at the outermost Unlock.
std::atomic<int>& LockCounter()
{
    static std::atomic<int> counter{0};
    static const bool registered = (Platform::RegisterProcessReset([] { counter = 0; }), true);
    (void)registered;
    return counter;
}

void PutWord(std::array<BYTE, ServiceDisplayRecord::kSize>& bytes, std::size_t offset, DWORD value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
    }
}

DWORD Word(std::span<const BYTE, ServiceDisplayRecord::kSize> bytes, std::size_t offset)
{
    DWORD value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<DWORD>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

void PutText(std::array<BYTE, ServiceDisplayRecord::kSize>& bytes, std::size_t offset, const std::string& text)
{
    std::memcpy(bytes.data() + offset, text.data(), std::min(text.size(), ServiceDisplayRecord::kTextSize - 1));
}

std::string Text(std::span<const BYTE, ServiceDisplayRecord::kSize> bytes, std::size_t offset)
{
    const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(start, strnlen(start, ServiceDisplayRecord::kTextSize - 1));
}

// "%s%02X%02X": the manufacturer letters of EDID bytes 8-9, then bytes 11 and 10.
std::string MonitorIdOf(const std::array<BYTE, 128>& edid)
{
    const unsigned word = (edid[8] << 8) | edid[9];
    char id[16];
    std::snprintf(id, sizeof id, "%c%c%c%02X%02X", static_cast<char>(((word >> 10) & 31) + 0x40),
                  static_cast<char>(((word >> 5) & 31) + 0x40), static_cast<char>((word & 31) + 0x40), edid[11],
                  edid[10]);
    return id;
}

// The decimal count at the start of the reply, as the service writes it; 0
// for anything that is not a count of at most eight displays.
DWORD ParseDisplayCount(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos) {
        return 0;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    long value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        value = std::min(value * 10 + (text[at] - '0'), 1000L);
    }
    if (!digits || negative || value > static_cast<long>(kMaxServiceDisplays)) {
        return 0;
    }
    return static_cast<DWORD>(value);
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
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::unique_ptr<CSMSCDriver> ending;
        {
            std::lock_guard lock(holder.mutex);
            ending = std::move(holder.driver);
        }
        ending.reset();
    }), true);
    (void)registered;
    return holder;
}

} // namespace

std::array<BYTE, ServiceDisplayRecord::kSize> ServiceDisplayRecord::ToBytes() const
{
    std::array<BYTE, kSize> bytes{};
    PutWord(bytes, 0, monitorNumber);
    PutWord(bytes, 4, serviceNumber);
    PutWord(bytes, 8, present);
    PutText(bytes, 12, monitorId);
    PutText(bytes, 44, serial);
    std::copy(edid.begin(), edid.end(), bytes.begin() + 76);
    PutWord(bytes, 204, key);
    return bytes;
}

ServiceDisplayRecord ServiceDisplayRecord::FromBytes(std::span<const BYTE, kSize> bytes)
{
    ServiceDisplayRecord record;
    record.monitorNumber = Word(bytes, 0);
    record.serviceNumber = Word(bytes, 4);
    record.present = Word(bytes, 8);
    record.monitorId = Text(bytes, 12);
    record.serial = Text(bytes, 44);
    std::copy_n(bytes.begin() + 76, record.edid.size(), record.edid.begin());
    record.key = Word(bytes, 204);
    return record;
}

CSMSCDriver::CSMSCDriver()
{
    driverName_ = kDriverName;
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
        text.resize(strnlen(text.c_str(), text.size()));
        serviceDisplayCount_ = ParseDisplayCount(text);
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
        records.push_back(record);
    }
    return records;
}

BOOL CSMSCDriver::EnumerateDisplays()
{
    CObjectLock lock(*this);
    displays_.clear();
    for (DWORD i = 1; i <= kMaxServiceDisplays; ++i) {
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
    if (Platform::SetupDiGetDeviceRegistryProperty(set, device, SPDRP_DEVICEDESC, &description, 128)) {
        SdkDebugLog("UID: %s\n", description.c_str());
    } else {
        SdkDebugLog("ERROR: %d\n", static_cast<int>(Platform::GetLastError()));
    }
    HDEVKEY key = Platform::SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, Platform::KEY_READ);
    if (key == INVALID_DEVKEY_VALUE) {
        std::printf("ERROR:%lu\n", static_cast<unsigned long>(Platform::GetLastError()));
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
            break;
        }
        if (name == "EDID") {
            SdkDebugLog("Found value EDID\n");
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
        const bool asked = WriteToService(n, kSerialRead, sizeof kSerialRead, reply, &replyLength);
        Wait(200);
        BYTE answer[16] = {0x6F};
        DWORD answerLength = sizeof answer;
        const bool answered = ReadFromService(n, answer, &answerLength);
        Wait(150);
        // A display that did not answer has told no serial, so it matches nothing.
        if (!asked || !answered) {
            continue;
        }
        char text[12] = {};
        std::memcpy(text, answer + 5, 11);
        const std::string_view told(text, strnlen(text, 11));
        if (wanted.starts_with(told) || told.starts_with(wanted)) {
            return n;
        }
    }
    return 0;
}

BOOL CSMSCDriver::SendCommand(CDisplay* display, const BYTE* packet, DWORD length)
{
    if (!display || (!packet && length > 0) || length + 1 > Dravik::MaxPayload) {
        return FALSE;
    }
    CObjectLock lock(*this);
    const ServiceDisplayRecord record = MonitorInfoOf(display);
    std::vector<BYTE> bytes(packet, packet + length);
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
    std::memcpy(scratch.data(), buffer, asked);
    DWORD received = asked;
    const BOOL read = ReadFromService(record.serviceNumber, scratch.data(), &received);
    if (read) {
        std::memcpy(buffer, scratch.data(), received);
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
    static constexpr BYTE kVersionRequest[] = {0x51, 0x82, 0x01, 0xDF};
    bool supported = false;
    for (int attempt = 0; attempt < 3 && !supported; ++attempt) {
        std::array<BYTE, 28> reply{0x00, 0x00, 0x00, 0xDF};
        Lock();
        Wait(20);
        SendCommand(display, kVersionRequest, sizeof kVersionRequest);
        Wait(20);
        GetData(display, reply.data(), static_cast<DWORD>(reply.size()));
        Unlock();
        const BYTE major = reply[8];
        supported = major >= 1 && major <= 3;
    }
    if (supported) {
        display->SetDdcSupported(TRUE);
        if (const auto cache = GetDisplayCache()) {
            CObjectLock cacheLock(*cache);
            if (std::uint8_t* record = cache->Record(display->GetDisplayIndex())) {
                record[DisplayCache::kDdcFlag] = 1;
            }
        }
    }
    return supported ? TRUE : FALSE;
}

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
    if (lower.find("intel") != std::string::npos || lower.find("ati3") != std::string::npos) {
        const bool intel = lower.find("intel") != std::string::npos;
        std::vector<BYTE> vendor(intel ? kCuiRecordSize : kAmdRecordSize, 0);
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
        if (record.edid == edid) {
            const auto bytes = record.ToBytes();
            display->SetMonitorInfo(bytes.data());
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CSMSCDriver::SignalService(DWORD code, std::optional<std::uint32_t>* servicePid)
{
    if (servicePid) {
        servicePid->reset();
    }
    SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? Platform::OpenService(manager, Dravik::ServiceName,
                                                        SERVICE_USER_DEFINED_CONTROL | SERVICE_QUERY_STATUS)
                                : nullptr;
    if (!service) {
        SdkDebugLog("[%s][%s] Open SCM failed with error %u", kDriverName, "CSMSCDriver::SignalService",
                    static_cast<unsigned>(Platform::GetLastError()));
        if (manager) {
            Platform::CloseServiceHandle(manager);
        }
        return FALSE;
    }
    SERVICE_STATUS status;
    if (!Platform::ControlService(service, code, &status)) {
        SdkDebugLog("[%s][%s] Control Service failed with error %u", kDriverName, "CSMSCDriver::SignalService",
                    static_cast<unsigned>(Platform::GetLastError()));
    }
    if (servicePid) {
        *servicePid = Platform::QueryServiceProcessId(service);
    }
    Platform::CloseServiceHandle(service);
    Platform::CloseServiceHandle(manager);
    return TRUE;
}

bool CSMSCDriver::CallService(Pipe pipe, std::optional<std::uint32_t> servicePid, std::span<const std::uint8_t> request,
                              std::span<std::uint8_t> reply, std::size_t& received, int& retries)
{
    const std::string_view name = pipe == Pipe::Message ? Dravik::MessagePipe
                                  : pipe == Pipe::Write ? Dravik::WritePipe
                                                        : Dravik::ReadPipe;
    bool refusalLogged = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            Wait(kAttemptSpacingMs);
        }
        std::int32_t stranger = 0;
        std::size_t read = 0;
        const bool answered = Platform::CallNamedPipe(
            name, request, reply, read, Dravik::PipeTimeout, [&](const Platform::PeerCredentials& server) {
                if (servicePid && server.pid > 0 && static_cast<std::uint32_t>(server.pid) == *servicePid) {
                    return true;
                }
                stranger = server.pid;
                return false;
            });
        if (stranger != 0 && !refusalLogged) {
            SdkDebugLog("[%s][%s] Pipe served by process %d, not by the service; nothing sent\n", kDriverName,
                        "CSMSCDriver::CallService", static_cast<int>(stranger));
            refusalLogged = true;
        }
        if (answered) {
            received = read;
            retries = attempt;
            return true;
        }
    }
    retries = kAttempts;
    return false;
}

BOOL CSMSCDriver::WriteMessageToService(std::string_view text)
{
    const std::string message(text);
    SdkDebugLog("[%s][%s] \"%s\".", kDriverName, "CSMSCDriver::WriteMessageToService", message.c_str());
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::MessageControl, &servicePid);
    std::array<std::uint8_t, kMessageReply> reply{};
    std::size_t received = 0;
    int retries = 0;
    if (CallService(Pipe::Message, servicePid,
                    std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()), reply, received,
                    retries)) {
        SdkDebugLog("[%s][%s] SUCCESS(retry=%d)\n", kDriverName, "CSMSCDriver::WriteMessageToService", retries);
        return TRUE;
    }
    SdkDebugLog("[%s][%s] Writing Message Failed\n.\n", kDriverName, "CSMSCDriver::WriteMessageToService");
    return FALSE;
}

BOOL CSMSCDriver::WriteToService(DWORD number, const BYTE* payload, DWORD length, BYTE* reply, DWORD* replyLength)
{
    if ((!payload && length > 0) || length > Dravik::MaxPayload || !reply || !replyLength || *replyLength == 0) {
        return FALSE;
    }
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::WriteControl, &servicePid);
    const auto request = Dravik::EncodeWrite(number, std::span<const BYTE>(payload, length));
    std::size_t received = 0;
    int retries = 0;
    if (CallService(Pipe::Write, servicePid, request, std::span<std::uint8_t>(reply, *replyLength), received, retries)) {
        *replyLength = static_cast<DWORD>(received);
        SdkDebugLog("[%s][%s] SUCCESS(retry=%d)\n", kDriverName, "CSMSCDriver::WriteToService", retries);
        return TRUE;
    }
    *replyLength = 0;
    SdkDebugLog("[%s][%s] Failed", kDriverName, "CSMSCDriver::WriteToService");
    return FALSE;
}

BOOL CSMSCDriver::ReadFromService(DWORD number, BYTE* buffer, DWORD* length)
{
    if (!buffer || !length || *length == 0 || *length > Dravik::MaxRead) {
        return FALSE;
    }
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::ReadControl, &servicePid);
    const auto request = Dravik::EncodeRead(number, *length);
    std::size_t received = 0;
    int retries = 0;
    if (CallService(Pipe::Read, servicePid, request, std::span<std::uint8_t>(buffer, *length), received, retries)) {
        *length = static_cast<DWORD>(received);
        SdkDebugLog("[%s][%s] SUCCESS(retry=%d)\n", kDriverName, "CSMSCDriver::ReadFromService", retries);
        return TRUE;
    }
    SdkDebugLog("[%s][%s] Failed", kDriverName, "CSMSCDriver::ReadFromService");
    return FALSE;
}

BOOL CSMSCDriver::Lock()
{
    const int count = ++LockCounter();
    SdkDebugLog("[%s][%s] %d\n", kDriverName, "CSMSCDriver::Lock", count);
    return WriteMessageToService("Lock");
}

BOOL CSMSCDriver::Unlock()
{
    const int count = --LockCounter();
    SdkDebugLog("[%s][%s] %d\n", kDriverName, "CSMSCDriver::Unlock", count);
    if (count >= 1) {
        return TRUE;
    }
    LockCounter() = 0;
    WriteMessageToService("GPIO12_0");
    return TRUE;
}

CSMSCDriver* ServiceDriverInstance()
{
    auto& holder = Holder();
    std::lock_guard lock(holder.mutex);
    if (!holder.driver) {
        holder.driver = std::make_unique<CSMSCDriver>();
    }
    return holder.driver.get();
}
