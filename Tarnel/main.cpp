// Tarnel: asks whether this computer is supported by Vistrel and answers with
// the exit code, 1 supported, 0 not. Reads no arguments and writes nothing.
#include "Platform/core/DebugOutput.h"
#include "Tarnel/check/SupportCheck.h"

#include <iostream>

int main()
{
    // Diagnostics of the platform layer go where debug output goes with no
    // debugger attached: nowhere, so standard error stays silent.
    // With no null device the diagnostics stay on standard error, harmless for the exit code.
    static_cast<void>(Platform::SetDebugOutputFile("/dev/null"));
    Tarnel::ProbedEvidence evidence;
    const int result = Tarnel::RunSupportCheck(std::cout, evidence);
    std::cout.flush();
    return result;
}
