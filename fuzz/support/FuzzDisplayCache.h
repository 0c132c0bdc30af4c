// The display cache and a display that the monitor-data targets read into:
// made once per process under the fuzz state root.
#pragma once

#include "Vistrel/display/Caching.h"
#include "Vistrel/display/Display.h"
#include <memory>

namespace Fuzz {

class FuzzDisplay final : public CDisplay {
public:
    DWORD GetApiType() const override { return 0; }
    DWORD GetDisplayId() const override { return 0x10001; }
    BOOL GetVendorRecord(void*, DWORD) const override { return FALSE; }
    BOOL SetVendorRecord(const void*, DWORD) override { return FALSE; }
};

// A valid cache named `name`, installed as the display system's; a cache that
// cannot be made ends the run, since no input could be read.
std::shared_ptr<CCaching> MakeFuzzDisplayCache(const char* name);

} // namespace Fuzz
