// The simulated AMD display library over the machine's AMD adapters (vendor
// 0x1002). Each desktop source of an AMD adapter is one library adapter (in
// machine order); its displays are the monitors of the whole GPU, each named
// by its connector as logical index and listing the library adapter of its
// source. DDC/CI and I2C go to the monitor's DDC/CI bus. Every call is logged.
#pragma once

#include "Platform/vendor/adl/Adl.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Registers "atiadlxx.dll" and "atiadlxy.dll" among the system libraries,
// each with all 62 entries (idempotent).
void InstallAdlModule();

struct AdlCall {
    std::string entry;
    int adapter = -1;
    int display = -1;
    std::vector<unsigned char> sent;     // DDC block or I2C bytes written
    int receiveLength = 0;               // bytes asked for
    int option = 0;
    int status = ADL_OK;
    std::vector<ADLDisplayMap> maps;     // a map configuration set
    std::vector<ADLDisplayTarget> targets;
};
std::vector<AdlCall> AdlCallLog();

// Knobs by entry name: absent from both files / answers `status` without
// doing anything (ADL_OK clears it) / raises a fault instead of answering.
void SetAdlEntryAbsentForTest(std::string_view entry, bool absent);
// A status may be kept to the calls on one library adapter.
void SetAdlEntryStatusForTest(std::string_view entry, int status, int adapter = -1);
void SetAdlEntryFaultForTest(std::string_view entry, bool fault);

} // namespace Platform
