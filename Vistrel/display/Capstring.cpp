/*
 * Brings a monitor's capability string into its display cache record and from there into parsed
 * fields and code lists. ParseCapString gets its text through TextToParse and getCaps; getCaps
 * answers from the record when the string is cached, else probes the monitor and reads through the
 * driver or segment by segment over DDC/CI. ParseCapabilities turns the text into values, which
 * StoreParsed writes to the record. Operations that talk to the monitor hold the object's
 * re-entrant lock and so can call one another. A separate mutex guards the pointer to the current
 * object.
 */
#include "Vistrel/display/Capstring.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/core/features/VcpCodes.h"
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

// Counts characters without the NUL: a text of 1023 is still kept, and CacheReadString then
// records its length as 1024.
constexpr std::size_t kMaxCaps = 1023;
// A reply buffer starts with this byte, so a transport that read nothing is seen.
constexpr char kUnreadMarker = '\x6F';
// Reply bytes read for a segment, and for its second read when the checksum was wrong.
constexpr DWORD kFirstReadSize = 60;
constexpr DWORD kVerifyReadSize = 96;

std::mutex& ObjectMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The caller holds ObjectMutex, since the reference returned is used unguarded. The first call
// registers a reset handler that takes the same mutex, so the handler must not run during
// registration.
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

// Null without a cache or display, and for an index the cache has no record for. The pointer leads
// into the cache's block and does not keep the cache alive.
std::uint8_t* RecordOf(CDisplay* display)
{
    const auto cache = GetDisplayCache();
    return cache && display ? cache->Record(display->GetDisplayIndex()) : nullptr;
}

// The list area cleared, then the entries in order (the parser kept at most what it holds).
void StoreList(std::uint8_t* record, std::size_t listOffset, const std::vector<VcpEntry>& entries)
{
    // The whole area is cleared first because a shorter list would otherwise leave the tail of the
    // previous one: 3 codes stored after 40 must not be followed by 37 old ones.
    std::memset(record + listOffset, 0, kVcpEntries * kVcpEntrySize);
    const std::size_t count = std::min<std::size_t>(entries.size(), kVcpEntries);
    if (count > 0) { // an empty list has no data to copy from
        std::memcpy(record + listOffset, entries.data(), count * kVcpEntrySize);
    }
}

// The cached string, when the caller's buffer holds it.
void CopyCached(const std::uint8_t* record, char* buffer, DWORD length)
{
    // The stored length is cut to the field's width so that the copy stays inside the field. A
    // caller's buffer shorter than that is left untouched.
    const DWORD cached = std::min<DWORD>(ReadU32(record, kCapsLength), kCapsString.width);
    if (length >= cached) {
        std::memcpy(buffer, record + kCapsString.offset, cached);
    }
}

// A string read from the monitor: control characters become blanks; kept with
// its terminator counted when it fits the record.
void CacheReadString(std::uint8_t* record, std::string text)
{
    // Bytes above 0x7F become blanks too, while 0x7F itself stays. Only this copy changes: the
    // caller of getCaps has already been given the characters as they were read.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7F) {
            c = ' ';
        }
    }
    // A text of 300 characters is recorded with length 301. A longer text than fits leaves the
    // flag unset, so the next getCaps asks the monitor again.
    if (text.size() <= kMaxCaps) {
        WriteText(record, kCapsString, text);
        WriteU32(record, kCapsLength, static_cast<std::uint32_t>(text.size() + 1));
        record[kCapsCached] = 1;
    }
}

} // namespace

// Hands out a shared copy, so an object in use outlives a release or replacement made meanwhile.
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

// Code 00 without values goes into neither list, and an unused entry also has code 0, so this flag
// is the only trace of it.
bool CCapstring::CodeZeroSeen(const CDisplay* display)
{
    CObjectLock lock(*this);
    return display && display->GetDisplayIndex() < codeZero_.size() && codeZero_[display->GetDisplayIndex()];
}

