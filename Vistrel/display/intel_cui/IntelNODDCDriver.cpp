/*
 * Drives Intel displays through the cui_ interface for gamma, gamut, colour, 3D lookup tables and
 * clone or extended views. A typical call takes the object lock, turns the CDisplay into a monitor
 * id, fills a fixed-size byte block and passes the result of the cui_ call through CuiCheck, which
 * returns an HRESULT or throws. Table writes pick the hardware or software path from a registry
 * value that the Enable methods set. View changes read the current configuration, patch it in
 * place and send it back. lastStatus_, readHeader_, lastLut_ and lutBuffer_ carry state between
 * calls.
 */
#include "Vistrel/display/intel_cui/IntelNODDCDriver.h"

#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/Clock.h"
#include "Platform/core/Text.h"
#include "Platform/display/DisplayDevices.h"
#include "Platform/registry/Registry.h"
#include "Platform/vendor/cui/CuiBlocks.h"
#include "Vistrel/display/Display.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/intel_cui/CuiCall.h"
#include "Vistrel/display/intel_cui/CuiIdentityLut.h"

#include <cstdio>
#include <cstring>

namespace Cui = Platform::Cui;

namespace {

// The two Enable methods write under this key and IsHardware3DLutEnabled reads from it, so all
// three must keep using the same path.
constexpr const char* kDppKey = "SOFTWARE\\Intel\\IGFX\\DPP";
constexpr const char* kHardwareLutValue = "EnableHardware3DLUT";
constexpr DWORD kFeatureBit = 0x20;

// Stores the value as its four raw bytes. Callers get no sign of a refused write, so the Enable
// methods return TRUE in that case too.
void PutDword(HKEY key, const char* name, DWORD value)
{
    // A value the driver's key refuses leaves the driver's own default.
    static_cast<void>(
        Platform::RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
}

// Makes both 3x3 float matrices of a CSC block the identity by zeroing them and then setting the
// diagonals. The diagonal element i sits at byte (i * 3 + i) * 4, which gives 0, 16 and 32 within
// each matrix.
void PutIdentityMatrices(BYTE* csc)
{
    // One memset covers both matrices, so it relies on the second one lying straight after the
    // first in the block.
    std::memset(csc + Cui::CscBlock::kFirstMatrix, 0, 2 * Cui::CscBlock::kMatrixBytes);
    const float one = 1.0f;
    for (std::size_t matrix : {Cui::CscBlock::kFirstMatrix, Cui::CscBlock::kSecondMatrix}) {
        for (int i = 0; i < 3; ++i) {
            std::memcpy(csc + matrix + (i * 3 + i) * 4, &one, 4);
        }
    }
}

// Clears bit 0x20 of every "DisplayFeatureControl" two levels of sub-keys below `path`.
void ClearDisplayFeatureBit(const std::string& path)
{
    HKEY video;
    // A path that cannot be opened is passed over silently, so the caller cannot tell it from a
    // tree without the value.
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, &video) != ERROR_SUCCESS) {
        return;
    }
    std::string adapter;
    // Enumeration runs by index until the first result other than success, so an error ends the
    // walk just as the end of the list does.
    for (DWORD i = 0; Platform::RegEnumKeyEx(video, i, &adapter, 256) == ERROR_SUCCESS; ++i) {
        HKEY adapterKey;
        if (Platform::RegOpenKeyEx(video, adapter, &adapterKey) != ERROR_SUCCESS) {
            // Nothing has been opened for this entry yet, so skipping it leaves no handle behind.
            continue;
        }
        std::string source;
        for (DWORD j = 0; Platform::RegEnumKeyEx(adapterKey, j, &source, 256) == ERROR_SUCCESS; ++j) {
            HKEY sourceKey;
            if (Platform::RegOpenKeyEx(adapterKey, source, &sourceKey) != ERROR_SUCCESS) {
                continue;
            }
            std::string name;
            DWORD type = 0;
            for (DWORD k = 0; Platform::RegEnumValue(sourceKey, k, &name, &type, nullptr, nullptr) == ERROR_SUCCESS;
                 ++k) {
                // The comparison is exact, including case; the other values of the key are not
                // touched.
                if (name != "DisplayFeatureControl") {
                    continue;
                }
                // The query gets room for four bytes and must succeed before anything is written,
                // so a value it cannot return stays as it was.
                DWORD value = 0, size = sizeof value;
                if (Platform::RegQueryValueEx(sourceKey, name, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                    ERROR_SUCCESS) {
                    continue;
                }
                // Only bit 0x20 is dropped: 0x31 becomes 0x11, while 0x11 stays 0x11 and is still
                // written back with the type that the query reported.
                const DWORD cleared = value & ~kFeatureBit;
                Platform::ConsolePrintf("DisplayFeatureControl before: 0x%x ", value);
                Platform::ConsolePrintf("after: 0x%x \n", cleared);
                // A value the driver's key refuses leaves the driver's own default.
                static_cast<void>(Platform::RegSetValueEx(sourceKey, name, type,
                                                          reinterpret_cast<const BYTE*>(&cleared), sizeof cleared));
            }
            // Each level closes its own key after its inner loop, so at most one adapter key and
            // one source key are open beside the root.
            Platform::RegCloseKey(sourceKey);
        }
        Platform::RegCloseKey(adapterKey);
    }
    Platform::RegCloseKey(video);
}

// A device name as 40 UTF-16 units at `offset`.
void PutWideName(BYTE* block, std::size_t offset, std::size_t units, const std::string& name)
{
    // The length to copy is counted in UTF-16 units after conversion, not in the bytes of the
    // UTF-8 name, which can differ for non-ASCII names.
    const std::u16string wide = Platform::Utf8ToUtf16(name);
    std::memset(block + offset, 0, units * 2);
    // At most units - 1 units are copied, so the zero fill above leaves a terminator. With 40
    // units a name of 50 is cut to 39.
    std::memcpy(block + offset, wide.data(), std::min(wide.size(), units - 1) * 2);
}

} // namespace

