#include "Vistrel/display/intel_cui/IntelDisplay.h"

#include <cstring>

BOOL CIntelDisplay::GetVendorRecord(void* buffer, DWORD size) const
{
    if (!buffer || size < CuiDisplayRecord::kSize) {
        return FALSE;
    }
    std::memcpy(buffer, record_.bytes.data(), CuiDisplayRecord::kSize);
    return TRUE;
}

BOOL CIntelDisplay::SetVendorRecord(const void* record, DWORD size)
{
    if (!record || size < CuiDisplayRecord::kSize) {
        return FALSE;
    }
    std::memcpy(record_.bytes.data(), record, CuiDisplayRecord::kSize);
    return TRUE;
}
