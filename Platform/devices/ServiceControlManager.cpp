/*
 * Plays the service control manager with files under the state root. A service process writes a
 * JSON registration and keeps the file held; a client opens the manager, then the service, and
 * sends it control codes, which are appended to a log that ServiceControlLog reads back. The
 * registration's content says what a service accepts, while the hold on the file says whether it
 * runs. Handles, test knobs and the count of manager opens belong to this process alone and share
 * one mutex.
 */
#include "Platform/devices/ServiceControlManager.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/HeldFile.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <map>
#include <mutex>

namespace Platform {

namespace {

// One table holds both kinds of handle, so each call checks `manager` to refuse the wrong kind.
// `service` is left empty for a manager.
struct Handle {
    bool manager = false;
    std::string service;
};

struct ScmState {
    std::mutex mutex;
    std::map<std::uintptr_t, Handle> handles;
    // Only ever counts up, even across a reset, so a closed or stale handle value isn't given out
    // again.
    std::uintptr_t next = 0x5C00;
    std::map<std::string, ServiceKnob> knobs; // lower-cased names
    std::size_t managerOpens = 0;
};

// The first call also registers the reset, once per process. The mutex isn't recursive: KnobOf,
// Lookup and NewHandle lock it themselves and must not be called with it held.
ScmState& State()
{
    static ScmState state;
    static const bool registered = (RegisterProcessReset([] { ResetServiceControlForTest(); }), true);
    (void)registered;
    return state;
}

// Service names are plain words; anything else never reaches a path.
bool IsServiceName(std::string_view name)
{
    // With neither dots nor slashes allowed, a name can't point outside the services folder.
    if (name.empty() || name.size() > 256) {
        return false;
    }
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::filesystem::path ServicesFolder() { return StateRoot() / "services"; }
// Lower-cased, here and for the control log, so names that differ only in case share the same
// files.
std::filesystem::path RegistrationFile(std::string_view name) { return ServicesFolder() / (ToLowerAscii(name) + ".json"); }
std::filesystem::path ControlLogFile(std::string_view name) { return ServicesFolder() / (ToLowerAscii(name) + ".controls"); }

ServiceKnob KnobOf(std::string_view name)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.knobs.find(ToLowerAscii(name));
    return found == state.knobs.end() ? ServiceKnob::Normal : found->second;
}

struct Registration {
    std::uint32_t pid = 0;
    std::set<DWORD> controls;
};

// Gives nothing when the file can't be read or has no usable pid. The controls are more lenient: a
// missing list means none are accepted, and an entry that doesn't fit a DWORD is skipped.
std::optional<Registration> ReadRegistration(std::string_view name)
{
    const auto text = ReadWholeFile(RegistrationFile(name));
    if (!text) {
        return std::nullopt;
    }
    const auto json = ParseJsonOrDiscarded(*text);
    // A pid past 32 bits would be cut to another process's.
    const auto pid = JsonMemberAs<std::uint32_t>(json, "pid");
    if (!pid) {
        return std::nullopt;
    }
    Registration registration;
    registration.pid = *pid;
    if (const auto* controls = JsonMember(json, "controls"); controls && controls->is_array()) {
        for (const auto& code : *controls) {
            if (const auto control = JsonAs<DWORD>(code)) {
                registration.controls.insert(*control);
            }
        }
    }
    return registration;
}

// Only a live service process holds its registration.
bool ServiceRuns(std::string_view name) { return IsFileHeld(RegistrationFile(name)); }

// Returns a copy, so callers work on files without the lock, and a handle closed meanwhile by
// another thread doesn't disturb them.
std::optional<Handle> Lookup(SC_HANDLE handle)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == state.handles.end()) {
        return std::nullopt;
    }
    return found->second;
}

SC_HANDLE NewHandle(Handle handle)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const std::uintptr_t value = state.next++;
    state.handles[value] = std::move(handle);
    return reinterpret_cast<SC_HANDLE>(value);
}

} // namespace

SC_HANDLE OpenSCManager(DWORD)
{
    {
        auto& state = State();
        // Held only within this block, because KnobOf locks the same mutex next and would
        // deadlock. Counting comes before the knob is looked at, so refused opens are counted too.
        std::lock_guard lock(state.mutex);
        ++state.managerOpens;
    }
    if (KnobOf("") != ServiceKnob::Normal) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return NewHandle(Handle{true, {}});
}

