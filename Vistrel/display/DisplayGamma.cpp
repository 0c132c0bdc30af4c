// The GDI gamma ramp of CDisplay, from and into a driver ramp record: a
// 20-byte header the ramp operations leave alone, then the red, green and
// blue entries, little-endian.
#include "Vistrel/display/Display.h"

#include "Vistrel/display/GdiGamma.h"

#include <cerrno>
#include <cstring>

namespace {

Platform::GammaRamp RampOfRecord(const BYTE* record)
{
    Platform::GammaRamp ramp{};
    const BYTE* entry = record + kDriverRampHeader;
    for (auto& channel : ramp) {
        for (WORD& value : channel) {
            value = static_cast<WORD>(entry[0] | (entry[1] << 8));
            entry += 2;
        }
    }
    return ramp;
}

void PutRamp(const Platform::GammaRamp& ramp, BYTE* record)
{
    BYTE* entry = record + kDriverRampHeader;
    for (const auto& channel : ramp) {
        for (WORD value : channel) {
            entry[0] = static_cast<BYTE>(value);
            entry[1] = static_cast<BYTE>(value >> 8);
            entry += 2;
        }
    }
}

// A record the ramp fits in; the error number says what is wrong with another.
bool IsRampRecord(const void* record, DWORD size)
{
    if (!record) {
        errno = EINVAL;
        return false;
    }
    if (size < kDriverRampRecordSize) {
        errno = ERANGE;
        return false;
    }
    return true;
}

} // namespace

BOOL CDisplay::SetGammaRamp(const void* record, DWORD size)
{
    if (!IsRampRecord(record, size)) {
        return FALSE;
    }
    return SetGdiGammaRamp(GammaDeviceOf(deviceName_), RampOfRecord(static_cast<const BYTE*>(record)));
}

BOOL CDisplay::GetGammaRamp(void* record, DWORD size)
{
    if (!IsRampRecord(record, size)) {
        return FALSE;
    }
    Platform::GammaRamp ramp{};
    const BOOL read = GetGdiGammaRamp(deviceName_, ramp);
    if (read) {
        PutRamp(ramp, static_cast<BYTE*>(record));
    }
    return read;
}
