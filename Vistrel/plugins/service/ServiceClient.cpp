#include "Vistrel/plugins/service/ServiceClient.h"

#include "Vistrel/plugins/service/GenericPipeRecord.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/ScalerPipeRecord.h"
#include "Vistrel/plugins/service/SessionPipeRecord.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/Clock.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeClient.h"

#include <unistd.h>

#include <algorithm>

#include <array>
#include <optional>

namespace Lumira::ServiceClient {

namespace {

struct Wake {
    bool opened = false; // the service opened, so its control was tried
    std::optional<std::uint32_t> serverPid;
};

Wake WakeService()
{
    Wake wake;
    SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return wake; // without the manager the pipe's server cannot be checked
    }
    SC_HANDLE service = Platform::OpenService(manager, ServiceName, SERVICE_USER_DEFINED_CONTROL | SERVICE_QUERY_STATUS);
    if (service == nullptr) {
        DebugPrintW("Failed to open services\n");
    } else {
        wake.opened = true;
        SERVICE_STATUS status;
        // Only a wake-up: whether it was taken says nothing of the request that follows.
        static_cast<void>(Platform::ControlService(service, WakeControl, &status));
        wake.serverPid = Platform::QueryServiceProcessId(service);
        Platform::CloseServiceHandle(service);
    }
    Platform::CloseServiceHandle(manager);
    return wake;
}

// One round trip whose answer replaces the record only when it answers it. The
// frame's 8-bit sum alone lets one garbled frame in 256 through; such a frame
// carries neither the request's size nor its code.
bool ExchangeRecord(std::string_view pipeName, std::span<std::uint8_t> record, std::optional<std::uint32_t> server)
{
    std::vector<std::uint8_t> reply(record.size(), 0);
    std::size_t size = 0;
    if (!PipeMessage::Exchange(pipeName, record, reply, size, server)) {
        return false;
    }
    const PipeRecordView request(record);
    const PipeRecordView answer(reply);
    if (answer.Get(PipeRecordHead::Size) != request.Get(PipeRecordHead::Size) || answer.Code() != request.Code()) {
        return false;
    }
    std::copy(reply.begin(), reply.end(), record.begin());
    return true;
}

// Up to five tries with the display service's process as the only server; the
// answer replaces the record. False when no try got a valid answer.
bool ExchangeGeneric(std::span<std::uint8_t> record, const Wake& wake)
{
    if (!wake.serverPid) {
        return false; // no running service process to check the pipe's server against
    }
    for (int attempt = 0; attempt < Tries; ++attempt) {
        if (ExchangeRecord(GenericPipeName, record, wake.serverPid)) {
            return true;
        }
        Platform::GetClock().SleepFor(Platform::Milliseconds(PauseMs));
    }
    return false;
}

// The application's own requests: the whole status of a checked answer is
// compared. Taking the wake-up control says nothing of the request itself,
// so without an answer the request failed.
bool SendAppRequest(PipeRecord& record)
{
    const Wake wake = WakeService();
    return wake.opened && ExchangeGeneric(record.Bytes(), wake) && record.Status() == 1;
}

} // namespace

bool NotifyAppState(std::int32_t state)
{
    OwnedPipeRecord<GenericPipe::RecordSize> record(GenericPipe::AppState);
    record.Set(GenericPipe::Value, static_cast<std::uint32_t>(state));
    return SendAppRequest(record);
}

std::string SessionPipeName(std::string_view base)
{
    DWORD session = 0;
    // Only a null output is refused.
    static_cast<void>(Platform::ProcessIdToSessionId(Platform::GetCurrentProcessId(), &session));
    return std::string(base) + "_" + std::to_string(session);
}

std::optional<std::uint32_t> DisplayServiceProcess()
{
    SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pid;
    SC_HANDLE service = Platform::OpenService(manager, ServiceName, SERVICE_QUERY_STATUS);
    if (service != nullptr) {
        pid = Platform::QueryServiceProcessId(service);
        Platform::CloseServiceHandle(service);
    }
    Platform::CloseServiceHandle(manager);
    return pid;
}