// readHeader_ gets its full size here once; Get3DLut only zeroes it and writes fields at fixed
// offsets, so it depends on this size.
CIntelNODDCDriver::CIntelNODDCDriver() : CIntelEnumDriver("INTEL NODDC API"), readHeader_(Cui::LutHeader::kSize) {}

// Keeps the text as the last status and logs it. Gamma and colour failures come through here,
// while the success paths set lastStatus_ directly and so stay out of the log. The text goes in as
// an argument to "%s", so a percent sign in it is not taken as a format.
void CIntelNODDCDriver::Status(const char* text)
{
    lastStatus_ = text;
    SdkDebugLog("%s", text);
}

// Common gate for the methods that address one monitor. A true result also means cui_ is set,
// which is why callers use it afterwards without a test of their own. On false, *monitorId is left
// as it was. It takes no lock itself; the callers already hold it.
bool CIntelNODDCDriver::MonitorIdOfDisplay(CDisplay* display, DWORD* monitorId)
{
    CuiDisplayRecord record;
    if (!cui_ || !RecordOf(display, &record)) {
        return false;
    }
    *monitorId = record.MonitorId();
    return true;
}

// Sends the ramp found from byte 20 of the caller's data. Returns TRUE for S_OK alone; another
// non-throwing result gives FALSE and leaves lastStatus_ unchanged.
BOOL CIntelNODDCDriver::SetDisplayGamma(CDisplay* display, const void* text, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!text || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    // The zeroed buffer of fixed size lets input of any length be used: with a size of 100, the
    // ramp gets 80 bytes from the caller and zeros after them, and anything beyond kGammaText is
    // dropped. kGammaText has to cover 20 + kGammaRampBytes, since the call reads that far.
    std::vector<BYTE> copy(kGammaText, 0);
    std::memcpy(copy.data(), text, std::min(size, kGammaText));
    // Declared outside the try block so that the handler can still print the code the call stored
    // before CuiCheck threw.
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->SetGammaRamp(monitorId, Cui::kGammaRampBytes, copy.data() + 20, &error), cui_, 26);
    } catch (...) {
        char line[128];
        std::snprintf(line, sizeof line, "[CIntelNODDCDriver::SetDisplayGamma] SetGammaRamp Failed with error %d.\n",
                      static_cast<int>(error));
        Status(line);
        return FALSE;
    }
    if (result == S_OK) {
        lastStatus_ = "[CIntelNODDCDriver::SetDisplayGamma] SetGammaRamp Succeeded!\n";
    }
    return result == S_OK;
}

// Reads the ramp into a local buffer and hands it back in the layout SetDisplayGamma accepts, so
// the output of one can be fed to the other.
BOOL CIntelNODDCDriver::GetDisplayGamma(CDisplay* display, void* text, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!text || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    std::vector<BYTE> ramp(Cui::kGammaRampBytes, 0);
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->GetGammaRamp(monitorId, Cui::kGammaRampBytes, ramp.data(), &error), cui_, 25);
    } catch (...) {
        char line[128];
        std::snprintf(line, sizeof line, "[CIntelNODDCDriver::GetDisplayGamma] GetGammaRamp Failed with error %d.\n",
                      static_cast<int>(error));
        Status(line);
        return FALSE;
    }
    if (result == S_OK) {
        std::vector<BYTE> filled(kGammaText, 0);
        // The first 20 bytes stay zero and the ramp follows them, matching the offset that
        // SetDisplayGamma reads from.
        std::memcpy(filled.data() + 20, ramp.data(), ramp.size());
        // A small buffer gets only the start of the data: with a size of 20 or less it receives
        // nothing but the zero bytes ahead of the ramp. In a larger buffer the bytes past
        // kGammaText are not touched.
        std::memcpy(text, filled.data(), std::min(size, kGammaText));
        lastStatus_ = "[CIntelNODDCDriver::SetDisplayGamma] GetGammaRamp Succeeded!\n";
    }
    return TRUE;
}

// Builds a CSC block from the caller's record and sends it. The record supplies the enable word
// and the two matrices; the monitor id and the flags are set here, so whatever the record holds in
// their place is ignored.
BOOL CIntelNODDCDriver::SetDisplayGamut(CDisplay* display, const void* record, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!record || size < kCscWriteBytes || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(record);
    std::array<BYTE, Cui::CscBlock::kSize> csc{};
    std::memcpy(csc.data() + Cui::CscBlock::kEnable, bytes, 4);
    // The monitor id travels in the kReserved field, in reads as well as writes; without it the
    // block would name monitor 0.
    Cui::PutU32(csc.data(), Cui::CscBlock::kReserved, monitorId);
    // The record keeps its matrices at the same offset as the block, so kFirstMatrix serves both
    // sides. kCscWriteBytes must therefore reach to the end of the second matrix, or this copy
    // would read past the caller's data.
    std::memcpy(csc.data() + Cui::CscBlock::kFirstMatrix, bytes + Cui::CscBlock::kFirstMatrix,
                2 * Cui::CscBlock::kMatrixBytes);
    csc[Cui::CscBlock::kMatrixFlag] = 1;
    Cui::PutU32(csc.data(), Cui::CscBlock::kIsSupported, 0);
    Cui::PutU32(csc.data(), Cui::CscBlock::kFlag, 1);
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->SetDeviceData(&Cui::Kind::Csc, Cui::CscBlock::kSize, csc.data(), &error), cui_, 44);
    } catch (...) {
        SdkDebugLog("[IntelDriver::SetDisplayGamut] failed to set gamut data, error %d.\n", static_cast<int>(error));
        return FALSE;
    }
    if (result != S_OK) {
        SdkDebugLog("[IntelDriver::SetDisplayGamut] data.bEnable=%u data.ulReserved %u flag %u data.dwFlag %u\n",
                    Cui::GetU32(csc.data(), Cui::CscBlock::kEnable), monitorId, csc[Cui::CscBlock::kMatrixFlag],
                    Cui::GetU32(csc.data(), Cui::CscBlock::kFlag));
        return FALSE;
    }
    return TRUE;
}

