// Fixture and helpers for the service client's tests: every provider of the
// client traced at Verbose, a scripted in-process service, failure readers.
#pragma once

#include "Norvik.Zodado.Client/rpc/ZirClientException.h"
#include "Platform/async/Task.h"
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/tracing/TraceSession.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::Zodado::Client::Testing {

// SetUp enables each of these, and the array size is fixed at six, so a further provider needs the
// count raised too.
inline constexpr std::array<std::string_view, 6> kProviderNames = {
    "Norvik-Zodado-SystemInformation", "Norvik-Zodado-ApplicationHelper", "Norvik-Zodado-Network",
    "Norvik-Zodado-Quiller",           "Norvik-Zodado-Diagnostics",       "Norvik-Zodado-Quorvex",
};
inline constexpr std::string_view kSysInfo = "NorvikSysInfoRpcEndpoint";
inline constexpr std::string_view kSystemInformationProvider = "Norvik-Zodado-SystemInformation";

// Base fixture: SetUp turns tracing on, Script() installs a service on first use, and the line
// readers look back at what was traced. The readers default to the system information provider, so
// lines of another provider are found only when it is named.
class ClientTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        for (auto name : kProviderNames) {
            trace.EnableProvider(name, Platform::Tracing::EventLevel::Verbose);
        }
    }

    // Removes the installed service, so a script set up by one test cannot answer calls of the
    // next.
    void TearDown() override { Platform::Rpc::InstallInProcessServer(nullptr); }

    // A scripted service, installed for the rest of the test.
    Platform::Rpc::ScriptedRpcServer& Script()
    {
        // Created and installed once; later calls return the same object, so scripted commands add
        // up over a test. A test that calls this nowhere installs no service from here.
        if (!script) {
            script = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
            Platform::Rpc::InstallInProcessServer(script);
        }
        return *script;
    }

    // Messages written to one provider, in order.
    std::vector<std::string> Lines(std::string_view provider = kSystemInformationProvider) const
    {
        std::vector<std::string> lines;
        for (const auto& event : trace.EventsOf(provider)) {
            lines.push_back(event.Message());
        }
        return lines;
    }

    // Messages written at one level.
    std::vector<std::string> LinesAt(Platform::Tracing::EventLevel level,
                                     std::string_view provider = kSystemInformationProvider) const
    {
        std::vector<std::string> lines;
        for (const auto& event : trace.EventsOf(provider)) {
            if (event.level == level) {
                lines.push_back(event.Message());
            }
        }
        return lines;
    }

    // Compares whole messages; a prefix or part of a line does not match.
    bool Logged(std::string_view line, std::string_view provider = kSystemInformationProvider) const
    {
        for (const auto& text : Lines(provider)) {
            if (text == line) {
                return true;
            }
        }
        return false;
    }

    // Reads the pointer directly instead of calling Script(), so that counting does not install a
    // service as a side effect.
    std::size_t ExecuteCount() const { return script ? script->Executes().size() : 0; }

    Platform::Tracing::TraceSession trace;
    // Null until the first Script() call.
    std::shared_ptr<Platform::Rpc::ScriptedRpcServer> script;
};

// The ZirClientException a task ended with; a test failure when it ended otherwise.
template <class T>
Exceptions::ZirClientException ClientFailure(const Platform::Task<T>& task)
{
    // get() rethrows the task's exception. The client exception is caught first because it is also
    // a std::exception and would otherwise land in the general handler.
    try {
        (void)task.get();
        ADD_FAILURE() << "the task completed normally";
    } catch (const Exceptions::ZirClientException& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the task failed with another exception: " << e.what();
    }
    // ADD_FAILURE does not stop the test, so the caller still needs an exception object to go on
    // with.
    return Exceptions::ZirClientException("no client failure");
}

// The inner exception's message, or "" when there is none.
inline std::string InnerMessage(const Exceptions::ZirClientException& e)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is ruled out first.
    if (!e.InnerException()) {
        return {};
    }
    try {
        std::rethrow_exception(e.InnerException());
    } catch (const std::exception& inner) {
        return inner.what();
    } catch (...) {
        return "(not a std::exception)";
    }
}

// Tells whether the inner exception is an Inner or a class derived from it, since the handler
// catches by reference. Without an inner exception the answer is false.
template <class Inner>
bool InnerIs(const Exceptions::ZirClientException& e)
{
    if (!e.InnerException()) {
        return false;
    }
    try {
        std::rethrow_exception(e.InnerException());
    } catch (const Inner&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::Testing
