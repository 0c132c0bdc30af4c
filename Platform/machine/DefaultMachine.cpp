// The machine served when the state root holds no machine.json, written as
// such a file would be: each monitor's EDID is built from its fields.
#include "Platform/machine/SimulatedMachine.h"

#include <nlohmann/json.hpp>

namespace Platform {

namespace {

// The raw string needs its json delimiter, because texts such as the capabilities end in a
// parenthesis followed by a quote, which would close a plain raw string. Backslashes are escaped
// for JSON only, so the first deviceName decodes to \\.\DISPLAY1. Some entries must agree: each
// monitor shares its containerId with one audio endpoint, and DISPLAY3 starts at 1920, where
// DISPLAY1 ends, and runs to 4480 for its 2560 pixels. Control codes are decimal here but
// hexadecimal in the capabilities: code 96 is 60 there, and its current 15 is the listed 0F.
constexpr const char* kDefaultMachine = R"json({
  "cpuBrand": "11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz",
  "adapters": [
    {
      "id": "igpu", "description": "Intel(R) Iris(R) Xe Graphics",
      "vendorId": "0x8086", "deviceId": "0x9A49", "subSysId": "0x22D81E2B", "revision": "0x01",
      "luid": {"low": "0xC3A1", "high": 0}, "videoKey": "{d3b2a1c0-7e6f-4a5b-8c9d-000000000001}",
      "dedicatedVideoMemory": 134217728, "sharedSystemMemory": 8589934592, "driverVersion": "31.0.101.4255",
      "releaseVersion": "31.0.101.4255", "driverDate": "3-8-2023", "driverIndex": "0000",
      "installedDisplayDrivers": ["igdumdim0.dll", "igd10iumd64.dll", "igd12umd64.dll"],
      "outputs": [
        {"deviceName": "\\\\.\\DISPLAY1", "primary": true, "desktop": {"right": 1920, "bottom": 1200},
         "monitors": [{"id": "internal", "model": "NVK Panel 14", "productCode": "0x4E21", "internal": true,
                       "instanceId": "4&1a2b3c4d&0&UID8388688", "driverIndex": "0000",
                       "containerId": "{00000000-0000-0000-ffff-ffffffffffff}",
                       "widthPx": 1920, "heightPx": 1200, "widthCm": 30, "heightCm": 19}],
         "colorPipeline": [{"type": 1, "samples": 1024}, {"type": 4}, {"type": 1, "samples": 1024}, {"type": 3},
                           {"type": 2, "samples": 17}]},
        {"deviceName": "\\\\.\\DISPLAY2", "attachedToDesktop": false}
      ]
    },
    {
      "id": "dgpu", "description": "NVIDIA GeForce RTX 3050 Laptop GPU",
      "vendorId": "0x10DE", "deviceId": "0x25A2", "subSysId": "0x22D81E2B", "revision": "0xA1",
      "luid": {"low": "0xD3A1", "high": 0}, "videoKey": "{d3b2a1c0-7e6f-4a5b-8c9d-000000000002}",
      "dedicatedVideoMemory": 4294967296, "sharedSystemMemory": 8589934592, "driverVersion": "31.0.15.3598",
      "driverDate": "5-24-2023", "driverIndex": "0001",
      "installedDisplayDrivers": ["nvldumdx.dll", "nvldumdx.dll", "nvldumdx.dll", "nvldumdx.dll"],
      "outputs": [
        {"deviceName": "\\\\.\\DISPLAY3", "desktop": {"left": 1920, "right": 4480, "bottom": 1440},
         "modes": [{"width": 2560, "height": 1440, "refreshHz": 60}, {"width": 2560, "height": 1440, "refreshHz": 75},
                   {"width": 1920, "height": 1080, "refreshHz": 60}, {"width": 1280, "height": 720, "refreshHz": 60}],
         "monitors": [{"id": "external", "model": "Norvik Q27q", "productCode": "0x6A10", "serialNumber": 16843009,
                       "instanceId": "5&2f3e4d5c&0&UID4353", "driverIndex": "0001",
                       "containerId": "{6a10c0de-0101-4e0b-9a2b-5c3d4e5f6a10}",
                       "widthPx": 2560, "heightPx": 1440, "widthCm": 60, "heightCm": 34,
                       "ddc": {"speaks": true, "serialText": "NVK0101010",
                               "capabilities": "(prot(monitor)type(lcd)model(Q27q)cmds(01 02 03 0C E3 F3)vcp(02 04 10 12 14(05 08 0B) 16 18 1A 60(01 0F 11) 62 C8 C9 DC(00 02 03 04 05) DF)mswhql(1)asset_eep(40)mccs_ver(2.2))",
                               "controls": [{"code": 16, "maximum": 100, "current": 70}, {"code": 18, "maximum": 100, "current": 50},
                                            {"code": 20, "maximum": 11, "current": 5}, {"code": 96, "maximum": 17, "current": 15},
                                            {"code": 98, "maximum": 100, "current": 30}, {"code": 200, "maximum": 65535, "current": 5},
                                            {"code": 201, "maximum": 65535, "current": 258}, {"code": 220, "maximum": 15, "current": 0},
                                            {"code": 223, "maximum": 65535, "current": 514}]}}]}
      ]
    },
    {
      "id": "render", "description": "Basic Render Driver", "vendorId": "0x1414", "deviceId": "0x008C",
      "luid": {"low": "0xE3A1", "high": 0}, "videoKey": "{d3b2a1c0-7e6f-4a5b-8c9d-000000000003}",
      "software": true
    }
  ],
  "audioEndpoints": [
    {"id": "{0.0.0.00000000}.{5a9e0f6c-1d2b-4c3d-8e4f-000000000001}", "name": "Speakers (High Definition Audio)",
     "containerId": "{00000000-0000-0000-ffff-ffffffffffff}"},
    {"id": "{0.0.0.00000000}.{5a9e0f6c-1d2b-4c3d-8e4f-000000000002}", "name": "Norvik Q27q (Display Audio)",
     "containerId": "{6a10c0de-0101-4e0b-9a2b-5c3d4e5f6a10}"}
  ]
})json";

} // namespace

// Reads nothing from the text above: it is a value-initialized machine, with no adapters or other
// entries taken from the default one.
SimulatedMachine SimulatedMachine::Empty() { return SimulatedMachine{}; }

// Goes through FromJson, so the text has to follow the same rules as any other JSON given to that
// function. The parse call does not ignore comments, so the text must stay strict JSON; a comment
// or a trailing comma added to it would make parse throw. CurrentMachine turns to this function
// when machine.json is absent and also when it cannot be loaded, so no further fallback stands
// behind it. The text is parsed anew on each call, and the caller gets a machine of its own that
// it may change.
SimulatedMachine SimulatedMachine::Default()
{
    // A constant text; the machine tests read it, so it always describes a machine.
    return FromJson(nlohmann::json::parse(kDefaultMachine)).value();
}

} // namespace Platform