// Fetches the CSC block of the monitor and returns only its second matrix. The buffer is written
// on success alone.
BOOL CIntelNODDCDriver::GetDisplayGamut(CDisplay* display, void* buffer, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!buffer || size < kMatrixBytes || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    std::array<BYTE, Cui::CscBlock::kSize> csc{};
    Cui::PutU32(csc.data(), Cui::CscBlock::kReserved, monitorId);
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->GetDeviceData(&Cui::Kind::Csc, Cui::CscBlock::kSize, csc.data(), &error), cui_, 43);
    } catch (...) {
        SdkDebugLog("[IntelDriver::GetDisplayGamut] failed to get gamut data, error %d.\n", static_cast<int>(error));
        return FALSE;
    }
    // Success needs both S_OK and a zero error code, which is stricter than SetDisplayGamut, where
    // the HRESULT alone decides.
    if (result != S_OK || error != 0) {
        SdkDebugLog("Failed Reading LFP CSC data: data.bEnable=%d data.dwFlag %lu data.ulReserved %lu "
                    "data.dwIsSupported %lu",
                    static_cast<int>(Cui::GetU32(csc.data(), Cui::CscBlock::kEnable)),
                    static_cast<unsigned long>(Cui::GetU32(csc.data(), Cui::CscBlock::kFlag)),
                    static_cast<unsigned long>(Cui::GetU32(csc.data(), Cui::CscBlock::kReserved)),
                    static_cast<unsigned long>(Cui::GetU32(csc.data(), Cui::CscBlock::kIsSupported)));
        return FALSE;
    }
    std::memcpy(buffer, csc.data() + Cui::CscBlock::kSecondMatrix, kMatrixBytes);
    return TRUE;
}

// Sends the same kind of block as SetDisplayGamut, but with identity matrices and the caller's
// enable word. A thrown failure is reported only through the FALSE result, with no log line or
// status text.
BOOL CIntelNODDCDriver::ResetColorMatrix(CDisplay* display, DWORD enable)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    std::array<BYTE, Cui::CscBlock::kSize> csc{};
    Cui::PutU32(csc.data(), Cui::CscBlock::kEnable, enable);
    Cui::PutU32(csc.data(), Cui::CscBlock::kReserved, monitorId);
    PutIdentityMatrices(csc.data());
    csc[Cui::CscBlock::kMatrixFlag] = 1;
    Cui::PutU32(csc.data(), Cui::CscBlock::kFlag, 1);
    DWORD error = 0;
    try {
        return CuiCheck(cui_->SetDeviceData(&Cui::Kind::Csc, Cui::CscBlock::kSize, csc.data(), &error), cui_, 44) ==
               S_OK;
    } catch (...) {
        return FALSE;
    }
}

// The record is both input and output: its first 32-bit word selects a group and the group's bytes
// are returned from offset 4. The caller has to set that word before the call.
BOOL CIntelNODDCDriver::GetDisplayColor(CDisplay* display, void* record, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!record || size < kColorRecord || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    std::array<BYTE, Cui::ColorBlock::kSize> color{};
    Cui::PutU32(color.data(), Cui::ColorBlock::kMonitorId, monitorId);
    DWORD error = 0;
    HRESULT result = E_FAIL;
    try {
        result = CuiCheck(cui_->GetDeviceData(&Cui::Kind::Color, Cui::ColorBlock::kSize, color.data(), &error), cui_,
                          43);
    } catch (...) {
        char line[128];
        std::snprintf(line, sizeof line, "[CIntelNODDCDriver::GetDisplayColor] GetDeviceData Failed with error %d.\n",
                      static_cast<int>(error));
        Status(line);
        return FALSE;
    }
    if (result == S_OK) {
        auto* bytes = static_cast<BYTE*>(record);
        // Only the value 1 selects kGroup1; 0, 2 or anything else falls to kGroup0.
        // SetDisplayColor uses the same rule, so a record read here goes back to the same group.
        const std::size_t group = Cui::GetU32(bytes, 0) == 1 ? Cui::ColorBlock::kGroup1 : Cui::ColorBlock::kGroup0;
        std::memcpy(bytes + 4, color.data() + group, Cui::ColorBlock::kGroupBytes);
        lastStatus_ = "[CIntelNODDCDriver::GetDisplayColor] GetDeviceData Succeeded!\n";
    }
    return TRUE;
}

