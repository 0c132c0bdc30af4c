// Fixtures of the KREL command tests: a scripted "WMIService" that answers BIOS
// WMI commands with chosen codes and bytes, and the simulated service with its
// firmware served in process.
#pragma once

#include "Norvik.Zodado.Client/tests/BiosWmiTexts.h"
#include "Norvik.Zodado.Client/tests/ClientTestSupport.h"
#include "Simulators/service/SimulatedServiceTest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::Testing {

// A peak-shift request document of the client library, every element in the KREL namespace.
inline std::string PeakShiftInput(const std::string& days)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><SetPeakShiftTimesInput xmlns="schemas-norvik-com.krel">)"
           "<Input><Data>" + days + "</Data></Input></SetPeakShiftTimesInput>";
}

// An intelligent charge or hibernate request document under `root`.
inline std::string IntelligentInput(const char* root, const std::string& days)
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><)") + root +
           R"( xmlns="schemas-norvik-com.krel"><Input><Data>)" + days + "</Data></Input></" + root + ">";
}

class KrelScriptedTest : public ClientTest {
protected:
    // Answers the exact request (or, with nullopt, any other one) of a WMIService command.
    void Answer(std::uint32_t command, std::optional<std::string> request, std::string reply)
    {
        Script().ScriptCommand(std::string(kSysInfo), "WMIService", command, std::move(request),
                               Platform::Rpc::CommandScript::Reply(std::move(reply)));
    }

    void AnswerBiosWmi(int returnCode, const Bytes& data = {})
    {
        Answer(2, std::nullopt, BiosWmiReply(returnCode, data));
    }

    void AnswerStatus(std::uint32_t command, std::int32_t status, std::string module = "WMIService")
    {
        Script().ScriptCommand(std::string(kSysInfo), module, command, std::nullopt,
                               Platform::Rpc::CommandScript::Status(status));
    }

    // Every request sent to one command of one module, in order.
    std::vector<std::string> Sent(std::uint32_t command, std::string_view module = "WMIService")
    {
        std::vector<std::string> requests;
        for (const auto& call : Script().Executes()) {
            if (call.module == module && call.command == command) {
                requests.push_back(call.request);
            }
        }
        return requests;
    }

    void MakeServiceUnreachable() { Script().ScriptOpen(std::string(kSysInfo), {1722, ""}); }
};

// The simulated service and its firmware, served in process.
class KrelFirmwareTest : public Simulators::Service::Testing::SimulatedServiceTest<ClientTest> {
protected:
    // Whether the service received exactly this request for the module's command.
    bool Received(std::string_view module, std::uint32_t command, const std::string& request) const
    {
        return ServiceReceived(kSysInfo, module, command, request);
    }
};

} // namespace Norvik::Zodado::Client::Testing
