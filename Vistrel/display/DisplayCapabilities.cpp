// Capability-string access of CDisplay: reads through the process's capability
// reader, registry copies, the supported-code test and the code lists of the
// display's cache record.
#include "Vistrel/display/Display.h"

#include "Platform/core/Text.h"
#include "Platform/registry/Registry.h"
#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Capstring.h"
#include "Vistrel/display/DdcTiming.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Driver.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/TraceLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using namespace DisplayCache;

namespace {

// Answers questions about a display's capability string by pairing the process's capability reader
// with flags in the display's cache record. A string is read or stored first, then parsed into two
// code lists, and the lookups and counts work on those lists. The record's flags count only while
// the cache is valid; otherwise the string is read or parsed again on each call. Both lists end at
// the first code 0, which is why code 0 itself needs separate handling. Two methods stand apart:
// one fills the record from a registry value, the other asks the driver and leaves the record
// alone.
constexpr DWORD kValuesBytes = kVcpValues * sizeof(std::int32_t); // 128

bool CacheSwitchOn()
{
    const auto cache = GetDisplayCache();
    return cache && cache->IsValid();
}

// Null when there is no cache, so callers test the pointer before they look at a flag.
std::uint8_t* RecordOf(DWORD number)
{
    const auto cache = GetDisplayCache();
    return cache ? cache->Record(number) : nullptr;
}

// Plain codes: the first entry counts whatever its code, then while codes are not 0.
DWORD CountContinuous(CCapstring& reader, CDisplay* display)
{
    // Entry 0 is not tested because code 0 may be a real code there. Codes 0x00, 0x10, 0x12, 0
    // count as 3, and an empty list counts as 1, not 0.
    DWORD count = 1;
    while (count < kVcpEntries && reader.GetContinuousVcpEntry(display, count).code != 0) {
        ++count;
    }
    return count;
}

DWORD CountDiscrete(CCapstring& reader, CDisplay* display)
{
    // Here a 0 in the first entry means an empty list: codes 0x14, 0x60, 0 count as 2, and a
    // leading 0 gives 0. A full list stops at 255.
    DWORD count = 0;
    while (count < kVcpEntries && reader.GetDiscreteVcpEntry(display, count).code != 0) {
        ++count;
    }
    return count;
}

} // namespace

// A display already marked as read needs one getCaps call. Otherwise the string is read, the
// record is marked, the parsed flag is reset so that old code lists are not taken for the new
// string's, and the string is fetched once more; that last fetch decides the answer.
BOOL CDisplay::GetCapabilityString(char* buffer, DWORD* size)
{
    const auto reader = GetCapstring();
    if (!reader) {
        return FALSE;
    }
    const std::uint8_t* record = RecordOf(displayIndex_);
    if (CacheSwitchOn() && record && record[kCapsCached]) {
        return reader->getCaps(this, buffer, size);
    }
    // A failed read leaves the read flag clear, so nothing passes as read.
    if (!reader->getCaps(this, buffer, size)) {
        return FALSE;
    }
    {
        CObjectLock lock(*reader);
        // The record and the switch are looked up again here, under the reader's lock, instead of
        // relying on what was seen before the read.
        if (std::uint8_t* r = RecordOf(displayIndex_); r && CacheSwitchOn()) {
            r[kCapsCached] = 1;
        }
    }
    // With the cache switch off the parsed flag is not honoured: nothing is left to clear.
    static_cast<void>(reader->ResetParsed(this));
    return reader->getCaps(this, buffer, size) ? TRUE : FALSE;
}

BOOL CDisplay::SetCapabilityString(const char* text, DWORD length)
{
    // Only a string that was stored is reported as set.
    const auto reader = GetCapstring();
    return reader && reader->setCapsToCache(this, text, length) ? TRUE : FALSE;
}