// Changes one value by reading the whole colour block, patching it and writing it back.
BOOL CIntelNODDCDriver::SetDisplayColor(CDisplay* display, const void* record, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!record || size < kColorRecord || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(record);
    std::array<BYTE, Cui::ColorBlock::kSize> color{};
    Cui::PutU32(color.data(), Cui::ColorBlock::kMonitorId, monitorId);
    DWORD error = 0;
    HRESULT read = E_FAIL;
    // The write below sends a complete block, so the current one is read first; otherwise the
    // settings not being changed would be overwritten with zeros. A thrown read stops here, before
    // anything is written.
    try {
        read = CuiCheck(cui_->GetDeviceData(&Cui::Kind::Color, Cui::ColorBlock::kSize, color.data(), &error), cui_, 43);
    } catch (...) {
        char line[128];
        std::snprintf(line, sizeof line, "[CIntelNODDCDriver::SetDisplayColor] GetDeviceData Failed with error %d.\n",
                      static_cast<int>(error));
        Status(line);
        return FALSE;
    }
    if (read == S_OK) {
        const std::size_t group = Cui::GetU32(bytes, 0) == 1 ? Cui::ColorBlock::kGroup1 : Cui::ColorBlock::kGroup0;
        // Only the first four bytes of the group are replaced, although GetDisplayColor returns
        // the group's full kGroupBytes. The rest of the group goes back as it was read.
        std::memcpy(color.data() + group, bytes + 4, 4);
    }
    HRESULT written = E_FAIL;
    try {
        written = CuiCheck(cui_->SetDeviceData(&Cui::Kind::Color, Cui::ColorBlock::kSize, color.data(), &error), cui_,
                           44);
    } catch (...) {
        char line[128];
        std::snprintf(line, sizeof line, "[CIntelNODDCDriver::SetDisplayColor] SetDeviceData Failed with error %d.\n",
                      static_cast<int>(error));
        Status(line);
        return FALSE;
    }
    if (written == S_OK) {
        lastStatus_ = "[CIntelNODDCDriver::SetDisplayColor] SetDeviceData Succeeded!\n";
    }
    return written == S_OK;
}

BOOL CIntelNODDCDriver::is_saturation_supported(CDisplay* display)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    if (!MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    std::array<BYTE, Cui::ColorBlock::kSize> color{};
    Cui::PutU32(color.data(), Cui::ColorBlock::kMonitorId, monitorId);
    DWORD error = 0;
    try {
        if (CuiCheck(cui_->GetDeviceData(&Cui::Kind::Color, Cui::ColorBlock::kSize, color.data(), &error), cui_, 43) ==
            S_OK) {
            // The field is returned as it stands, so test the result for nonzero and do not
            // compare it with TRUE.
            return static_cast<BOOL>(Cui::GetU32(color.data(), Cui::ColorBlock::kSupported));
        }
    } catch (const CuiComError& failure) {
        Platform::ConsolePrintf("[CIntelNODDCDriver::is_saturation_supported] GetDeviceData Failed.\n");
        Platform::ConsolePrintf("hr = 0x%x\n", static_cast<unsigned>(failure.result));
        Platform::ConsolePrintf("dwError = 0x%x\n", error);
    }
    return FALSE;
}

// Reads the software table in two steps with one header: first a call with no data buffer, then
// one for the full table. The result is also kept in lastLut_.
BOOL CIntelNODDCDriver::Get3DLut(CDisplay* display, void* buffer, DWORD size)
{
    CObjectLock lock(*this);
    if (!cui_ || !display || !buffer || size < Cui::kLutBytes) {
        return FALSE;
    }
    // The header is a member and still holds what the previous read left in it, so it is cleared
    // before each use.
    std::fill(readHeader_.begin(), readHeader_.end(), 0);
    Cui::PutU32(readHeader_.data(), Cui::LutHeader::kOperation, 1);
    DWORD error = 0;
    try {
        if (CuiCheck(cui_->ReadBlockWithHeader(&Cui::Kind::SoftwareLut, Cui::LutHeader::kSize, readHeader_.data(), 0,
                                               nullptr, &error),
                     cui_, 45) != S_OK) {
            return FALSE;
        }
        // Sets the exact size and clears the previous table before the library is given the
        // pointer.
        lastLut_.assign(Cui::kLutBytes, 0);
        // The header is not cleared between the two calls, so whatever the first one stored in it
        // is passed to the second, with this field set in addition.
        Cui::PutU32(readHeader_.data(), Cui::LutHeader::kOne44, 1);
        const HRESULT read = CuiCheck(cui_->ReadBlockWithHeader(&Cui::Kind::SoftwareLut, Cui::LutHeader::kSize,
                                                                readHeader_.data(), Cui::kLutBytes, lastLut_.data(),
                                                                &error),
                                      cui_, 45);
        if (read != S_OK || error != 0) {
            return FALSE;
        }
    } catch (...) {
        lastStatus_ = "UNKNOWN ERROR";
        return FALSE;
    }
    // The caller's buffer is written only after both reads succeed. A failed second read leaves it
    // untouched, though lastLut_ has already been reset.
    std::memcpy(buffer, lastLut_.data(), Cui::kLutBytes);
    return TRUE;
}

BOOL CIntelNODDCDriver::Set3DLut(CDisplay* display, const void* table, DWORD size)
{
    CObjectLock lock(*this);
    DWORD monitorId = 0;
    // Exactly one table: a shorter one would be read past, a longer one cut.
    if (!table || size != Cui::kLutBytes || !MonitorIdOfDisplay(display, &monitorId)) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(table);
    // The registry is read on each call and no flag is cached, so a change by EnableHardware3DLut
    // decides the path of the very next table.
    return IsHardware3DLutEnabled() ? SetHardware3DLut(monitorId, bytes) : SetSoftware3DLut(monitorId, bytes);
}

