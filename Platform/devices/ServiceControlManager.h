// The service control manager. A service is registered by the process that
// runs it (the simulators' daemons) in <root>/services/<name>.json with the
// user-defined control codes it accepts; every process of the root can open
// it and send those codes, which are appended to the service's control log.
// A registration counts as running while its process holds it (HeldFile), so
// one whose process has ended, reaped or not, or whose process id another
// program has since been given, counts as not running.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/files/HeldFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using SC_HANDLE = struct SC_HANDLE__*;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SERVICE_USER_DEFINED_CONTROL = 0x0100;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;

inline constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;

struct SERVICE_STATUS {
    DWORD dwServiceType = 0x10;
    DWORD dwCurrentState = 0;
    DWORD dwControlsAccepted = 0;
    DWORD dwWin32ExitCode = 0;
};

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_RUNNING = 4;

namespace Platform {

// Null with ERROR_ACCESS_DENIED while the manager is refused (knob).
[[nodiscard]] SC_HANDLE OpenSCManager(DWORD access);
// Null with ERROR_SERVICE_DOES_NOT_EXIST for a service nobody registered (or
// one made absent by a knob), ERROR_ACCESS_DENIED while refused.
[[nodiscard]] SC_HANDLE OpenService(SC_HANDLE manager, std::string_view name, DWORD access);
BOOL CloseServiceHandle(SC_HANDLE handle);
// User-defined codes (128 to 255) the service accepts are logged and succeed;
// others fail with ERROR_INVALID_SERVICE_CONTROL, a service whose process has
// ended with ERROR_SERVICE_NOT_ACTIVE.
[[nodiscard]] BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status);
// The running service's process id, for callers that check a pipe's server.
[[nodiscard]] std::optional<std::uint32_t> QueryServiceProcessId(SC_HANDLE service);

// The running side: registered while the object lives.
class ServiceRegistration {
public:
    [[nodiscard]] static std::unique_ptr<ServiceRegistration> Register(std::string_view name,
                                                                       std::set<DWORD> acceptedControls);
    ~ServiceRegistration();
    ServiceRegistration(const ServiceRegistration&) = delete;
    ServiceRegistration& operator=(const ServiceRegistration&) = delete;

private:
    ServiceRegistration(std::string name, HeldFile held) : name_(std::move(name)), held_(std::move(held)) {}
    std::string name_;
    HeldFile held_;
};

// Every control sent to the service in this root, oldest first.
std::vector<DWORD> ServiceControlLog(std::string_view name);

// OtherProcess: the service runs, but the manager names another process for
// it (this one's parent), as when some other program serves its pipes.
enum class ServiceKnob { Normal, Absent, Refused, OtherProcess };
// Per service name; an empty name is the manager itself (Absent and
// OtherProcess act as Refused).
void SetServiceKnobForTest(std::string_view name, ServiceKnob knob);
void ResetServiceControlForTest();
// How often this process has asked for the manager since the last reset.
std::size_t ServiceManagerOpensForTest();

} // namespace Platform
