#include "Vistrel/display/Capstring.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

using namespace DisplayCache;

namespace {

constexpr std::size_t kMaxCaps = 1023;

std::mutex& ObjectMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CCapstring>& Current()
{
    static std::shared_ptr<CCapstring> current;
    static const bool registered = (Platform::RegisterProcessReset([] {
        std::lock_guard lock(ObjectMutex());
        current.reset();
    }), true);
    (void)registered;
    return current;
}

using DdcTiming::Wait;

bool InHexRange(char c) { return c >= '0' && c <= 'F'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

std::uint8_t* RecordOf(CDisplay* display)
{
    const auto cache = GetDisplayCache();
    return cache && display ? cache->Record(display->GetDisplayIndex()) : nullptr;
}

// The value of `key(...)`: from the first occurrence up to the next ")".
bool FieldValue(const std::string& text, const char* key, std::string* value)
{
    const auto at = text.find(key);
    if (at == std::string::npos) {
        return false;
    }
    auto start = at + std::strlen(key);
    if (start < text.size() && text[start] == '(') {
        ++start;
    }
    const auto end = text.find(')', start);
    *value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

void StoreEntry(std::uint8_t* record, std::size_t listOffset, int index, const VcpEntry& entry)
{
    std::memcpy(record + listOffset + static_cast<std::size_t>(index) * kVcpEntrySize, &entry, sizeof entry);
}

} // namespace

std::shared_ptr<CCapstring> GetCapstring()
{
    std::lock_guard lock(ObjectMutex());
    return Current();
}

void CreateCapabilityStringObject()
{
    auto object = std::make_shared<CCapstring>();
    std::lock_guard lock(ObjectMutex());
    Current() = std::move(object);
}

void ReleaseCapabilityStringObject()
{
    std::lock_guard lock(ObjectMutex());
    Current().reset();
}

bool ParseCapabilitiesForCache(CDisplay* display)
{
    const auto object = GetCapstring();
    return object && object->ParseCapString(display);
}

int CCapstring::ParseHexPair(char low, char high) { return HexValue(high) * 16 + HexValue(low); }

BOOL CCapstring::ProbeDdc(CDisplay* display)
{
    CObjectLock lock(*this);
    if (!display) {
        return FALSE;
    }
    char vendor[64];
    DWORD vendorLength = sizeof vendor;
    if (const auto cache = GetDisplayCache()) {
        cache->GetDisplayInfo(display, 100, vendor, &vendorLength);
    }
    const BYTE request[4] = {0x51, 0x82, 0x01, 0xDF};
    DWORD length = sizeof request;
    if (!display->SendVcpCommand(request, &length)) {
        return FALSE;
    }
    Wait(DdcTiming::kProbeReplyWaitMs);
    BYTE reply[16] = {};
    DWORD replyLength = sizeof reply;
    return display->GetVCPReply(reply, &replyLength) && reply[0] == 0x6E ? TRUE : FALSE;
}

BOOL CCapstring::SendCapabilitiesRequest(CDisplay* display, DWORD port, DWORD offset)
{
    CObjectLock lock(*this);
    const std::uint8_t* record = RecordOf(display);
    if (!record || !record[kDdcFlag] || port == 0) {
        return FALSE;
    }
    const BYTE request[5] = {0x51, 0x83, 0xF3, static_cast<BYTE>(offset >> 8), static_cast<BYTE>(offset & 0xFF)};
    DWORD length = sizeof request;
    return display->SendVcpCommand(request, &length);
}

BOOL CCapstring::ReadCapabilitiesSegment(CDisplay* display, DWORD offset, std::string& text, DWORD size)
{
    CObjectLock lock(*this);
    if (!display) {
        return FALSE;
    }
    std::vector<BYTE> reply(std::min<DWORD>(std::max<DWORD>(size, 1), 128), 0);
    std::memcpy(reply.data(), text.data(), std::min(text.size(), reply.size()));
    DWORD length = static_cast<DWORD>(reply.size());
    if (!display->GetVCPReply(reply.data(), &length) || reply.size() < 5 || reply[0] != 0x6E || reply[2] != 0xE3 ||
        ((reply[3] << 8) | reply[4]) != static_cast<int>(offset)) {
        return FALSE;
    }
    const std::size_t l = reply[1] & 0x7F;
    // The segment and its checksum must lie inside the bytes read.
    if (l < 3 || l + 3 > reply.size()) {
        return FALSE;
    }
    if (l == 3) {
        text.clear();
        return TRUE;
    }
    BYTE checksum = 0x50;
    for (std::size_t i = 0; i <= l + 1; ++i) {
        checksum ^= reply[i];
    }
    checksumError_ = checksum != reply[l + 2] ? 1 : 0;
    text.assign(reinterpret_cast<const char*>(reply.data()) + 5, l - 3);
    return TRUE;
}

BOOL CCapstring::getCaps(CDisplay* display, char* buffer, DWORD* length)
{
    CObjectLock lock(*this);
    TraceDetail(5, "Entering GetCaps_internal\n");
    std::uint8_t* record = RecordOf(display);
    if (!buffer || !length || !record) {
        return FALSE;
    }
    const auto started = Platform::GetClock().TickCount64();
    const DWORD port = ReadU32(record, kPort);
    TraceDetail(5, "Current Display: %d Using Port 0x%x \n", static_cast<int>(display->GetDisplayIndex()), port);
    if (record[kCapsCached]) {
        const DWORD cached = std::min<DWORD>(ReadU32(record, kCapsLength), kCapsString.width);
        if (*length >= cached) {
            std::memcpy(buffer, record + kCapsString.offset, cached);
        }
        TraceDetail(5, "GetCapS Current Display capQueryDone TRUE\n");
        return TRUE;
    }
    if (!ProbeDdc(display)) {
        return FALSE;
    }
    TraceMain(0, "Begin Cap String Query\n");
    TraceMain(0, "Get Capabilities String \n");
    std::string obtained;
    CDriver* driver = display->GetDriver();
    if (driver && driver->IsDdcVerified()) {
        DWORD size = 0;
        if (!driver->GetCapStringSize(display, &size) || size < 1 || size > 1024) {
            return FALSE;
        }
        std::vector<char> text(1025, 0);
        if (!driver->GetCapString(display, text.data(), size)) {
            return FALSE;
        }
        obtained.assign(text.data(), strnlen(text.data(), size));
        std::memcpy(buffer, obtained.data(), std::min<std::size_t>(obtained.size(), *length));
        TraceDetail(5, "CCapstring::getCaps(), successfully get cap string from monitor %d\n",
                    static_cast<int>(display->GetDisplayIndex()));
    } else {
        std::string assembly;
        DWORD offset = 0;
        int t = 1;
        bool ended = false;
        while (!ended) {
            if (t >= segmentTries_) {
                TraceMain(0, "End Cap String Query\n");
                return FALSE;
            }
            Wait(DdcTiming::kSegmentStepMs * t);
            TraceMain(0, "Send Segment Port 0x%x Offset 0x%x\n", port, offset);
            TraceMain(0, "Segment Retries %d\n", t);
            std::string accepted;
            bool valid = false;
            for (int round = 0; round < DdcTiming::kSegmentRounds; ++round) {
                SendCapabilitiesRequest(display, port, offset);
                TraceDetail(5, "SendSegmentCommand=>Offset:%d \n", static_cast<int>(offset));
                Wait(DdcTiming::kSegmentReplyWaitMs);
                std::string first(1, '\x6F');
                valid = ReadCapabilitiesSegment(display, offset, first, 60);
                if (!valid || !checksumError_) {
                    accepted = first;
                    break;
                }
                SendCapabilitiesRequest(display, port, offset);
                Wait(DdcTiming::kSegmentVerifyWaitMs);
                std::string second(1, '\x6F');
                const bool again = ReadCapabilitiesSegment(display, offset, second, 96);
                accepted = first;
                if (again && second == first) {
                    break;
                }
            }
            if (!valid) {
                TraceDetail(0, "Read Segment Failed\n");
                ++t;
                continue;
            }
            if (accepted.empty()) {
                ended = true;
                break;
            }
            // A string past the 1024-byte buffer is not read on, and not cached.
            if (assembly.size() + accepted.size() > kMaxCaps) {
                TraceMain(0, "End Cap String Query\n");
                return FALSE;
            }
            assembly += accepted;
            offset += static_cast<DWORD>(accepted.size());
            t = 1;
        }
        if (*length >= offset) {
            std::memcpy(buffer, assembly.data(), assembly.size());
            if (*length > offset) {
                buffer[offset] = '\0';
            }
            *length = offset;
        }
        TraceDetail(5, "CCapstring::getCaps(), successfully get cap string from monitor %d\n",
                    static_cast<int>(display->GetDisplayIndex()));
        obtained = assembly;
    }
    for (char& c : obtained) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7F) {
            c = ' ';
        }
    }
    if (obtained.size() <= kMaxCaps) {
        WriteText(record, kCapsString, obtained);
        WriteU32(record, kCapsLength, static_cast<std::uint32_t>(obtained.size() + 1));
        record[kCapsCached] = 1;
    }
    TraceMain(0, "Total Elapsed Time to GetCapabilities String: %d ms\n",
              static_cast<int>(Platform::GetClock().TickCount64() - started));
    TraceMain(0, "End Cap String Query\n");
    return TRUE;
}