// Reads the monitor's hardware table and then writes the new one. It relies on Set3DLut for the
// lock, the check of cui_ and a table of exactly kLutBytes.
BOOL CIntelNODDCDriver::SetHardware3DLut(DWORD monitorId, const BYTE* table)
{
    std::array<BYTE, Cui::HwLutHeader::kSize> header{};
    Cui::PutU32(header.data(), Cui::HwLutHeader::kOne0, 1);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kMonitorId, monitorId);
    std::vector<BYTE> current(Cui::kLutBytes, 0);
    DWORD error = 0;
    // The data read is not used further down, and a throw is only printed: the write is attempted
    // either way.
    try {
        CuiCheck(cui_->ReadBlockWithHeader(&Cui::Kind::HardwareLut, Cui::HwLutHeader::kSize, header.data(),
                                           Cui::kLutBytes, current.data(), &error),
                 cui_, 45);
    } catch (...) {
        Platform::ConsolePrintf("Set3DLut failed\n");
    }
    // The library gets a private copy, so the caller's const table is never handed to it.
    std::vector<BYTE> copy(table, table + Cui::kLutBytes);
    // The same header served the read, so it is emptied first; values left from that call would
    // otherwise go out with the write.
    header.fill(0);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kOne0, 1);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kOne16, 1);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kOne20, 1);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kPoints, Cui::kLutPoints);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kDataSize, Cui::kLutBytes);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kOne32, 1);
    Cui::PutU32(header.data(), Cui::HwLutHeader::kMonitorId, monitorId);
    try {
        return CuiCheck(cui_->WriteBlockWithHeader(&Cui::Kind::HardwareLut, Cui::HwLutHeader::kSize, header.data(),
                                                   Cui::kLutBytes, copy.data(), &error),
                        cui_, 46) == S_OK;
    } catch (...) {
        Platform::ConsolePrintf("SetHw3DLut failed\n");
        return FALSE;
    }
}

// Reads the current software table and then writes the new one with the same header. Like the
// hardware path it runs under Set3DLut's lock and checks, but here a thrown read ends the call
// before the write.
BOOL CIntelNODDCDriver::SetSoftware3DLut(DWORD monitorId, const BYTE* table)
{
    std::array<BYTE, Cui::LutHeader::kSize> header{};
    // Get3DLut puts 1 in this field for a plain read, while this read and write pair uses 2.
    Cui::PutU32(header.data(), Cui::LutHeader::kOperation, 2);
    std::vector<BYTE> current(Cui::kLutBytes, 0);
    DWORD error = 0;
    HRESULT result = S_OK;
    try {
        result = CuiCheck(cui_->ReadBlockWithHeader(&Cui::Kind::SoftwareLut, Cui::LutHeader::kSize, header.data(),
                                                    Cui::kLutBytes, current.data(), &error),
                          cui_, 45);
        Platform::ConsolePrintf("hr = 0x%x\n", static_cast<unsigned>(result));
        Platform::ConsolePrintf("dwError = 0x%x\n", error);
        Platform::ConsolePrintf("cfg.dwLUTSize=%d, m_DefaultLUT=%d\n", static_cast<int>(Cui::GetU32(header.data(),
                                                                                        Cui::LutHeader::kLutSize)),
                    static_cast<int>(Cui::kLutBytes));
        // The table is staged in lutBuffer_, replacing the identity table that Reset3DLut or an
        // Enable method may have built there.
        std::memcpy(lutBuffer_.data(), table, Cui::kLutBytes);
        // Unlike in SetHardware3DLut, the header is not cleared after the read: these fields are
        // laid over what the library returned, and the others go back unchanged.
        Cui::PutU32(header.data(), Cui::LutHeader::kOne24, 1);
        Cui::PutU32(header.data(), Cui::LutHeader::kOne28, 1);
        Cui::PutU32(header.data(), Cui::LutHeader::kOne44, 1);
        Cui::PutU32(header.data(), Cui::LutHeader::kMonitorId, monitorId);
        Cui::PutU32(header.data(), Cui::LutHeader::kZero52, 0);
        result = CuiCheck(cui_->WriteBlockWithHeader(&Cui::Kind::SoftwareLut, Cui::LutHeader::kSize, header.data(),
                                                     Cui::kLutBytes, lutBuffer_.data(), &error),
                          cui_, 46);
        // The HRESULT and the separate error code must both report success; S_OK with a nonzero
        // error still returns FALSE.
        const bool written = result == S_OK && error == 0;
        if (written) {
            Platform::ConsolePrintf("OK\n");
        }
        Platform::ConsolePrintf("hr = 0x%x\n", static_cast<unsigned>(result));
        Platform::ConsolePrintf("dwError = 0x%x\n", error);
        return written;
    } catch (const CuiComError& failure) {
        Platform::ConsolePrintf("hr = 0x%x\n", static_cast<unsigned>(failure.result));
        Platform::ConsolePrintf("dwError = 0x%x\n", error);
        Platform::ConsolePrintf("Set3DLut failed\n");
        return FALSE;
    }
}

// Rebuilds the identity table in lutBuffer_ under the lock. The display is not used, which is why
// EnableSoftware3DLut can pass null.
BOOL CIntelNODDCDriver::Reset3DLut(CDisplay*)
{
    CObjectLock lock(*this);
    BuildIdentity3DLut(lutBuffer_.data());
    return TRUE;
}

