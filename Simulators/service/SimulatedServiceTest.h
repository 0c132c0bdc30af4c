// Test fixture: the simulated service and its firmware served in process for
// one test, every line it logs kept.
#pragma once

#include "Simulators/service/SimulatedService.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Simulators::Service::Testing {

// The lines a service logs, kept in order; safe to read while the service runs.
class KeptServiceLog {
public:
    void Add(const std::string& line);
    std::size_t Count() const;
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& line) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Makes `service` the process's in-process server, its log going to `log`.
void ServeInProcess(SimulatedService& service, KeptServiceLog& log);
// Undoes ServeInProcess. Connections still open keep the service's core past
// the service, so its log sink is cleared rather than left pointing at `log`.
void StopServingInProcess(SimulatedService& service);

// The log line of a command the service received.
std::string ExecuteLine(std::string_view endpoint, std::string_view module, std::uint32_t command,
                        const std::string& request);

template <class Base>
class SimulatedServiceTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ServeInProcess(service, log_);
    }

    void TearDown() override
    {
        StopServingInProcess(service);
        Base::TearDown();
    }

    std::size_t ServiceLineCount() const { return log_.Count(); }
    std::vector<std::string> ServiceLines() const { return log_.Lines(); }

    // Whether the service received exactly this request for the module's command.
    bool ServiceReceived(std::string_view endpoint, std::string_view module, std::uint32_t command,
                         const std::string& request) const
    {
        return log_.Contains(ExecuteLine(endpoint, module, command, request));
    }

    SimulatedService service;

private:
    KeptServiceLog log_;
};

} // namespace Simulators::Service::Testing