BOOL CDisplay::SaveCapabilityStringToRegistry(const char* subKey, DWORD* subKeySize, const char* valueName)
{
    const auto reader = GetCapstring();
    if (!reader || !subKey || !subKeySize || *subKeySize == 0 || !valueName) {
        return FALSE;
    }
    DWORD size = GetCapabilityStringSize();
    if (size == 0) {
        return FALSE;
    }
    // The length is held to the 1024 bytes the record keeps, and the extra zero byte in the buffer
    // leaves the text terminated even at full length.
    size = std::min<DWORD>(size, kCapsString.width);
    std::vector<char> text(size + 1, 0);
    bool read = false;
    const std::uint8_t* record = RecordOf(displayIndex_);
    if (CacheSwitchOn() && record && record[kCapsCached]) {
        read = reader->getCaps(this, text.data(), &size);
    } else {
        read = reader->getCaps(this, text.data(), &size);
        if (read) {
            CObjectLock lock(*reader);
            if (std::uint8_t* r = RecordOf(displayIndex_); r && CacheSwitchOn()) {
                r[kCapsCached] = 1;
            }
        }
        static_cast<void>(reader->ResetParsed(this)); // as in GetCapabilityString
    }
    if (!read) {
        return FALSE; // never a value made of whatever the buffer held
    }
    // The size counts the terminator, so a size of 9 takes at most eight characters of the key
    // name; a size of 0 was refused above, which keeps the subtraction from wrapping.
    const std::string key(subKey, strnlen(subKey, *subKeySize - 1));
    const std::string value(text.data(), strnlen(text.data(), std::min<std::size_t>(size, text.size() - 1)));
    HKEY handle = nullptr;
    if (Platform::RegCreateKeyEx(HKEY_CURRENT_USER, key, &handle) != ERROR_SUCCESS) {
        return FALSE;
    }
    std::u16string wide = Platform::Utf8ToUtf16(value);
    // A REG_SZ value is stored with its terminator: three ASCII letters become four UTF-16 units,
    // written as 8 bytes.
    wide.push_back(u'\0');
    const LSTATUS status = Platform::RegSetValueEx(handle, valueName, REG_SZ, reinterpret_cast<const BYTE*>(wide.data()),
                                                   static_cast<DWORD>(wide.size() * sizeof(char16_t)));
    Platform::RegCloseKey(handle);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

DWORD CDisplay::GetCapabilityStringSize()
{
    const auto reader = GetCapstring();
    return reader ? reader->GetCapStringLength(this) : 0;
}

// Makes sure the lists are parsed, then searches the plain codes and after them the codes with
// values. It needs a cache record even while the cache is not valid, since no record answers 0 at
// once.
BOOL CDisplay::CapsIsCapSupported(DWORD code)
{
    const auto reader = GetCapstring();
    std::uint8_t* record = RecordOf(displayIndex_);
    if (!reader || !record) {
        return FALSE;
    }
    if (!(CacheSwitchOn() && record[kCapsParsed])) {
        TraceMain(0, "[Performance Check] re-parse cap string.\n");
        // With a valid cache a record gets one parse from here: if that failed, later calls answer
        // 0 straight away until the mark is cleared or another path parses the string. With the
        // cache off, each call parses.
        if (CacheSwitchOn() && ReadU32(record, kCapsParseAttempted) == 1) {
            return FALSE;
        }
        {
            CObjectLock lock(*reader);
            if (CacheSwitchOn()) {
                // The mark is set before the parse, so a failed parse counts as an attempt too.
                WriteU32(record, kCapsParseAttempted, 1);
            }
        }
        const BOOL parsed = reader->ParseCapString(this);
        TraceMain(0, "[Performance Check] re-parse cap string done.\n");
        if (!parsed) {
            return FALSE; // a string that could not be had lists nothing
        }
    }
    // The scan below cannot answer for code 0, because the first plain entry is always counted and
    // an empty one would match it.
    if (code == 0) {
        return reader->CodeZeroSeen(this) ? TRUE : FALSE;
    }
    const DWORD continuous = CountContinuous(*reader, this);
    SdkDebugLog("[CapsIsCapSupported] getContinuosArraySize: %d\n", static_cast<int>(continuous));
    for (DWORD i = 0; i < continuous; ++i) {
        if (reader->GetContinuousVcpEntry(this, i).code == code) {
            return TRUE;
        }
    }
    const DWORD discrete = CountDiscrete(*reader, this);
    SdkDebugLog("[CapsIsCapSupported] getDiscreteArraySize: %d\n", static_cast<int>(discrete));
    for (DWORD i = 0; i < discrete; ++i) {
        if (reader->GetDiscreteVcpEntry(this, i).code == code) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDisplay::ParseCapabilityString()
{
    const auto reader = GetCapstring();
    return reader && reader->ParseCapString(this) ? TRUE : FALSE;
}

namespace {

// Parses when the switch is off or the record's lists are stale; no lock, no attempt flag.
void ParseIfNeeded(CCapstring& reader, CDisplay* display, DWORD number)
{
    const std::uint8_t* record = RecordOf(number);
    if (!CacheSwitchOn() || !record || !record[kCapsParsed]) {
        // A failed parse leaves the lists as the record holds them, and the
        // readers answer from those (empty for a display never read).
        static_cast<void>(reader.ParseCapString(display));
    }
}

} // namespace

// Result 1 means the code is listed, not that values were copied. For a listed code, a size below
// 32 answers 0, 32 to 127 clears that many bytes and sets errno to ERANGE, and 128 or more copies
// all 32 values. `*size` is never changed.
BOOL CDisplay::GetDiscreteValues(DWORD code, std::int32_t* values, DWORD* size)
{
    const auto reader = GetCapstring();
    if (!reader) {
        return FALSE;
    }
    ParseIfNeeded(*reader, this, displayIndex_);
    const DWORD count = CountDiscrete(*reader, this);
    for (DWORD i = 0; i < count; ++i) {
        const VcpEntry entry = reader->GetDiscreteVcpEntry(this, i);
        if (entry.code != code) {
            continue;
        }
        if (!size || *size < 32) {
            return FALSE;
        }
        // A null buffer still answers 1 for a listed code, with errno set, so this works as a
        // plain test for the code.
        if (!values) {
            errno = EINVAL;
            return TRUE;
        }
        if (*size < kValuesBytes) {
            std::memset(values, 0, *size);
            errno = ERANGE;
            return TRUE;
        }
        std::memcpy(values, entry.values.data(), kValuesBytes);
        return TRUE;
    }
    return FALSE;
}

// Looks up by position, not by code. The index is checked against the 255 entries of the record,
// not against the count in use, so callers take the range from GetDiscreteCount.
BOOL CDisplay::GetDiscreteEntry(DWORD index, DWORD* code, std::int32_t* values, DWORD* size)
{
    const auto reader = GetCapstring();
    if (!reader || !values || !size || index >= kVcpEntries) {
        return FALSE;
    }
    ParseIfNeeded(*reader, this, displayIndex_);
    // With the cache off the entry is a default one, whatever the parse just did.
    const VcpEntry entry = CacheSwitchOn() ? reader->GetDiscreteVcpEntry(this, index) : VcpEntry{};
    if (code) {
        *code = entry.code;
    } else {
        errno = EINVAL;
    }
    // This comes after the code is stored: a size of 100 answers 0, yet `*code` has already been
    // written.
    if (*size <= 127) {
        return FALSE;
    }
    std::memcpy(values, entry.values.data(), kValuesBytes);
    return TRUE;
}

// Result 1 says only that the arguments were usable; with the cache off the code is 0.
BOOL CDisplay::GetContinuousCode(DWORD index, DWORD* code)
{
    const auto reader = GetCapstring();
    if (!reader || !code || index >= kVcpEntries) {
        return FALSE;
    }
    ParseIfNeeded(*reader, this, displayIndex_);
    *code = CacheSwitchOn() ? reader->GetContinuousVcpEntry(this, index).code : 0;
    return TRUE;
}

DWORD CDisplay::GetDiscreteCount()
{
    const auto reader = GetCapstring();
    if (!reader) {
        return 0;
    }
    ParseIfNeeded(*reader, this, displayIndex_);
    return CountDiscrete(*reader, this);
}

// Never below 1 once there is a reader, because CountContinuous counts the first entry untested.
DWORD CDisplay::GetContinuousCount()
{
    const auto reader = GetCapstring();
    if (!reader) {
        return 0;
    }
    ParseIfNeeded(*reader, this, displayIndex_);
    return CountContinuous(*reader, this);
}

BOOL CDisplay::LoadCapabilityStringFromRegistry(HKEY key, const char* valueName)
{
    if (!valueName) {
        return FALSE;
    }
    HKEY handle = nullptr;
    // The empty subkey opens the caller's key a second time, so the handle closed below is this
    // method's own and `key` stays open for the caller.
    if (Platform::RegOpenKeyEx(key, "", &handle) != ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD size = 0;
    DWORD type = 0;
    // The first query passes no buffer and only learns the size; the second fetches the data.
    if (Platform::RegQueryValueExA(handle, valueName, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) {
        Platform::RegCloseKey(handle);
        return FALSE;
    }
    std::vector<BYTE> data(size, 0);
    const LSTATUS status = Platform::RegQueryValueExA(handle, valueName, &type, data.data(), &size);
    Platform::RegCloseKey(handle);
    if (status != ERROR_SUCCESS) {
        return FALSE;
    }
    // The stored length never claims more than the record keeps, nor more than was read.
    const DWORD kept = std::min<DWORD>({size, static_cast<DWORD>(data.size()), static_cast<DWORD>(kCapsString.width)});
    // A reader of its own lets the value be stored even when the process has no capability reader.
    CCapstring reader;
    reader.SetSegmentTries(DdcTiming::kSegmentTries);
    return reader.setCapsToCache(this, reinterpret_cast<const char*>(data.data()), kept);
}

BOOL CDisplay::GetCapabilityStringFromMonitorApi(char* buffer, DWORD* size)
{
    if (!driver_ || !buffer || !size) {
        return FALSE;
    }
    // Room for 1024 characters and a terminator, zeroed beforehand.
    char text[1025] = {};
    const BOOL result = driver_->VistaGetCapString(this, text);
    if (result) {
        const std::size_t length = strnlen(text, 1024);
        // Compare `*size` afterwards with the size passed in: for a 300-character text and a
        // 100-byte buffer, 100 bytes are copied without a terminator and `*size` becomes 300. The
        // terminator is added only when the text is shorter than the buffer. On failure both stay
        // untouched.
        std::memcpy(buffer, text, std::min<std::size_t>({length, *size, 1024}));
        if (length < *size) {
            buffer[length] = '\0';
        }
        *size = static_cast<DWORD>(length);
    }
    return result;
}