// Writes the software table settings to the registry, clears the feature bit in the video keys and
// rebuilds the identity table. It returns TRUE even when a key cannot be opened, and then only the
// console text tells. It holds no lock of its own, since Reset3DLut takes it at the end.
BOOL CIntelNODDCDriver::EnableSoftware3DLut(BOOL value)
{
    HKEY key;
    if (Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kDppKey, &key) == ERROR_SUCCESS) {
        PutDword(key, "SupportedDPP", static_cast<DWORD>(value));
        PutDword(key, "EnabledDPP", static_cast<DWORD>(value));
        PutDword(key, "CustomLUTVersion", 106);
        PutDword(key, "SupportedCustomLUT", 1);
        Platform::RegCloseKey(key);
    } else {
        Platform::ConsolePrintf("\n\nTo ENABLE or DISABLE Software 3D LUT run with elevated priveledges.\n\n");
    }
    // This second pass reduces EnabledDPP to 0 or 1. A value of 2 is first stored as 2 in both
    // SupportedDPP and EnabledDPP, and ends as 2 and 1.
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDppKey, &key) == ERROR_SUCCESS) {
        PutDword(key, "EnabledDPP", 0);
        if (value != 0) {
            PutDword(key, "EnabledDPP", 1);
        }
        Platform::RegCloseKey(key);
    } else {
        Platform::ConsolePrintf("Failed to open registry key\n");
    }
    // The bit is cleared whether the software table is being turned on or off, and even if the
    // writes above failed.
    ClearDisplayFeatureBit("SYSTEM\\CurrentControlSet\\Control\\Video\\");
    char controlSet[64];
    std::snprintf(controlSet, sizeof controlSet, "SYSTEM\\CurrentControlSet%03d\\Control\\Video\\", 1);
    ClearDisplayFeatureBit(controlSet);
    Reset3DLut(nullptr);
    return TRUE;
}

// Stores the switch that Set3DLut consults through IsHardware3DLutEnabled, then fills lutBuffer_
// with an identity table. The result is TRUE even if the key could not be created.
BOOL CIntelNODDCDriver::EnableHardware3DLut(BOOL flag)
{
    HKEY key;
    if (Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kDppKey, &key) == ERROR_SUCCESS) {
        // Zero is written first and 1 only for a nonzero flag, so the stored value is always 0 or
        // 1; a flag of 5 is stored as 1. If the second write is refused, the hardware path stays
        // off.
        PutDword(key, kHardwareLutValue, 0);
        if (flag != 0) {
            PutDword(key, kHardwareLutValue, 1);
        }
        Platform::RegCloseKey(key);
    } else {
        Platform::ConsolePrintf("\n\nTo ENABLE or DISABLE hardware 3D LUT run with elevated priveledges.\n\n");
    }
    // The hardware table has its own builder, separate from the one Reset3DLut uses, so the two
    // calls are not interchangeable.
    BuildHardwareIdentity3DLut(lutBuffer_.data());
    return TRUE;
}

// A missing key, an unreadable value and a stored 0 all give FALSE, which makes the software path
// the default. Any nonzero value counts as enabled.
BOOL CIntelNODDCDriver::IsHardware3DLutEnabled()
{
    HKEY key;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDppKey, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD value = 0, size = sizeof value;
    const bool read = Platform::RegQueryValueEx(key, kHardwareLutValue, nullptr, reinterpret_cast<BYTE*>(&value),
                                                &size) == ERROR_SUCCESS;
    Platform::RegCloseKey(key);
    return read && value != 0;
}

BOOL CIntelNODDCDriver::GetViewClone(CDisplay* display, std::string*)
{
    CObjectLock lock(*this);
    if (!cui_) {
        SdkDebugLog("[IntelNODDCDriver::GetViewClone] GetEdid is not supported.\n");
        return FALSE;
    }
    if (!display) {
        return FALSE;
    }
    std::array<BYTE, Cui::ViewQueryBlock::kSize> block{};
    Cui::PutU32(block.data(), Cui::ViewQueryBlock::kSizeField, Cui::ViewQueryBlock::kSize);
    // Unescaped, the name is \\.\Display1, which is 12 units: 24 bytes are copied and the rest of
    // the field stays zero. The name is fixed and does not depend on the display passed in.
    PutWideName(block.data(), Cui::ViewQueryBlock::kDeviceName, Cui::ViewQueryBlock::kNameUnits, "\\\\.\\Display1");
    DWORD error = 0;
    try {
        CuiCheck(cui_->QueryView(&Cui::Kind::ViewQuery, Cui::ViewQueryBlock::kSize, block.data(), &error), cui_, 4);
    } catch (...) {
        SdkDebugLog("[IntelNODDCDriver::GetViewClone] failed to get current view mode (%d).\n", static_cast<int>(error));
        return FALSE;
    }
    return TRUE;
}

// Reads the view configuration into a freshly zeroed block, so a second read keeps nothing from
// the first. False means the call threw, and *result is then unchanged. A failure without a throw
// returns true with the code in *result, so callers must test both.
bool CIntelNODDCDriver::ReadViewConfig(std::vector<BYTE>& block, HRESULT* result)
{
    block.assign(Cui::ViewConfigBlock::kSize, 0);
    DWORD error = 0;
    try {
        *result = CuiCheck(cui_->GetDeviceData(&Cui::Kind::ViewConfig, Cui::ViewConfigBlock::kSize, block.data(),
                                               &error),
                           cui_, 43);
    } catch (...) {
        SdkDebugLog("[IntelNODDCDriver::SetViewClone] faile to get curent view mode (%d).\n", static_cast<int>(error));
        return false;
    }
    return true;
}

