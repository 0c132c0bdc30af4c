// Installs "dxgi.dll" among the system libraries of the module loader, with
// "CreateDXGIFactory1" and "CreateDXGIFactory2". A program's start-up (and a
// test that needs DXGI) calls it once; "may be missing" is the loader's knobs.
#pragma once

#include <string_view>

namespace Platform {

// Idempotent.
void InstallDxgiModule();

struct DxgiObjectCounts {
    long created = 0;
    long released = 0; // destroyed by their last Release
    long Live() const { return created - released; }
};
// Factories, adapters and outputs of this process.
DxgiObjectCounts GetDxgiObjectCounts();

// Knob: GetDesc1 of the adapter with this fixture id fails (E_FAIL).
void SetDxgiAdapterDescriptionFaultForTest(std::string_view adapterId, bool fail);

} // namespace Platform