bool ParseCapabilitiesForCache(CDisplay* display)
{
    const auto object = GetCapstring();
    return object && object->ParseCapString(display);
}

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
    // In DDC/CI framing 0x82 is the length byte, its high bit set over a count of 2: the Get VCP
    // opcode 0x01 and the code asked for.
    const BYTE request[4] = {0x51, 0x82, 0x01, Lumira::VcpCode::VcpVersion};
    DWORD length = sizeof request;
    if (!display->SendVcpCommand(request, &length)) {
        return FALSE;
    }
    Wait(DdcTiming::kProbeReplyWaitMs);
    BYTE reply[16] = {};
    DWORD replyLength = sizeof reply;
    // Only the reply's first byte is tested, the display's address in DDC/CI. That the monitor
    // answers is what counts; the version it gives is not looked at.
    return display->GetVCPReply(reply, &replyLength) && reply[0] == 0x6E ? TRUE : FALSE;
}

BOOL CCapstring::SendCapabilitiesRequest(CDisplay* display, DWORD port, DWORD offset)
{
    CObjectLock lock(*this);
    const std::uint8_t* record = RecordOf(display);
    if (!record || !record[kDdcFlag] || port == 0) {
        return FALSE;
    }
    // Three bytes follow the length byte: the capabilities opcode 0xF3 and the offset, high byte
    // first. Offset 300 is sent as 0x01 0x2C.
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
    // The caller's marker goes in first: if the transport writes nothing, byte 0 is still 0x6F and
    // fails the address test below.
    std::memcpy(reply.data(), text.data(), std::min(text.size(), reply.size()));
    DWORD length = static_cast<DWORD>(reply.size());
    // The size test must come before the indexed bytes. The reply repeats the offset asked for, so
    // a late answer to another request is refused instead of being joined in the wrong place.
    if (!display->GetVCPReply(reply.data(), &length) || reply.size() < 5 || reply[0] != 0x6E || reply[2] != 0xE3 ||
        ((reply[3] << 8) | reply[4]) != static_cast<int>(offset)) {
        return FALSE;
    }
    // The low 7 bits count the opcode, two offset bytes and the characters. A 60-byte read
    // therefore accepts at most 57, which is 54 characters.
    const std::size_t l = reply[1] & 0x7F;
    // The segment and its checksum must lie inside the bytes read.
    if (l < 3 || l + 3 > reply.size()) {
        return FALSE;
    }
    // No characters means the string has ended, which ReadSegments sees as an empty segment. This
    // returns before the checksum step, so checksumError_ keeps its earlier value.
    if (l == 3) {
        text.clear();
        return TRUE;
    }
    // DDC/CI seeds a reply's checksum with 0x50. With l = 35, bytes 0 to 36 are combined, byte 37
    // is the checksum and the 32 characters are bytes 5 to 36.
    BYTE checksum = 0x50;
    for (std::size_t i = 0; i <= l + 1; ++i) {
        checksum ^= reply[i];
    }
    // A wrong checksum does not fail the call: the text is still returned, and ReadCheckedSegment
    // decides whether to ask again.
    checksumError_ = checksum != reply[l + 2] ? 1 : 0;
    text.assign(reinterpret_cast<const char*>(reply.data()) + 5, l - 3);
    return TRUE;
}

std::optional<std::string> CCapstring::ReadFromDriver(CDisplay* display, char* buffer, DWORD length)
{
    CDriver* driver = display->GetDriver();
    DWORD size = 0;
    if (!driver->GetCapStringSize(display, &size) || size < 1 || size > kCapsString.width) {
        return std::nullopt;
    }
    // The driver is given the whole buffer: the string and its NUL.
    std::vector<char> text(kCapsString.width + 1, 0);
    if (!driver->GetCapString(display, text.data(), static_cast<DWORD>(text.size()))) {
        return std::nullopt;
    }
    // The text ends at its NUL or at the size the driver reported, whichever comes first. The copy
    // to the caller adds no terminator.
    std::string obtained(text.data(), strnlen(text.data(), size));
    std::memcpy(buffer, obtained.data(), std::min<std::size_t>(obtained.size(), length));
    return obtained;
}

