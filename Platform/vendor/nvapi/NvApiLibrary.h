// The simulated "nvapi64.dll" behind the kit: its query-interface export
// hands out the entries over the machine's NVIDIA adapters (vendor 0x10DE,
// at most 64, in machine order). A GPU's outputs are its monitors' connector
// bits; I2C goes to the monitor's DDC/CI bus, so the monitor answers as on
// every other road. Every entry call is logged.
#pragma once

#include "Platform/vendor/nvapi/NvApi.h"

#include <array>
#include <string>
#include <vector>

namespace Platform {

// Registers the library among the system libraries (idempotent). Without it,
// or with the loader's absent knob, NvAPI_Initialize finds no library.
void InstallNvApiModule();

struct NvApiCall {
    NvU32 id = 0;
    std::string entry;          // "I2CWrite"
    int gpu = -1;               // 0-based GPU, -1 when not given or not valid
    NvU32 outputId = 0;         // output id or display mask
    NvU32 version = 0;          // structure version word
    NvU8 address = 0;           // I2C device address
    std::vector<NvU8> registerBytes;
    std::vector<NvU8> data;     // bytes written, or read
    NvU32 speed = 0;            // i2cSpeed
    NvU32 speedCode = 0;        // i2cSpeedKhz
    NvU8 ddcPort = 0;
    NvU32 displayId = 0;        // colour entries
    NvAPI_Status status = NVAPI_OK;
};
std::vector<NvApiCall> NvApiCallLog();

// The display id this library gives the monitor on `gpu`'s connector n.
NvU32 NvApiDisplayId(int gpu, int connector);

// The colour-pipeline record last set for a display id and the data block it
// pointed at; `set` false when none was.
struct NvColorPipelineWrite {
    bool set = false;
    std::array<NvU8, sizeof(NV_COLOR_PIPELINE)> record{};
    std::vector<NvU8> data;
};
NvColorPipelineWrite NvApiLastColorPipeline(NvU32 displayId);

// Knobs by interface id: the library lacks the entry / the entry answers
// `status` without doing anything (NVAPI_OK clears it).
void SetNvApiEntryAbsentForTest(NvU32 id, bool absent);
void SetNvApiEntryStatusForTest(NvU32 id, NvAPI_Status status);

} // namespace Platform
