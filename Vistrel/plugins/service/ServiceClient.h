// Requests that need the display service's rights: the application's state
// at start and exit, and runs of the colour-profile tool. Each wakes the
// service with control 150, then sends one generic request.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace Lumira::ServiceClient {

inline constexpr std::string_view ServiceName = "NKVLService";
inline constexpr std::string_view GenericPipeName = "\\\\.\\pipe\\Tarvo_REQ_GENERIC_Service_NKVL";
inline constexpr std::string_view ScalerPipeBaseName = "\\\\.\\pipe\\Lumira_Scaler_Input_UtilService_Norvik";
inline constexpr int SessionTries = 3;
inline constexpr std::string_view SessionPipeBaseName = "\\\\.\\pipe\\DesktopPartition_Service_Norvik";
inline constexpr std::string_view HelperWindowClass = "TarvoHelperWindowClass_NKVL";
inline constexpr std::uint32_t WakeControl = 150;
inline constexpr std::string_view IccTool = "icctool.exe";
inline constexpr std::size_t MaxSwitches = 99;
inline constexpr int Tries = 5;
inline constexpr std::uint32_t PauseMs = 100;

// 1 when the application has started, 0 when it is about to exit. True only
// when a checked answer said 1 (the whole status): a service that took the
// control but never answered did not take the state.
bool NotifyAppState(std::int32_t state);

// Has the service run the ICC profile tool with these switches (UTF-8, at
// most 99 bytes; longer ones are refused, not cut). Nothing is sent without
// the service's running process to check the pipe's server against. Results
// as above.
bool RunIccTool(std::string_view switches);

// "HKLM\" and the application's own key or a key below it; the display
// service writes machine values for nothing else.
bool IsApplicationMachineKey(std::string_view key, std::string_view applicationRoot);

// A session pipe's name: the base, "_" and this process's session.
std::string SessionPipeName(std::string_view base);

// The display service's running process, for checking who serves its pipes.
std::optional<std::uint32_t> DisplayServiceProcess();

// The scaler pipe's raw 144-byte request with at most eight rectangles, sent
// only to the display service's process; true when it answered status 1.
bool SendScalerRects(std::span<const RECT> rects);

// A window of the helper class that the display service's own process
// owns; a window of that class made by anyone else does not count.
bool IsHelperWindowPresent();

// A 512-byte record on the named session pipe, answered in place, with three
// tries 100 ms apart (also after the last); a record of another size and a
// pipe not served by the display service's process are sent nothing. True
// when the low 16 bits of the answer's status are 1.
bool SendSessionRequest(std::string_view pipeName, std::span<std::uint8_t> record);

// A 520-byte record on the generic pipe, answered in place: refused without
// touching the service manager for another size; else the service is woken
// with control 150 and the record sent with five tries 100 ms apart, only
// to the display service's process (nothing is sent when the manager or the
// service cannot be opened, as the pipe's server cannot be checked). True
// when the low 16 bits of the answer's status are 1.
bool SendGenericRequest(std::span<std::uint8_t> record);

// The levels of a brightness-levels answer: its count at +16 (at most 125)
// and the values from +20, cut to what the record holds.
std::vector<std::int32_t> ReadBrightnessLevels(std::span<const std::uint8_t> record);

} // namespace Lumira::ServiceClient
