// The all-in-one line's requests to Lumira's display service
// (PluginIds::DisplayService): game and computer mode, panel reports, the
// first-run report, automatic rotation and its notifications, elevation
// prompts and a text query. Every request blocks the caller for its pipe
// transaction and answers false when the service cannot be reached or does
// not take it; outputs stay unchanged then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IZentuService {
public:
    // Posted to the listener window by the service, and the names of the
    // data events they raise under PluginIds::DisplayService.
    static constexpr std::uint32_t AutoPivotMessage = 0x8001;
    static constexpr std::uint32_t UacPromptMessage = 0x8002;
    static constexpr std::string_view AutoPivotEvent = "ZentuAutoPivot";
    static constexpr std::string_view UacPromptEvent = "UACPrompt";

    virtual ~IZentuService() = default;

    // Request 1003: true computer mode, false game mode.
    virtual bool SetPcMode(bool computerMode) = 0;
    // Request 1002: the service is to post UacPromptMessage to the listener.
    virtual bool StartUacPromptNotify() = 0;
    // Raises UacPromptEvent.
    virtual void RaiseUacPrompt() = 0;
    // Display identifiers are UTF-8 texts like "SDC416C"; the request holds
    // 14 UTF-16 units of one and its terminating zero.
    // Request 1006.
    virtual bool ReportProductPanel(std::string_view identifier, std::uint32_t value) = 0;
    // Request 1007: 1 when display 0 is one of the product's own, else 0.
    virtual bool ReportFirstRun(std::uint32_t value) = 0;
    // Request 1004 with extra + 1.
    virtual bool ReportPanelEx(std::string_view identifier, std::uint32_t value, std::uint32_t extra) = 0;
    // Request 1004 with 0.
    virtual bool ReportPanel(std::string_view identifier, std::uint32_t value) = 0;
    // Request 1005.
    virtual bool ReportPanelPair(std::string_view identifier, std::uint32_t first, std::uint32_t second) = 0;
    // Request 1001 sub 3: whether the service can turn any orientation.
    virtual bool QueryAutoPivot(bool& supported) = 0;
    // Request 1001 sub 1: the service is to post AutoPivotMessage to the
    // listener, the angle in wParam.
    virtual bool StartAutoPivotNotify() = 0;
    // Request 1001 sub 2.
    virtual bool StopAutoPivotNotify() = 0;
    // Request 1001 sub 3: the answer's value and the supported angles (0, 90,
    // 180, 270, in that order, those whose bit is set).
    virtual bool GetAutoPivotOrientations(std::int32_t& value, std::vector<std::int32_t>& angles) = 0;
    // Raises a ZentuAutoPivotEventArgs with the value.
    virtual void RaiseAutoPivot(std::int32_t value) = 0;
    // Generic request 17: its answer text, when its result is not 0.
    virtual bool QueryText(std::string& text) = 0;
    // Holds folder\fileName open without sharing (an existing file only)
    // while the three texts are sent (ILumiraService::SendTexts3); answers
    // that send.
    virtual bool CallWithFileLocked(std::string_view folder, std::string_view fileName, std::string_view text) = 0;
};

} // namespace Lumira