bool CCapstring::ReadCheckedSegment(CDisplay* display, DWORD port, DWORD offset, std::string* segment)
{
    bool valid = false;
    // A round ends the loop when the reply is not valid, when its checksum is right, or when a
    // second read gives the same text. If the rounds run out, the last round's first read stands.
    for (int round = 0; round < DdcTiming::kSegmentRounds; ++round) {
        // A request that did not go out shows as a reply that is not valid.
        static_cast<void>(SendCapabilitiesRequest(display, port, offset));
        TraceDetail(5, "SendSegmentCommand=>Offset:%d \n", static_cast<int>(offset));
        Wait(DdcTiming::kSegmentReplyWaitMs);
        std::string first(1, kUnreadMarker);
        valid = ReadCapabilitiesSegment(display, offset, first, kFirstReadSize);
        *segment = first;
        // checksumError_ must be tested here, because the second read below overwrites it.
        if (!valid || !checksumError_) {
            break;
        }
        static_cast<void>(SendCapabilitiesRequest(display, port, offset));
        Wait(DdcTiming::kSegmentVerifyWaitMs);
        std::string second(1, kUnreadMarker);
        if (ReadCapabilitiesSegment(display, offset, second, kVerifyReadSize) && second == first) {
            break;
        }
    }
    return valid;
}

std::optional<std::string> CCapstring::ReadSegments(CDisplay* display, DWORD port, char* buffer, DWORD* length)
{
    std::string assembly;
    DWORD offset = 0;
    int t = 1;
    while (true) {
        // t starts at 1, so a limit of 5 allows four attempts at an offset, and a limit of 1 reads
        // nothing.
        if (t >= segmentTries_) {
            TraceMain(0, "End Cap String Query\n");
            return std::nullopt;
        }
        // The pause grows with each failure at the same offset: one step, then two, then three.
        Wait(DdcTiming::kSegmentStepMs * t);
        TraceMain(0, "Send Segment Port 0x%x Offset 0x%x\n", port, offset);
        TraceMain(0, "Segment Retries %d\n", t);
        std::string segment;
        if (!ReadCheckedSegment(display, port, offset, &segment)) {
            TraceDetail(0, "Read Segment Failed\n");
            ++t;
            continue;
        }
        if (segment.empty()) {
            break;
        }
        // A string past the 1024-byte buffer is not read on, and not cached.
        if (assembly.size() + segment.size() > kMaxCaps) {
            TraceMain(0, "End Cap String Query\n");
            return std::nullopt;
        }
        assembly += segment;
        // The offset equals the characters gathered so far. Segments of 32, 32 and 10 are asked
        // for at 0, 32 and 64, and the empty reply at 74 ends the string.
        offset += static_cast<DWORD>(segment.size());
        t = 1;
    }
    // The caller gets the whole string or nothing, with a length that leaves out the NUL. The
    // string is returned either way, so getCaps can cache it even when the buffer was too small.
    if (*length >= offset) {
        std::memcpy(buffer, assembly.data(), assembly.size());
        if (*length > offset) {
            buffer[offset] = '\0';
        }
        *length = offset;
    }
    return assembly;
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
    // Tested before the probe, so a cached string costs no traffic to the monitor.
    if (record[kCapsCached]) {
        CopyCached(record, buffer, *length);
        TraceDetail(5, "GetCapS Current Display capQueryDone TRUE\n");
        return TRUE;
    }
    if (!ProbeDdc(display)) {
        return FALSE;
    }
    TraceMain(0, "Begin Cap String Query\n");
    TraceMain(0, "Get Capabilities String \n");
    CDriver* driver = display->GetDriver();
    // When a verified driver fails, the segments are not tried instead; a missing or unverified
    // driver leads straight to them.
    const std::optional<std::string> obtained = driver && driver->IsDdcVerified()
                                                    ? ReadFromDriver(display, buffer, *length)
                                                    : ReadSegments(display, port, buffer, length);
    if (!obtained) {
        return FALSE;
    }
    TraceDetail(5, "CCapstring::getCaps(), successfully get cap string from monitor %d\n",
                static_cast<int>(display->GetDisplayIndex()));
    CacheReadString(record, *obtained);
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
    // The length recorded is the caller's, not one measured from the text. The parsed fields and
    // lists stay as they were until ParseCapString runs.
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
    // Only the flag is cleared. The cached string stays, so the next parse needs no new read.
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
    // The attempts are checked here but not raised; TextToParse does the counting.
    if ((ReadU32(record, kCapsAttempts) & 0xFF) < DdcTiming::kCapsReadAttempts && ProbeDdc(display)) {
        char buffer[1024];
        DWORD length = sizeof buffer;
        // The record's read flag tells whether the string came.
        static_cast<void>(getCaps(display, buffer, &length));
        return record[kCapsCached] ? ReadU32(record, kCapsLength) : 0;
    }
    return 0;
}