// Switches between clone and extended view by patching the current configuration. If only a single
// view is active, the second display is turned on first.
BOOL CIntelNODDCDriver::SetViewClone(CDisplay* display, const std::string& command)
{
    CObjectLock lock(*this);
    if (!cui_) {
        SdkDebugLog("[IntelNODDCDriver::SetViewClone] GetEdid is not supported.\n");
        return FALSE;
    }
    if (!display) {
        return FALSE;
    }
    // The command is read as raw bytes, not text. A first byte of 0 means extended and anything
    // else clone, so the character '0', which is 48, also means clone. The bytes 0 and 1 ask for
    // extended with order flag 1; an empty command means extended with flag 0.
    const bool clone = !command.empty() && command[0] != 0;
    const BYTE orderFlag = command.size() > 1 ? static_cast<BYTE>(command[1]) : 0;
    std::vector<BYTE> block;
    HRESULT result = E_FAIL;
    if (!ReadViewConfig(block, &result)) {
        return FALSE;
    }
    if (result == S_OK && Cui::GetU32(block.data(), Cui::ViewConfigBlock::kMode) == Cui::ViewConfigBlock::kSingle) {
        if (!ActivateDualDisplays()) {
            return FALSE;
        }
        // The new configuration is given 100 ms before it is read again. The second read is needed
        // because the block in hand still describes the single view.
        Platform::GetClock().SleepFor(Platform::Milliseconds(100));
        if (!ReadViewConfig(block, &result)) {
            return FALSE;
        }
    }
    // Without two views there is nothing to clone or place side by side, so a mode that is still
    // single ends the call before anything is written.
    if (result != S_OK || Cui::GetU32(block.data(), Cui::ViewConfigBlock::kMode) == Cui::ViewConfigBlock::kSingle) {
        return FALSE;
    }
    // The mode is changed inside the block that was read, so fields which the Init methods do not
    // touch go back as the library gave them.
    Cui::PutU32(block.data(), Cui::ViewConfigBlock::kMode,
                clone ? Cui::ViewConfigBlock::kClone : Cui::ViewConfigBlock::kExtended);
    if (clone) {
        InitCloneSettings(block);
    } else {
        InitExtendedSettings(block, orderFlag);
    }
    DWORD error = 0;
    try {
        return CuiCheck(cui_->SetDeviceData(&Cui::Kind::ViewConfig, Cui::ViewConfigBlock::kSize, block.data(), &error),
                        cui_, 44) == S_OK;
    } catch (...) {
        return FALSE;
    }
}

// Gives both views the same fixed size of 1024 by 768. The mode query names the two display ids
// found in the block; if it throws, that is logged and the size is set all the same.
void CIntelNODDCDriver::InitCloneSettings(std::vector<BYTE>& block)
{
    namespace View = Cui::DisplayView;
    std::vector<BYTE> modes(Cui::ModeQueryBlock::kSize, 0);
    Cui::PutU32(modes.data(), Cui::ModeQueryBlock::kThree, 3);
    Cui::PutU32(modes.data(), Cui::ModeQueryBlock::kFirstId,
                Cui::GetU32(block.data(), Cui::ViewConfigBlock::kFirstView + View::kDisplayId));
    Cui::PutU32(modes.data(), Cui::ModeQueryBlock::kSecondId,
                Cui::GetU32(block.data(), Cui::ViewConfigBlock::kSecondView + View::kDisplayId));
    Cui::PutU32(modes.data(), Cui::ModeQueryBlock::kOne, 1);
    DWORD error = 0;
    try {
        CuiCheck(cui_->GetDeviceData(&Cui::Kind::ModeQuery, Cui::ModeQueryBlock::kSize, modes.data(), &error), cui_,
                 43);
    } catch (...) {
        SdkDebugLog("[IntelNODDCDriver::InitCloneSettings] Faile to get supported graphics modes. Error code = %d.\n",
                    static_cast<int>(error));
    }
    for (std::size_t view : {Cui::ViewConfigBlock::kFirstView, Cui::ViewConfigBlock::kSecondView}) {
        Cui::PutU32(block.data(), view + View::kWidth, 1024);
        Cui::PutU32(block.data(), view + View::kHeight, 768);
    }
}