BOOL CCapstring::setCapsToCache(CDisplay* display, const char* text, DWORD length)
{
    CObjectLock lock(*this);
    std::uint8_t* record = RecordOf(display);
    if (!record || !text) {
        return FALSE;
    }
    TraceDetail(5, "CCapstring::setCapsToCache(), get cap string from registry for monitor %d\n",
                static_cast<int>(display->GetDisplayIndex()));
    // A text without its NUL ends at its length, and the length claims no more than is kept.
    WriteText(record, kCapsString, std::string(text, strnlen(text, std::min<std::size_t>(length, kMaxCaps))));
    WriteU32(record, kCapsLength, std::min<DWORD>(length, kCapsString.width));
    record[kCapsCached] = 1;
    return TRUE;
}

BOOL CCapstring::ResetParsed(CDisplay* display)
{
    CObjectLock lock(*this);
    const auto cache = GetDisplayCache();
    std::uint8_t* record = RecordOf(display);
    if (!record || !cache->IsValid()) {
        return FALSE;
    }
    record[kCapsParsed] = 0;
    return TRUE;
}

DWORD CCapstring::GetCapStringLength(CDisplay* display)
{
    CObjectLock lock(*this);
    std::uint8_t* record = RecordOf(display);
    if (!record) {
        return 0;
    }
    if (record[kCapsCached]) {
        return ReadU32(record, kCapsLength);
    }
    if ((ReadU32(record, kCapsAttempts) & 0xFF) < DdcTiming::kCapsReadAttempts && ProbeDdc(display)) {
        char buffer[1024];
        DWORD length = sizeof buffer;
        getCaps(display, buffer, &length);
        return record[kCapsCached] ? ReadU32(record, kCapsLength) : 0;
    }
    return 0;
}