// Answers an all-zero entry when there is no record, the index is past the list or the cache is
// not marked valid. Places beyond the stored codes read the same, as StoreList clears them.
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

std::optional<std::string> CCapstring::TextToParse(CDisplay* display, std::uint8_t* record)
{
    if (!record[kCapsCached]) {
        const std::uint32_t attempts = ReadU32(record, kCapsAttempts);
        if (static_cast<int>(attempts & 0xFF) >= DdcTiming::kCapsReadAttempts) {
            return std::nullopt;
        }
        // Counted before reading, so a failed read uses up an attempt too. One attempt covers all
        // the getCaps calls of the loop below, and a cached string costs none.
        WriteU32(record, kCapsAttempts, attempts + 1);
    }
    // Zero-filled and one byte longer than the length passed on, so the text is terminated even
    // when getCaps adds no NUL.
    std::vector<char> buffer(kCapsString.width + 1, 0);
    for (int read = 0; read < DdcTiming::kCapsReadsPerParse; ++read) {
        DWORD length = kCapsString.width;
        if (getCaps(display, buffer.data(), &length)) {
            return std::string(buffer.data(), strnlen(buffer.data(), kCapsString.width));
        }
    }
    return std::nullopt;
}

void CCapstring::StoreParsed(std::uint8_t* record, const ParsedCapabilities& parsed)
{
    // A key the text lacks leaves the field's earlier value in the record.
    const auto keep = [record](Field field, const std::optional<std::string>& value) {
        if (value) {
            WriteText(record, field, *value); // cut to the field's width
        }
    };
    keep(kProtocol, parsed.protocol);
    keep(kModel, parsed.model);
    keep(kType, parsed.type);
    WriteText(record, kMccsVersion, parsed.mccsVersion);
    WriteText(record, kMpuVersion, parsed.mpuVersion);
    WriteText(record, kAssetEeprom, parsed.assetEeprom);
    keep(kWhql, parsed.whql);
    StoreList(record, kDiscreteList, parsed.discrete);
    StoreList(record, kContinuousList, parsed.continuous);
    // These counts belong to the object, not to a display: the next parse, for whichever display,
    // replaces them.
    discreteCount_ = static_cast<int>(parsed.discrete.size());
    continuousCount_ = static_cast<int>(parsed.continuous.size());
}

BOOL CCapstring::ParseCapString(CDisplay* display)
{
    CObjectLock lock(*this);
    // Reset before the first exit, so a failed parse counts 0.
    discreteCount_ = 0;
    continuousCount_ = 0;
    std::uint8_t* record = RecordOf(display);
    if (!record) {
        return FALSE;
    }
    // Until a parse succeeds the display lists nothing.
    codeZero_[display->GetDisplayIndex()] = false;
    const std::optional<std::string> text = TextToParse(display, record);
    if (!text) {
        return FALSE;
    }
    const ParsedCapabilities parsed = ParseCapabilities(*text);
    codeZero_[display->GetDisplayIndex()] = parsed.codeZero;
    if (parsed.missingOpenBraces) {
        TraceDetail(0, "In the capability string there are one or more missing open braces\n");
    }
    StoreParsed(record, parsed);
    // Set after the fields and lists are written, so the flag never precedes the data it stands
    // for.
    record[kCapsParsed] = 1;
    return TRUE;
}
