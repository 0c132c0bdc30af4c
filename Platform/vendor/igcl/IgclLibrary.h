// The graphics control library stand-in: "ControlLib.dll" among the system
// libraries of the module loader, serving the simulated machine's Intel
// adapters (vendor id 0x8086) and their outputs. An output is active and
// attached when its monitor is; its panel descriptor is the monitor's EDID;
// its pipeline blocks come from the fixture (block ids from 1, in order); I2C
// goes to the machine's DDC/CI bus. Set-configuration calls are kept and
// recorded, so a later read of the current contents sees them.
#pragma once

#include "Platform/vendor/igcl/IgclApi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Igcl {

// Registers the module with its nine entries. Idempotent; without it the
// library fails to load (tests that want it missing simply skip this).
void InstallIgclLibrary();

struct IgclCall {
    std::string entry;  // "ctlI2CAccess"
    std::string output; // the output's device name, empty for calls without one
    std::vector<BYTE> bytes; // an I2C write: address, offset, then the data
};
// Every entry call since the last reset, in order.
std::vector<IgclCall> IgclCallLog();

struct IgclSetRecord {
    std::string output;
    std::uint32_t blockId = 0;
    std::uint32_t blockType = 0;
    std::uint32_t flags = 0;
    std::uint32_t samples = 0;  // per channel for LUTs
    std::vector<double> values; // 1D: channel after channel; 3D: r, g, b triples; matrix: pre, post, 9 coefficients
};
// Every accepted set-configuration, in order.
std::vector<IgclSetRecord> IgclSetLog();

// The current contents of an output's block, as a set left them (LUTs start
// as identity); nullopt for an unknown output or block.
std::optional<std::vector<double>> IgclBlockContents(std::string_view output, std::uint32_t blockId);

struct IgclBlockState {
    std::uint32_t type = 0;
    std::uint32_t samples = 0;
    std::vector<double> values; // as IgclBlockContents; a 3D LUT never set is empty (identity)
};
// The output's blocks in pipeline order with their current contents; nullopt
// for an unknown output.
std::optional<std::vector<IgclBlockState>> IgclPipelineState(std::string_view output);

// Knobs. The entry answers `code` and does nothing (0 clears); ctlInit with
// kAlreadyInitialized still hands out its handle.
void SetIgclEntryResultForTest(std::string_view entry, Result code);
// The output's panel descriptor is its EDID cut or padded with zeros to `size`.
void SetIgclDescriptorSizeForTest(std::string_view output, std::uint32_t size);
// A read reports this data size, whatever it returned.
void SetIgclI2CReadSizeForTest(std::optional<std::uint32_t> size);

} // namespace Platform::Igcl
