// The start-up command line. Switches count only as whole arguments, and an
// argument that is a URL (it holds "vistrelrequest://" or starts with
// "norvikvistrel:") is never read for switches: a URL comes from whoever
// wrote the link, and "uninstall" inside one must not reset the displays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

inline constexpr std::string_view StartupFolderSwitch = "startup_folder";
inline constexpr std::string_view UninstallSwitch = "uninstall";
inline constexpr std::string_view InstallSwitch = "-install";
inline constexpr std::string_view RequestPrefix = "vistrelrequest://";
inline constexpr std::string_view ProtocolScheme = "norvikvistrel:";

inline constexpr std::string_view StartupRequest = "vistrelrequest://startup";
inline constexpr std::string_view SwitchToHdmiRequest = "vistrelrequest://switchinput&hdmi";
inline constexpr std::string_view SwitchToPcRequest = "vistrelrequest://switchinput&pc";
inline constexpr std::string_view ToggleInputRequest = "vistrelrequest://toggleinput";

enum class VistrelRequest { None, Startup, SwitchToHdmi, SwitchToPc, ToggleInput, Unknown };

struct CommandLine {
    bool startupFolder = false;
    bool uninstall = false;
    bool install = false;
    // Unknown: a request URL that is none of the four.
    VistrelRequest request = VistrelRequest::None;

    bool Empty() const { return !startupFolder && !uninstall && !install && request == VistrelRequest::None; }
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The request an argument names from "vistrelrequest://" on; None when it
// holds no "vistrelrequest://".
VistrelRequest RequestOf(std::string_view argument);

bool IsUrlArgument(std::string_view argument);

} // namespace Lumira
