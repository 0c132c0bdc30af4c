/*
 * Checks how ParseCommandLine turns an argument list into three switches and one request. Rows of
 * LineCase feed a parameterised suite, and its single test body parses a row's arguments and
 * compares the four results. The rows pin down that a switch counts as a whole argument, not as a
 * piece of a longer word or of a URL.
 */
#include "Vistrel/core/shell/CommandLine.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

// One row: the arguments to parse and the result expected from them. The fields are filled by
// position, so the three flags must stay in the order startup folder, uninstall, install.
struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    bool startupFolder;
    bool uninstall;
    bool install;
    VistrelRequest request;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCases, ReadsOnlyWholeSwitchesAndExactRequests)
{
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.startupFolder, c.startupFolder);
    EXPECT_EQ(line.uninstall, c.uninstall);
    EXPECT_EQ(line.install, c.install);
    EXPECT_EQ(line.request, c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineCases,
    ::testing::Values(
        LineCase{"Empty", {}, false, false, false, VistrelRequest::None},
        LineCase{"StartupFolder", {"startup_folder"}, true, false, false, VistrelRequest::None},
        LineCase{"Uninstall", {"uninstall"}, false, true, false, VistrelRequest::None},
        LineCase{"DashUninstall", {"-uninstall"}, false, true, false, VistrelRequest::None},
        LineCase{"SlashUninstall", {"/uninstall"}, false, true, false, VistrelRequest::None},
        LineCase{"DoubleDashUninstallIsNoSwitch", {"--uninstall"}, false, false, false, VistrelRequest::None},
        LineCase{"UninstallInsideAWord", {"xuninstallx"}, false, false, false, VistrelRequest::None},
        LineCase{"Install", {"-install"}, false, false, true, VistrelRequest::None},
        LineCase{"InstallWithoutDash", {"install"}, false, false, false, VistrelRequest::None},
        LineCase{"SwitchToHdmi", {"vistrelrequest://switchinput&hdmi"}, false, false, false,
                 VistrelRequest::SwitchToHdmi},
        LineCase{"SwitchToPc", {"vistrelrequest://switchinput&pc"}, false, false, false, VistrelRequest::SwitchToPc},
        LineCase{"Toggle", {"vistrelrequest://toggleinput"}, false, false, false, VistrelRequest::ToggleInput},
        LineCase{"Startup", {"vistrelrequest://startup"}, false, false, false, VistrelRequest::Startup},
        LineCase{"RequestBehindTheScheme", {"norvikvistrel:vistrelrequest://toggleinput"}, false, false, false,
                 VistrelRequest::ToggleInput},
        LineCase{"RequestWithATail", {"vistrelrequest://toggleinput/x"}, false, false, false,
                 VistrelRequest::Unknown},
        LineCase{"UninstallInsideARequest", {"vistrelrequest://uninstall"}, false, false, false,
                 VistrelRequest::Unknown},
        LineCase{"UninstallInsideAProtocolUrl", {"norvikvistrel://x/uninstall"}, false, false, false,
                 VistrelRequest::None},
        LineCase{"StartupFolderInsideAUrl", {"norvikvistrel://startup_folder"}, false, false, false,
                 VistrelRequest::None},
        LineCase{"SwitchBesideAUrl", {"startup_folder", "vistrelrequest://switchinput&pc"}, true, false, false,
                 VistrelRequest::SwitchToPc}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lumira