VcpEntry CCapstring::Entry(CDisplay* display, DWORD index, std::size_t listOffset)
{
    VcpEntry entry;
    const auto cache = GetDisplayCache();
    const std::uint8_t* record = RecordOf(display);
    if (record && index < kVcpEntries && cache->IsValid()) {
        std::memcpy(&entry, record + listOffset + static_cast<std::size_t>(index) * kVcpEntrySize, sizeof entry);
    }
    return entry;
}

VcpEntry CCapstring::GetDiscreteVcpEntry(CDisplay* display, DWORD index) { return Entry(display, index, kDiscreteList); }

VcpEntry CCapstring::GetContinuousVcpEntry(CDisplay* display, DWORD index)
{
    return Entry(display, index, kContinuousList);
}

BOOL CCapstring::ParseCapString(CDisplay* display)
{
    CObjectLock lock(*this);
    discreteCount_ = 0;
    continuousCount_ = 0;
    std::uint8_t* record = RecordOf(display);
    if (!record) {
        return FALSE;
    }
    if (!record[kCapsCached]) {
        const std::uint32_t attempts = ReadU32(record, kCapsAttempts);
        if ((attempts & 0xFF) >= DdcTiming::kCapsReadAttempts) {
            return FALSE;
        }
        WriteU32(record, kCapsAttempts, attempts + 1);
    }
    std::vector<char> buffer(1025, 0);
    bool read = false;
    for (int attempt = 0; attempt < DdcTiming::kCapsReadsPerParse && !read; ++attempt) {
        DWORD length = 1024;
        read = getCaps(display, buffer.data(), &length);
    }
    if (!read) {
        return FALSE;
    }
    std::string text(buffer.data(), strnlen(buffer.data(), 1024));

    if (const auto bin = text.find("bin"); bin != std::string::npos) {
        std::size_t n = 0;
        for (std::size_t i = bin + 4; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000; ++i) {
            n = n * 10 + static_cast<std::size_t>(text[i] - '0');
        }
        const std::string before = text.substr(0, std::min<std::size_t>(bin, 512));
        // The skip may not pass the end of the text.
        const std::size_t resume = std::min(text.size(), bin + n + 10);
        text = before + text.substr(resume, 512);
    }

    int balance = 0;
    for (char c : text) {
        balance += c == '(' ? 1 : (c == ')' ? -1 : 0);
    }
    if (balance < 0) {
        TraceDetail(0, "In the capability string there are one or more missing open braces\n");
    } else if (balance > 0) {
        text.append(static_cast<std::size_t>(balance), ')');
    }

    struct TextField {
        const char* key;
        Field field;
        bool defaultsToNa;
    };
    const TextField fields[] = {{"model", kModel, false},       {"type", kType, false},
                                {"mccs_ver", kMccsVersion, true}, {"mpu_ver", kMpuVersion, true},
                                {"asset_eep", kAssetEeprom, true}, {"mswhql", kWhql, false}};
    std::string value;
    if (FieldValue(text, "prot", &value) || FieldValue(text, "port", &value)) {
        WriteText(record, kProtocol, value);
    }
    for (const auto& f : fields) {
        if (FieldValue(text, f.key, &value)) {
            WriteText(record, f.field, value); // cut to the field's width
        } else if (f.defaultsToNa) {
            WriteText(record, f.field, "n/a");
        }
    }

    std::memset(record + kDiscreteList, 0, kVcpEntries * kVcpEntrySize);
    std::memset(record + kContinuousList, 0, kVcpEntries * kVcpEntrySize);
    auto key = text.find("vcp");
    if (key == std::string::npos) {
        key = text.find("VCP");
    }
    if (key != std::string::npos) {
        std::size_t pos = key + 3;
        if (pos < text.size() && text[pos] == '(') {
            ++pos;
        }
        int depth = 1;
        int skips = 0;
        const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
        while (depth != 0 && skips < 255 && pos < text.size()) {
            bool consumed = false;
            if (at(pos) == '(') {
                ++depth;
                ++pos;
                consumed = true;
            }
            if (at(pos) == ')') {
                --depth;
                ++pos;
                consumed = true;
                if (depth == 0) {
                    break;
                }
            }
            if (at(pos) == ' ') {
                ++pos;
                consumed = true;
            }
            if (InHexRange(at(pos))) {
                VcpEntry entry;
                entry.code = static_cast<std::uint32_t>(ParseHexPair(at(pos + 1), at(pos)));
                pos += 2;
                consumed = true;
                if (at(pos) == '(') {
                    ++pos;
                    int values = 0;
                    while (pos < text.size() && at(pos) != ')') {
                        if (!InHexRange(at(pos))) {
                            ++pos;
                            continue;
                        }
                        int v = HexValue(at(pos));
                        if (InHexRange(at(pos + 1))) {
                            v = ParseHexPair(at(pos + 1), at(pos));
                            ++pos;
                        }
                        ++pos;
                        if (values < 32) {
                            entry.values[values++] = v;
                        }
                    }
                    if (at(pos) == ')') {
                        ++pos;
                    }
                    if (discreteCount_ < static_cast<int>(kVcpEntries)) {
                        StoreEntry(record, kDiscreteList, discreteCount_++, entry);
                    }
                } else if (entry.code != 0) {
                    entry.continuous = 1;
                    if (continuousCount_ < static_cast<int>(kVcpEntries)) {
                        StoreEntry(record, kContinuousList, continuousCount_++, entry);
                    }
                } else {
                    codeZero_ = 1;
                }
            }
            if (!consumed) {
                ++skips;
                ++pos;
            }
        }
    }
    record[kCapsParsed] = 1;
    return TRUE;
}