SC_HANDLE OpenService(SC_HANDLE manager, std::string_view name, DWORD)
{
    const auto owner = Lookup(manager);
    if (!owner || !owner->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A malformed name is treated as absent, which keeps it away from the file paths and gives the
    // same error as an unknown service.
    const ServiceKnob knob = IsServiceName(name) ? KnobOf(name) : ServiceKnob::Absent;
    if (knob == ServiceKnob::Refused) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A registration is enough to open a service, whether or not it runs; ControlService finds out
    // about that later.
    if (knob == ServiceKnob::Absent || !ReadRegistration(name)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return NewHandle(Handle{false, std::string(name)});
}

BOOL CloseServiceHandle(SC_HANDLE handle)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Closing a handle twice fails the second time. Closing a manager leaves the service handles
    // opened through it usable.
    if (state.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, SERVICE_STATUS* status)
{
    const auto handle = Lookup(service);
    if (!handle || handle->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto registration = ReadRegistration(handle->service);
    // A file left behind by a process that ended is still readable but no longer held, so the
    // service counts as stopped.
    if (!registration || !ServiceRuns(handle->service)) {
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return FALSE;
    }
    // Only the user-defined range is accepted, and within it only what the service registered: 127
    // fails even if listed, 200 passes only if listed.
    if (control < 128 || control > 255 || registration->controls.count(control) == 0) {
        SetLastError(ERROR_INVALID_SERVICE_CONTROL);
        return FALSE;
    }
    // The line break separates the codes for ServiceControlLog.
    if (!AppendToFile(ControlLogFile(handle->service), std::to_string(control) + "\n")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (status != nullptr) {
        status->dwCurrentState = SERVICE_RUNNING;
    }
    return TRUE;
}

std::optional<std::uint32_t> QueryServiceProcessId(SC_HANDLE service)
{
    const auto handle = Lookup(service);
    if (!handle || handle->manager) {
        return std::nullopt;
    }
    const auto registration = ReadRegistration(handle->service);
    if (!registration || !ServiceRuns(handle->service)) {
        return std::nullopt;
    }
    // Checked last, so a stopped service has no process id even with this knob set. The caller's
    // parent stands for a process other than the registered one.
    if (KnobOf(handle->service) == ServiceKnob::OtherProcess) {
        return static_cast<std::uint32_t>(::getppid());
    }
    return registration->pid;
}

std::unique_ptr<ServiceRegistration> ServiceRegistration::Register(std::string_view name, std::set<DWORD> controls)
{
    if (!IsServiceName(name) || !CreateDirectoryChain(ServicesFolder())) {
        return nullptr;
    }
    const nlohmann::json json = {{"name", std::string(name)},
                                 {"pid", static_cast<std::uint32_t>(::getpid())},
                                 {"controls", controls}};
    // The held file moves on into the returned object, since ServiceRuns goes by the hold and not
    // by the file's presence.
    auto held = HeldFile::Write(RegistrationFile(name), json.dump());
    if (!held) {
        return nullptr;
    }
    return std::unique_ptr<ServiceRegistration>(new ServiceRegistration(std::string(name), std::move(*held)));
}

ServiceRegistration::~ServiceRegistration()
{
    // The overload with an error code, because a destructor must not throw. Only the registration
    // goes; the control log stays readable.
    std::error_code ignored;
    std::filesystem::remove(RegistrationFile(name_), ignored);
}

std::vector<DWORD> ServiceControlLog(std::string_view name)
{
    std::vector<DWORD> codes;
    if (!IsServiceName(name)) {
        return codes;
    }
    const auto text = ReadWholeFile(ControlLogFile(name));
    if (!text) {
        return codes;
    }
    // Takes one line per round: in "130\n131\n" the first line ends at 3, the second starts at 4,
    // and start = 8 ends the loop.
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find('\n', start);
        const std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        // At most nine digits, so the largest value is 999999999, which fits a DWORD and keeps
        // stoul from throwing. Other lines are skipped.
        if (!line.empty() && line.size() < 10 && line.find_first_not_of("0123456789") == std::string::npos) {
            codes.push_back(static_cast<DWORD>(std::stoul(line)));
        }
        // A last line without a line break has been taken already.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return codes;
}

// Handles already open are affected too, as the process id query looks the knob up each time.
void SetServiceKnobForTest(std::string_view name, ServiceKnob knob)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.knobs[ToLowerAscii(name)] = knob;
}

// Clears this process's state only: registrations and control logs on disk stay, and so does the
// next handle value.
void ResetServiceControlForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.handles.clear();
    state.knobs.clear();
    state.managerOpens = 0;
}

std::size_t ServiceManagerOpensForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.managerOpens;
}

} // namespace Platform
