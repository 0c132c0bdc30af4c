#include "Vistrel/display/amd/AMDDisplay.h"

#include <cstring>

BOOL CAMDDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(buffer, &record_, sizeof record_);
    return TRUE;
}

BOOL CAMDDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record || size < sizeof record_) {
        return FALSE;
    }
    std::memcpy(&record_, record, sizeof record_);
    return TRUE;
}
