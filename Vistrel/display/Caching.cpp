/*
 * Answers numbered questions about a display as text, from records in a named shared memory block
 * that ends in a trailer with counts and a valid flag. GetDisplayInfo finds the record under the
 * object's lock; Answer then decodes EDID bytes, returns stored text, or asks the monitor over VCP
 * and stores the reply. Results are 0 or negative: -1 for no display or record, -2 for an unknown
 * item or absent name, -3 for an item without text here, -4 for a buffer that does not fit.
 */
#include "Vistrel/display/Caching.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/display/Capstring.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/EdidRecord.h"
#include "Vistrel/display/PnpVendorNames.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/TraceLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace DisplayCache;

namespace {

std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CCaching>& Current()
{
    static std::shared_ptr<CCaching> cache;
    return cache;
}

template <class... Args>
std::string Format(const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

const BYTE* Edid(const std::uint8_t* record) { return record + kEdid; }

LumiraSDK::sEDID_V1 Block(const BYTE* edid) { return LumiraSDK::sEDID_V1::FromBytes({edid, kEdidSize}); }

std::string ManufacturerId(const BYTE* edid) { return Block(edid).GetPnpId().substr(0, 3); }

// The 13 text bytes of a descriptor (bytes 0, 1 and 4 zero, byte 3 the tag), cut at its terminator.
std::string DescriptorText(const BYTE* descriptor)
{
    const char* text = reinterpret_cast<const char*>(descriptor + 5);
    return std::string(text, strnlen(text, 13));
}

bool IsDescriptor(const BYTE* descriptor, BYTE tag)
{
    return descriptor[0] == 0 && descriptor[1] == 0 && descriptor[3] == tag && descriptor[4] == 0;
}

std::string CutAtLineFeed(std::string text)
{
    if (const auto lf = text.find('\n'); lf != std::string::npos) {
        text.resize(lf);
    }
    return text;
}

// Two vendor ids have rules that use only the number in bytes 12 to 15. For the others a 0xFF text
// descriptor wins, and the number is the fallback.
std::string SerialNumber(const BYTE* edid)
{
    const std::string id = Platform::ToUpperAscii(ManufacturerId(edid));
    std::int32_t s;
    std::memcpy(&s, edid + 12, 4);
    if (id == "GSM") {
        // The last three digits stay decimal and the thousands become two base-34 digits: 123456
        // splits into 123 and 456, 123 is 3 * 34 + 21, and the answer is 3M456. Below 1000 only
        // three digits remain, so 45 gives 045.
        const int a = s / 1000;
        const int r = s % 1000;
        const std::string high = a ? Base34Digit(a / 34) : "";
        const std::string low = a ? Base34Digit(a % 34) : "";
        return high + low + Format("%03d", r);
    }
    if (id == "HIQ") {
        const std::string hex = Format("%x%x%x%x", edid[15], edid[14], edid[13], edid[12]).substr(0, 8);
        return Format("%d", static_cast<int>(std::strtoul(hex.c_str(), nullptr, 16)));
    }
    std::string answer;
    for (int k = 0; k < 4; ++k) {
        // Four 18-byte descriptors start at bytes 54, 72, 90 and 108. The loop runs on after a
        // match, so the last serial descriptor decides.
        const BYTE* descriptor = edid + 54 + 18 * k;
        if (!IsDescriptor(descriptor, 0xFF)) {
            continue;
        }
        const std::string text = DescriptorText(descriptor);
        if (id == "ACR") {
            const std::string prefix = text.size() > 3 && text[3] == '0' ? "ET" : "MM";
            const std::string tail = text.size() > 8 ? text.substr(8, 4) : "";
            // The composition must fit the 24-byte buffer it is built in.
            answer = (prefix + text + Format("%X", static_cast<unsigned>(s)) + tail).substr(0, 23);
        } else {
            answer = CutAtLineFeed(text);
        }
    }
    if (!answer.empty()) {
        return answer;
    }
    if (id == "BNQ") {
        // Each 16-bit half is printed in decimal, high half first: halves of 1 and 300 give
        // 00010300.
        return Format("%04d%04d", (edid[15] << 8) | edid[14], (edid[13] << 8) | edid[12]);
    }
    return Format("%02X%02X%02X%02X", edid[12], edid[13], edid[14], edid[15]);
}

// Decodes the first detailed timing when bit 1 of byte 24 is set; otherwise all three numbers stay
// 0.
std::string PreferredTiming(const BYTE* e)
{
    unsigned h = 0, v = 0, refresh = 0;
    if (e[24] & 0x02) {
        // The low 8 bits have their own byte and the upper 4 share one: 0x80 in byte 56 and 0x7 in
        // the high half of byte 58 give 0x780, or 1920 pixels.
        h = e[56] + ((e[58] >> 4) << 8);
        const unsigned hBlank = e[57] + ((e[58] & 15) << 8);
        v = e[59] + ((e[61] >> 4) << 8);
        const unsigned vBlank = e[60] + ((e[61] & 15) << 8);
        const unsigned long long clock = e[54] | (e[55] << 8);
        const unsigned long long total = static_cast<unsigned long long>(h + hBlank) * (v + vBlank);
        // The clock counts units of 10 kHz: 14850 * 10000 / (2200 * 1125) is 60. The division
        // truncates, so 59.94 Hz shows as 59; a zero total gives 0 instead of dividing by zero.
        refresh = clock && total ? static_cast<unsigned>(clock * 10000 / total) : 0;
    }
    return Format("%ux %u @%2u Hz", h, v, refresh);
}

// Items 126 to 129: red, green, blue and white.
std::string ChromaticityText(const BYTE* edid, int item)
{
    const auto c = Block(edid).GetChromaticity();
    switch (item) {
    case 126: return Format("Rx %.3f - Ry %.3f", c.redX, c.redY);
    case 127: return Format("Gx %.3f - Gy %.3f", c.greenX, c.greenY);
    case 128: return Format("Bx %.3f - By %.3f", c.blueX, c.blueY);
    default: return Format("Wx %.3f - Wy %.3f", c.whiteX, c.whiteY);
    }
}

const char* ControllerName(unsigned code)
{
    static const char* const names[] = {"Conexant", "Genesis", "Macronix", "MRT", "Mstar", "Myson", "Philips", "PixelWorks",
                                        "RealTek", "Sage", "Silicon Image", "SmartASIC", "STMicro", "Topro", "Trumpion",
                                        "Welltrend"};
    return code >= 1 && code <= 16 ? names[code - 1] : "Unknown";
}

int Copy(const std::string& text, char* buffer, DWORD* length)
{
    // The size must stay below the length because the terminator needs a byte: 12 characters need
    // a length of 13. On failure the buffer is left untouched, not filled in part.
    if (!buffer || !length || text.size() >= *length) {
        return -4;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace

std::shared_ptr<CCaching> GetDisplayCache()
{
    std::lock_guard lock(CacheMutex());
    // Returned by copy, so a caller's cache stays alive when SetDisplayCache swaps in another.
    return Current();
}

void SetDisplayCache(std::shared_ptr<CCaching> cache)
{
    std::lock_guard lock(CacheMutex());
    Current() = std::move(cache);
}

std::string Base34Digit(int value)
{
    static const char symbols[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    return value >= 0 && value < 34 ? std::string(1, symbols[value]) : std::string();
}

CCaching::CCaching(const std::string& appName)
{
    char name[260];
    std::snprintf(name, sizeof name, "%s_TestEnumerator_Caching", appName.c_str());
    mappingName_ = name;
    mapping_ = Platform::FileMapping::Create(mappingName_, kBlockSize);
    TraceMain(0, "else m_MapObjectName is:%s\n", mappingName_.c_str());
    TraceMain(0, "else m_MapObject is:%x\n", mapping_ ? 1u : 0u);
    // Without a view the object still acts as an empty cache: Record returns null, counts read 0
    // and writes are dropped.
    if (mapping_) {
        view_ = mapping_->Map(Platform::ViewAccess::ReadWrite);
        TraceMain(0, "if MapViewOfFile GetLastError() is:%d\n", static_cast<int>(Platform::GetLastError()));
        // An opened mapping keeps its own size: too small to hold the records is no cache.
        if (view_ && view_.Size() < kBlockSize) {
            view_.Unmap();
        }
        if (view_) {
            // Wipes records and trailer alike, even in a block that already existed, so the cache
            // starts invalid and with no displays.
            std::memset(view_.Data(), 0, kBlockSize);
        }
    }
}

CCaching::~CCaching() = default;

std::uint8_t* CCaching::Record(DWORD index)
{
    if (!view_ || index >= kRecordCount) {
        return nullptr;
    }
    return view_.Bytes() + static_cast<std::size_t>(index) * kRecordSize;
}

std::uint8_t* CCaching::Trailer() { return view_ ? view_.Bytes() + kTrailerOffset : nullptr; }

BOOL CCaching::Clear()
{
    CObjectLock lock(*this);
    if (view_) {
        // Stops short of the trailer, so the valid flag and GPU count survive; only the display
        // count is reset there.
        std::memset(view_.Data(), 0, kTrailerOffset);
        WriteU32(Trailer(), kDisplayCount, 0);
    }
    // Reported revisions live in this object, not in the block, so they need their own reset; 0
    // means none was reported.
    reportedRevision_.fill(0);
    return TRUE;
}

void CCaching::SetReportedEdidRevision(DWORD index, BYTE revision)
{
    CObjectLock lock(*this);
    if (index < reportedRevision_.size()) {
        reportedRevision_[index] = revision;
    }
}

DWORD CCaching::DisplayCount()
{
    CObjectLock lock(*this);
    return view_ ? ReadU32(Trailer(), kDisplayCount) : 0;
}

void CCaching::SetDisplayCount(DWORD count)
{
    CObjectLock lock(*this);
    if (view_) {
        WriteU32(Trailer(), kDisplayCount, count);
    }
}

bool CCaching::IsValid()
{
    CObjectLock lock(*this);
    return view_ && ReadU32(Trailer(), kValid) != 0;
}

void CCaching::SetValid(bool valid)
{
    CObjectLock lock(*this);
    if (view_) {
        WriteU32(Trailer(), kValid, valid ? 1 : 0);
    }
}

void CCaching::SetGpuCount(DWORD count)
{
    if (view_) {
        WriteU32(Trailer(), kGpuCount, count);
    }
}

int CCaching::GetDisplayInfo(CDisplay* display, int code, char* buffer, DWORD* length)
{
    if (!display) {
        return -1;
    }
    if (code == 116) {
        // The parser takes its own lock and then this one, so it runs outside this lock.
        bool parsed = true;
        {
            CObjectLock lock(*this);
            const std::uint8_t* record = Record(display->GetDisplayIndex());
            if (!record) {
                return -1;
            }
            parsed = record[kCapsParsed] != 0;
        }
        if (!parsed) {
            ParseCapabilitiesForCache(display);
        }
        // Item 116 only makes sure the capabilities were parsed; it hands back no text, whether or
        // not parsing ran.
        return -3;
    }
    CObjectLock lock(*this);
    const DWORD index = display->GetDisplayIndex();
    std::uint8_t* record = Record(index);
    if (!record) {
        return -1;
    }
    return Answer(record, display, index, code, buffer, length);
}

// Runs with the caller's lock held, also during the VCP reads of items 109 to 111, so other
// threads that need the lock wait for the monitor.
int CCaching::Answer(std::uint8_t* record, CDisplay* display, DWORD index, int code, char* buffer, DWORD* length)
{
    const BYTE* e = Edid(record);
    switch (code) {
    case 100: {
        std::string name = ReadText(record, kVendorName);
        if (!name.empty()) {
            return Copy(name, buffer, length);
        }
        TraceDetail(5, "CCaching::parseManufactureFromEDID, enter function\n");
        std::string id = ManufacturerId(e);
        // A first character below 'A' is no letter, so the lookup uses UNK. An id missing from the
        // table answers Legacy Device, and that text is stored too.
        if (id[0] < 'A') {
            id = "UNK";
        }
        SdkDebugLog("[parseManufactureFromEDID] Working on id %s\n", id.c_str());
        name = "Legacy Device";
        for (const auto& row : PnpVendorNames) {
            if (id == row.id) {
                name = row.name;
                break;
            }
        }
        TraceMain(0, "CCaching::parseManufactureFromEDID, finished parsing, leave function\n");
        WriteText(record, kVendorName, name);
        const int result = Copy(name, buffer, length);
        if (result == 0) {
            *length = static_cast<DWORD>(name.size());
        }
        return result;
    }
    case 101: case 102: case 105: case 107: case 131:
        return -3;
    case 103: return Copy(ReadText(record, kCode103), buffer, length);
    case 104: return Copy(ReadText(record, kAdapterDeviceName), buffer, length);
    case 108: return Copy(ReadText(record, kCode108), buffer, length);
    case 112: return Copy(ReadText(record, kAdapterDescription), buffer, length);
    case 113: return Copy(ReadText(record, kAdapterDeviceId), buffer, length);
    case 114: return Copy(ReadText(record, kMonitorDeviceName), buffer, length);
    case 115: return Copy(ReadText(record, kMonitorDescription), buffer, length);
    case 109: {
        std::string text = ReadText(record, kVcpVersion);
        // Empty text means not asked yet. The reply is stored so that later calls need no monitor
        // access; 0x0201 becomes 2.1.
        if (text.empty()) {
            const DWORD reply = display->GetVCPPacked(Lumira::VcpCode::VcpVersion);
            text = Format("%lu.%lu", static_cast<unsigned long>((reply >> 8) & 0xFF), static_cast<unsigned long>(reply & 0xFF));
            WriteText(record, kVcpVersion, text);
        }
        return Copy(text, buffer, length);
    }
    case 110: {
        std::string text = ReadText(record, kController);
        if (text.empty()) {
            const DWORD reply = display->GetVCPPacked(Lumira::VcpCode::ControllerType);
            // The low byte picks the name and the next two are shown in hex: 0x123401 gives the
            // first name and 1234. The (n/a) text is stored as well, so a monitor that reports
            // nothing is not asked again.
            text = (reply & 0xFFFFFF) == 0 ? "(n/a)"
                                          : std::string(ControllerName(reply & 0xFF)) + Format(" %X", (reply >> 8) & 0xFFFF);
            WriteText(record, kController, text);
        }
        return Copy(text, buffer, length);
    }
    case 111: {
        std::string text = ReadText(record, kFirmware);
        if (text.empty()) {
            const DWORD reply = display->GetVCPPacked(Lumira::VcpCode::FirmwareLevel);
            // The minor part is padded with a space, not a zero: 0x0105 reads "1. 5".
            text = (reply & 0xFFFF) == 0 ? "(n/a)"
                                        : Format("%lu.%2lu", static_cast<unsigned long>((reply >> 8) & 0xFF),
                                                 static_cast<unsigned long>(reply & 0xFF));
            WriteText(record, kFirmware, text);
        }
        return Copy(text, buffer, length);
    }
    case 117:
        for (int k = 0; k < 4; ++k) {
            const BYTE* descriptor = e + 54 + 18 * k;
            if (IsDescriptor(descriptor, 0xFC)) {
                return Copy(CutAtLineFeed(DescriptorText(descriptor)), buffer, length);
            }
        }
        return -2;
    case 118: {
        TraceDetail(5, "CCaching::parsePnPIDFromEDID, enter function\n");
        const std::string id = Block(e).GetPnpId();
        const int result = Copy(id, buffer, length);
        if (result == 0) {
            *length = static_cast<DWORD>(id.size());
        }
        return result;
    }
    case 119: return Copy(SerialNumber(e), buffer, length);
    case 120:
        // Byte 17 counts years from 1990: 12 and 33 give Week 12, 2023. For one vendor id byte 16
        // is labelled as a month.
        return Copy(Format(ManufacturerId(e) == "GSM" ? "Month %02u, %04u" : "Week %02u, %04u", e[16], e[17] + 1990u),
                    buffer, length);
    case 121: {
        // A revision set through SetReportedEdidRevision outranks byte 19.
        const BYTE revision = reportedRevision_[index] ? reportedRevision_[index] : e[19];
        return Copy(Format("%1u.%1u", e[18], revision), buffer, length);
    }
    case 122: {
        if (e[20] & 0x80) {
            return Copy("Digital ", buffer, length);
        }
        static const char* const levels[] = {"0.700,0.300", "0.714,0.286", "1.000,0.400", "0.700,0.000"};
        return Copy(std::string("Analog ") + levels[(e[20] >> 5) & 3], buffer, length);
    }
    case 123: return Copy(PreferredTiming(e), buffer, length);
    case 124: {
        // Bytes 21 and 22 are centimetres, and 0.04 approximates inches per millimetre: 60 x 34 cm
        // has a diagonal of 689.6 mm, times 0.04 is 27.58, cut to 27.
        const int width = e[21] * 10;
        const int height = e[22] * 10;
        const int diagonal = static_cast<int>(std::trunc(std::sqrt(double(width) * width + double(height) * height) * 0.04));
        return Copy(Format("%03d x %03dmm(~%d\") ", width, height, diagonal), buffer, length);
    }
    // Gamma is stored as its hundredfold less 100, so 120 gives 2.20.
    case 125: return Copy(Format("%.2f", (e[23] + 100) / 100.0), buffer, length);
    case 126:
    case 127:
    case 128:
    case 129: return Copy(ChromaticityText(e, code), buffer, length);
    default:
        return -2;
    }
}
