// The commands of Vistrel's own pipe: Lumira's display service sends one
// record, and Vistrel answers in the same record, changed only in the fields
// the command writes. Both ends (the service plug-in and the simulated
// display service) read and write the records through these names. Several
// commands use the same bytes; each field is named for what it carries.
#pragma once

#include "Vistrel/plugins/service/PipeRecord.h"

#include <cstddef>
#include <cstdint>

namespace Lumira::VistrelPipe {

// The most a received record may hold.
inline constexpr std::size_t MaxRecordSize = 15360;

enum Command : std::uint32_t {
    ReadyState = 1,
    GetVcp = 2,
    SetVcp = 3,
    SupportedValues = 4,
    SetPartitionOn = 5,
    IsPartitionOn = 6,
    GetLayout = 7,
    SetLayout = 8,
    ShowLayouts = 9,
    SetAppSyncOn = 10,
    IsAppSyncOn = 11,
    AddApplication = 12,
    DeleteApplication = 13,
    SetApplicationPreset = 14,
    ListApplications = 15,
    RescanApplications = 16,
    Quit = 17,
    ListScreens = 18,
    ListDisplays = 19,
    SetCurrentDisplay = 20,
    ListPresetNames = 21,
    SetNightOn = 22,
    IsNightOn = 23,
    GetNightTimes = 24,
    SetNightTimes = 25,
    GetNightMode = 26,
    SetNightMode = 27,
    IsHdrOn = 28,
    GetFeatures = 29,
    ColorModes = 30,
    PlatformKind = 31,
    RegisterWindow = 32,
    RequestAppSyncSave = 33,
    RefreshVcp = 34,
    PanelType = 35,
    Present = 36,
    ProfilePolling = 37,
    HdrPolling = 38,
    NightPolling = 39,
    ScalerPolling = 40,
    InputPolling = 41,
};

// The status of an answer.
inline constexpr std::uint32_t Refused = 0; // not ready, short record or unknown command
inline constexpr std::uint32_t Handled = 1;

// A display: 0 is the product display, n the n-th display (2, 3, 4, 7, 8,
// 20, 26, 27, 34).
inline constexpr U32Field Display{12};
// A monitor control code and its value (2, 3, 4, 34); the value of 0x16,
// 0x18 and 0x1A is a percentage of the code's range.
inline constexpr U32Field VcpCode{16};
inline constexpr U32Field VcpValue{20};
// The answer to 4: whether the values were read, how many there are, and
// the first of them.
inline constexpr U32Field ValuesRead{20};
inline constexpr U32Field ValueCount{24};
inline constexpr U32Array Values{28, 26};
// Non-zero switches on (5, 10, 22).
inline constexpr U32Field Switch{12};
// The one value that 1, 6, 11, 23, 28, 29, 30, 31, 35 and 36 answer.
inline constexpr U32Field Answer{12};
// The partition layout of the screen at Display (7, 8): 1 to 30.
inline constexpr U32Field Layout{16};
// The night mode of the display at Display (26, 27).
inline constexpr U32Field NightMode{16};
// The night schedule's times (24, 25).
inline constexpr U32Field BeginHour{12};
inline constexpr U32Field BeginMinute{16};
inline constexpr U32Field EndHour{20};
inline constexpr U32Field EndMinute{24};
// The notification window (32); 33 carries a number here that is never read.
inline constexpr U64Field Window{12};
// A poll's interval in milliseconds; 0 switches it off (37 to 41).
inline constexpr U32Field Interval{12};

// Text slots: UTF-16, 200 bytes each (99 characters and a zero).
inline constexpr WideTextSlots Slots{16, 200};
// The application of 12, 13 and 14, the path of 12 and the preset of 14.
inline constexpr WideTextField ApplicationName = Slots[0];
inline constexpr WideTextField ApplicationPath = Slots[1];
inline constexpr WideTextField Preset = Slots[4];
// A listing (15, 18, 19, 21): the number of entries, then one text per slot;
// 15 puts the presets from slot ListedEntries on.
inline constexpr U32Field Count{12};
inline constexpr std::size_t ListedEntries = 30;
// Texts handed out by 15 and 21 keep at most this many characters.
inline constexpr std::size_t ListedTextUnits = 98;

// The feature bits that 29 answers, by the kind of computer. What the display
// service makes of each bit is its own; the names say where the bits come from.
namespace Features {
// Set in every answer.
inline constexpr std::uint32_t Base = 0x001;
// The product line's computers without the feature byte ("calibrated laptop").
inline constexpr std::uint32_t CalibratedLaptop = 0x501;
// The product display is the calibrated panel: "Power Saving is supported".
inline constexpr std::uint32_t PowerSaving = 0x080;
// The product's adapter is there: "Desktop Partition is supported".
inline constexpr std::uint32_t DesktopPartition = 0x200;
// A display of the maker's panel list.
inline constexpr std::uint32_t MatchingDisplay = 0x044;
// The product line's computers with the feature byte ("Ferrow system").
inline constexpr std::uint32_t Ferrow = Base | MatchingDisplay;
// All-in-one computers: added when the first adapter is not the listed one.
inline constexpr std::uint32_t UnlistedAdapter = 0x004;
// All-in-one computers, by the product display's mode (photo mode is 6).
inline constexpr std::uint32_t AllInOne = 0x578;
inline constexpr std::uint32_t AllInOnePhotoMode = 0x2568;
} // namespace Features

} // namespace Lumira::VistrelPipe