// Decides which view comes first and then lays the two side by side with their tops at 0. It
// changes only the block; SetViewClone sends it.
void CIntelNODDCDriver::InitExtendedSettings(std::vector<BYTE>& block, BYTE orderFlag)
{
    namespace View = Cui::DisplayView;
    DWORD status = 0;
    // The device search matters only for a nonzero flag. With flag 0, status stays 0 and the views
    // are always swapped below.
    if (orderFlag != 0) {
        const DWORD firstId = Cui::GetU32(block.data(), Cui::ViewConfigBlock::kFirstView + View::kDisplayId);
        Platform::DISPLAY_DEVICEA device;
        bool found = false;
        for (DWORD index = 0; !found && Platform::EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
            // Only adapters that are part of the desktop are searched for the first view's id.
            if (!(device.StateFlags & Platform::DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) {
                continue;
            }
            const Platform::Bstr name = Platform::Bstr::FromUtf8(device.DeviceName);
            for (DWORD k = 0; !found; ++k) {
                DWORD id = 0, value = 0, extra = 0;
                try {
                    if (CuiCheck(cui_->EnumDeviceStatus(name, k, &id, &value, &extra), cui_, 12) != S_OK) {
                        break;
                    }
                } catch (...) {
                    // A throw ends the list of this adapter only; since found is still false, the
                    // outer loop goes on to the next one.
                    break;
                }
                if (id == firstId) {
                    status = value;
                    found = true;
                }
            }
        }
    }
    // The order is kept only when the sum is 2. Flag 1 with status 2 gives 2 and keeps it, while
    // flag 1 with another status gives 1 and swaps. Flag 2 works the other way round: status 2
    // gives 3 and swaps, any other status keeps the order.
    if (orderFlag + (status == 2 ? 1 : 0) != 2) {
        // The whole view records change places, ids and sizes included, so from here on the first
        // view is the left one.
        std::swap_ranges(block.begin() + Cui::ViewConfigBlock::kFirstView,
                         block.begin() + Cui::ViewConfigBlock::kFirstView + View::kSize,
                         block.begin() + Cui::ViewConfigBlock::kSecondView);
    }
    const std::size_t first = Cui::ViewConfigBlock::kFirstView, second = Cui::ViewConfigBlock::kSecondView;
    // The sizes are read after the swap, so that they belong to the final order. With 1920x1080
    // first and 1280x1024 second, the first spans 0 to 1920 across and 0 to 1080 down, and the
    // second 1920 to 3200 and 0 to 1024.
    const DWORD firstWidth = Cui::GetU32(block.data(), first + View::kWidth);
    const DWORD firstHeight = Cui::GetU32(block.data(), first + View::kHeight);
    const DWORD secondWidth = Cui::GetU32(block.data(), second + View::kWidth);
    const DWORD secondHeight = Cui::GetU32(block.data(), second + View::kHeight);
    Cui::PutU32(block.data(), first + View::kLeft, 0);
    Cui::PutU32(block.data(), first + View::kRight, firstWidth);
    Cui::PutU32(block.data(), first + View::kTop, 0);
    Cui::PutU32(block.data(), first + View::kBottom, firstHeight);
    Cui::PutU32(block.data(), second + View::kLeft, firstWidth);
    Cui::PutU32(block.data(), second + View::kRight, firstWidth + secondWidth);
    Cui::PutU32(block.data(), second + View::kTop, 0);
    Cui::PutU32(block.data(), second + View::kBottom, secondHeight);
}

// Turns on two displays at once: it finds a suitable entry in the library's configuration list,
// collects two devices that have a monitor and applies one target record for each. False means no
// such entry, fewer than two devices or a failed call.
bool CIntelNODDCDriver::ActivateDualDisplays()
{
    namespace List = Cui::ConfigListBlock;
    namespace Target = Cui::DisplayConfigBlock;
    std::vector<BYTE> list(List::kSize, 0);
    DWORD error = 0;
    try {
        CuiCheck(cui_->GetDeviceData(&Cui::Kind::ConfigList, List::kSize, list.data(), &error), cui_, 43);
    } catch (...) {
        SdkDebugLog("[IntelNODDCDriver::ActivateDualDisplays] failed to activate dual display (%d).\n",
                    static_cast<int>(error));
        return false;
    }
    // The library's count indexes the block's 140 entries: never past them.
    const DWORD count = std::min(Cui::GetU32(list.data(), List::kCount), List::kMaxEntries);
    std::optional<std::size_t> chosen;
    for (DWORD i = 0; i < count && !chosen; ++i) {
        // The first entry whose leading word is 5 wins, and the same number goes into kKind of
        // both targets below. The byte offset of the entry is kept, not its index.
        if (Cui::GetU32(list.data(), List::kEntries + i * List::kEntrySize) == 5) {
            chosen = List::kEntries + i * List::kEntrySize;
        }
    }
    if (!chosen) {
        return false;
    }
    const DWORD value1 = Cui::GetU32(list.data(), *chosen + 4);
    const DWORD value2 = Cui::GetU32(list.data(), *chosen + 8);
    std::vector<BYTE> targets(Target::kSize, 0);
    int filled = 0;
    Platform::DISPLAY_DEVICEA device;
    for (DWORD index = 0; filled < 2 && Platform::EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
        Platform::DISPLAY_DEVICEA monitor;
        // A device for which no first monitor is reported is skipped without using up a target. If
        // devices 0 and 2 have monitors and 1 has none, they fill targets 0 and 1.
        if (!Platform::EnumDisplayDevicesA(device.DeviceName.c_str(), 0, &monitor, 0)) {
            continue;
        }
        PutWideName(targets.data(), filled * Target::kTargetSize + Target::kDeviceName, Target::kNameUnits,
                    device.DeviceName);
        ++filled;
    }
    // Both records must carry a device name, so nothing is applied when only one device was found.
    if (filled < 2) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        BYTE* target = targets.data() + i * Target::kTargetSize;
        // The size field holds the size of one target, while the call below passes the size of the
        // whole block.
        Cui::PutU32(target, Target::kSizeField, Target::kTargetSize);
        Cui::PutU32(target, Target::kKind, 5);
        Cui::PutU32(target, Target::kValue1, value1);
        Cui::PutU32(target, Target::kOne, 1);
        // Both targets carry value1 in kValue1, but kValue differs. With 7 and 9 read from the
        // entry, the first target holds 7 and 7, the second 7 and 9.
        Cui::PutU32(target, Target::kValue, i == 0 ? value1 : value2);
    }
    try {
        return CuiCheck(cui_->ApplyDisplayConfig(&Cui::Kind::DisplayConfig, Target::kSize, targets.data(), &error),
                        cui_, 11) == S_OK;
    } catch (...) {
        SdkDebugLog("[IntelNODDCDriver::ActivateDualDisplays] failed to activate dual display (%d).\n",
                    static_cast<int>(error));
        return false;
    }
}