bool SendScalerRects(std::span<const RECT> rects)
{
    OwnedPipeRecord<ScalerPipe::RecordSize> record(ScalerPipe::RectsRequest);
    const std::size_t count = std::min(rects.size(), ScalerPipe::Rects.count);
    record.Set(ScalerPipe::RectCount, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        record.Set(ScalerPipe::Rects[i], rects[i]);
    }
    const auto server = DisplayServiceProcess();
    if (!server) {
        return false;
    }
    const std::uint32_t user = static_cast<std::uint32_t>(::geteuid());
    auto trusted = [&](const Platform::PeerCredentials& peer) {
        return peer.uid == user && static_cast<std::uint32_t>(peer.pid) == *server;
    };
    const std::string name = SessionPipeName(ScalerPipeBaseName);
    for (int attempt = 0; attempt < SessionTries; ++attempt) {
        std::array<std::uint8_t, ScalerPipe::RecordSize> reply{};
        std::size_t read = 0;
        if (Platform::CallNamedPipe(name, record.Bytes(), reply, read, Platform::Milliseconds(PipeMessage::TimeoutMs), trusted)) {
            return read == ScalerPipe::RecordSize && PipeRecordView(reply).Status() == 1;
        }
        Platform::GetClock().SleepFor(Platform::Milliseconds(PauseMs));
    }
    return false;
}

bool IsHelperWindowPresent()
{
    HWND helper = Platform::FindWindow(HelperWindowClass, std::nullopt);
    if (helper == nullptr || !Platform::IsWindow(helper)) {
        return false;
    }
    DWORD owner = 0;
    Platform::GetWindowThreadProcessId(helper, &owner);
    const auto server = DisplayServiceProcess();
    return server && owner == *server;
}

bool SendSessionRequest(std::string_view pipeName, std::span<std::uint8_t> bytes)
{
    const PipeRecordView record(bytes);
    if (record.Length() != SessionPipe::RecordSize || record.Get(PipeRecordHead::Size) != SessionPipe::RecordSize) {
        return false;
    }
    const auto server = DisplayServiceProcess();
    for (int attempt = 0; attempt < SessionTries; ++attempt) {
        // Without the service's process the server cannot be checked: the try fails.
        if (server && ExchangeRecord(pipeName, bytes, server)) {
            return (record.Status() & 0xFFFF) == 1;
        }
        Platform::GetClock().SleepFor(Platform::Milliseconds(PauseMs));
    }
    return false;
}

bool RunIccTool(std::string_view switches)
{
    if (switches.size() > MaxSwitches) {
        return false; // cut switches would run the tool with other arguments
    }
    OwnedPipeRecord<GenericPipe::RecordSize> record(GenericPipe::RunProgram);
    record.Set(GenericPipe::Program, IccTool);
    record.Set(GenericPipe::Switches, switches);
    return SendAppRequest(record);
}

bool IsApplicationMachineKey(std::string_view key, std::string_view applicationRoot)
{
    constexpr std::string_view machine = "HKLM\\";
    if (applicationRoot.empty() || !key.starts_with(machine) || key.find("..") != std::string_view::npos) {
        return false;
    }
    const std::string path = Platform::ToLowerAscii(key.substr(machine.size()));
    const std::string root = Platform::ToLowerAscii(applicationRoot);
    return path == root || path.starts_with(root + "\\");
}

bool SendGenericRequest(std::span<std::uint8_t> bytes)
{
    const PipeRecordView record(bytes);
    if (record.Length() != GenericPipe::RecordSize || record.Get(PipeRecordHead::Size) != GenericPipe::RecordSize) {
        return false;
    }
    const Wake wake = WakeService();
    return wake.opened && ExchangeGeneric(bytes, wake) && (record.Status() & 0xFFFF) == 1;
}

std::vector<std::int32_t> ReadBrightnessLevels(std::span<const std::uint8_t> bytes)
{
    const PipeRecordView record(bytes);
    std::vector<std::int32_t> levels;
    const std::size_t count = std::min<std::size_t>(record.Get(GenericPipe::LevelCount), GenericPipe::Levels.count);
    for (std::size_t i = 0; i < count && record.Fits(GenericPipe::Levels[i].offset, 4); ++i) {
        levels.push_back(static_cast<std::int32_t>(record.Get(GenericPipe::Levels[i])));
    }
    return levels;
}

} // namespace Lumira::ServiceClient
