// The start-up command line, which any link or shortcut can write: arguments
// separated by line feeds. A URL argument is never read for switches, so the
// switches must be those of the line without its URLs.
#include "Vistrel/core/shell/CommandLine.h"
#include "fuzz/support/FuzzInput.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lumira;
    Fuzz::FuzzInput input(data, size);
    std::vector<std::string> arguments;
    std::vector<std::string> withoutUrls;
    while (!input.Empty()) {
        std::string argument(input.TextUntil('\n'));
        (void)RequestOf(argument);
        if (!IsUrlArgument(argument))
            withoutUrls.push_back(argument);
        arguments.push_back(std::move(argument));
    }
    const CommandLine line = ParseCommandLine(arguments);
    const CommandLine switches = ParseCommandLine(withoutUrls);
    if (line.startupFolder != switches.startupFolder || line.uninstall != switches.uninstall ||
        line.install != switches.install)
        std::abort();
    return 0;
}
