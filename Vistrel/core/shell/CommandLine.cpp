/*
 * Sorts the arguments in one pass: URL arguments can only name a request, and the others are
 * compared whole with the switches. Text that matches nothing is ignored.
 */
#include "Vistrel/core/shell/CommandLine.h"

namespace Lumira {

bool IsUrlArgument(std::string_view argument)
{
    return argument.find(RequestPrefix) != std::string_view::npos || argument.starts_with(ProtocolScheme);
}

VistrelRequest RequestOf(std::string_view argument)
{
    const std::size_t at = argument.find(RequestPrefix);
    if (at == std::string_view::npos) {
        return VistrelRequest::None;
    }
    const std::string_view request = argument.substr(at);
    if (request == StartupRequest) {
        return VistrelRequest::Startup;
    }
    if (request == SwitchToHdmiRequest) {
        return VistrelRequest::SwitchToHdmi;
    }
    if (request == SwitchToPcRequest) {
        return VistrelRequest::SwitchToPc;
    }
    if (request == ToggleInputRequest) {
        return VistrelRequest::ToggleInput;
    }
    return VistrelRequest::Unknown;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (IsUrlArgument(argument)) {
            // Unknown also takes the slot, so a valid request after it is ignored. A
            // "norvikvistrel:" URL without the prefix gives None and leaves the slot free.
            const VistrelRequest request = RequestOf(argument);
            // The first request decides, as one substring test of the whole line did.
            if (request != VistrelRequest::None && line.request == VistrelRequest::None) {
                line.request = request;
            }
            continue;
        }
        const std::string_view text = argument;
        if (text == StartupFolderSwitch) {
            line.startupFolder = true;
        } else if (text == UninstallSwitch ||
                   ((text.starts_with('-') || text.starts_with('/')) && text.substr(1) == UninstallSwitch)) {
            // Matches "uninstall", "-uninstall" and "/uninstall", but not "--uninstall".
            line.uninstall = true;
        } else if (text == InstallSwitch) {
            line.install = true;
        }
    }
    return line;
}

} // namespace Lumira
