/*
 * Serves the display service's commands over a named pipe, one client and one message at a time.
 * SetReady creates the pipe and starts a worker thread, which accepts a connection, checks that
 * the peer is the service's process, decodes the frame, carries out the command in place and sends
 * the same record back. Commands reach the displays and their controls through the owner's other
 * plug-ins. serverMutex_ guards the pipe server and the thread handle, while stop_ ends the loop
 * after a quit command.
 */
#include "Vistrel/plugins/VistrelServicePlugin.h"

#include "Vistrel/plugins/PipeMessage.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/product/IProduct.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"

#include <vector>

namespace Lumira {

namespace {

// A command number stands at offset 4 of the record, after the record's size at 0. Offset 8 takes
// the result, 1 for handled and 0 for refused, and arguments and answers start at 12.
constexpr std::uint32_t ReadyCommand = 1;
constexpr std::uint32_t GetVcpCommand = 2;
constexpr std::uint32_t SetVcpCommand = 3;
constexpr std::uint32_t QuitCommand = 17;
constexpr std::uint32_t ScreensCommand = 18;
constexpr std::uint32_t DisplaysCommand = 19;
constexpr std::uint32_t CurrentDisplayCommand = 20;
constexpr std::uint32_t PlatformCommand = 31;
constexpr std::uint32_t NotificationWindowCommand = 32;
constexpr std::uint32_t PresentCommand = 36;

// The on-screen-display, app-sync and desktop-partition plug-ins, in the order asked.
constexpr PluginID ReadinessPlugins[] = {11, 0, 1};
constexpr PluginID DisplaysPlugin = 3;
constexpr PluginID OsdPlugin = 11;

// Brightness, contrast and the blue gain travel as percentages.
bool IsPercentCode(std::uint32_t code) { return code == 0x16 || code == 0x18 || code == 0x1A; }

// The service manager is asked on each call, so a service restarted under a new process id is
// recognised. The result is empty if the manager or the service cannot be opened.
std::optional<std::uint32_t> DisplayServicePid()
{
    SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pid;
    SC_HANDLE service = Platform::OpenService(manager, VistrelServicePlugin::DisplayServiceName, SERVICE_QUERY_STATUS);
    if (service != nullptr) {
        pid = Platform::QueryServiceProcessId(service);
        Platform::CloseServiceHandle(service);
    }
    Platform::CloseServiceHandle(manager);
    return pid;
}

// The low word comes first: the words 0x10 and 0x1 make 0x100000010.
std::uint64_t GetU64(std::span<const std::uint8_t> record, std::size_t offset)
{
    return GetU32(record, offset) | (static_cast<std::uint64_t>(GetU32(record, offset + 4)) << 32);
}

} // namespace

VistrelServicePlugin::VistrelServicePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

VistrelServicePlugin::~VistrelServicePlugin() { StopServing(); }

bool VistrelServicePlugin::GetName(std::string& name) const
{
    name = "VistrelServicePlugin";
    return true;
}

// Pipe names are shared by all sessions of a machine, so the session number is appended to keep
// them apart. In session 2 the name ends in "_2".
std::string VistrelServicePlugin::PipeName()
{
    DWORD session = 0;
    Platform::ProcessIdToSessionId(Platform::GetCurrentProcessId(), &session);
    return std::string(PipeBaseName) + "_" + std::to_string(static_cast<std::int32_t>(session));
}

std::int32_t VistrelServicePlugin::SetReady()
{
    const std::int32_t previous = PlugInBase::SetReady();
    std::lock_guard lock(serverMutex_);
    // After a quit the server is gone but the thread has not been joined. Testing joinable() as
    // well prevents assigning to a running or unjoined std::thread, which would terminate the
    // process.
    if (server_ || worker_.joinable()) {
        return previous;
    }
    // Only the name's first instance is served: a process that already holds
    // it would otherwise take the display service's commands unseen.
    server_ = Platform::NamedPipeServer::Create(PipeName(), Platform::PipeMode::Message);
    if (!server_) {
        ErrorPrintW("[Vistrel Service] the pipe is served by another process; not serving.\n");
        return previous;
    }
    worker_ = std::thread([this] { ServeClients(); });
    return previous;
}

void VistrelServicePlugin::OnStop() { StopServing(); }

void VistrelServicePlugin::StopServing()
{
    // The thread is moved out under the lock and joined outside it, because ServeClients takes the
    // same mutex and would otherwise block the join forever. The move also leaves worker_ empty,
    // so a second call, from the destructor after OnStop, finds nothing to join.
    std::thread worker;
    {
        std::lock_guard lock(serverMutex_);
        if (server_) {
            server_->Stop();
        }
        worker = std::move(worker_);
    }
    if (worker.joinable()) {
        worker.join();
    }
    std::lock_guard lock(serverMutex_);
    // Released only after the join, since the worker uses the server through a raw pointer.
    server_.reset();
}

bool VistrelServicePlugin::Serving() const
{
    auto* self = const_cast<VistrelServicePlugin*>(this);
    std::lock_guard lock(self->serverMutex_);
    return server_ != nullptr && stop_.load() == 0;
}

HWND VistrelServicePlugin::NotificationWindow() const
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(notificationWindow_.load()));
}

void VistrelServicePlugin::ServeClients()
{
    Platform::NamedPipeServer* server = nullptr;
    {
        std::lock_guard lock(serverMutex_);
        server = server_.get();
    }
    while (stop_.load() == 0) {
        // Waits without a time limit; StopServing ends the wait through the server's Stop, not
        // through stop_.
        auto connection = server->Accept(Platform::kPipeWaitForever);
        if (!connection) {
            break; // stopped
        }
        if (!FromDisplayService(connection->Peer().pid)) {
            continue; // closed unanswered
        }
        ServeOne(*connection);
    }
    if (stop_.load() != 0) {
        // After a quit the name goes at once, so no client waits on it.
        std::lock_guard lock(serverMutex_);
        server_.reset();
    }
}

bool VistrelServicePlugin::FromDisplayService(std::int32_t peerPid) const
{
    const auto pid = DisplayServicePid();
    return pid && peerPid > 0 && static_cast<std::uint32_t>(peerPid) == *pid;
}

// Handles a single frame per connection. A frame that cannot be read or unprotected gets no
// answer, whereas a refused command is still answered, with its result word at 0.
void VistrelServicePlugin::ServeOne(Platform::PipeConnection& connection)
{
    std::vector<std::uint8_t> buffer(BufferSize, 0);
    std::size_t read = 0;
    if (!connection.Read(buffer, read) || read == 0 || read > buffer.size()) {
        return;
    }
    const std::span<std::uint8_t> frame(buffer.data(), read);
    if (!PipeMessage::Unprotect(frame)) {
        return;
    }
    HandleCommand(frame);
    const std::vector<std::uint8_t> answer = PipeMessage::Encode(frame);
    if (!answer.empty()) {
        connection.Write(std::span<const std::uint8_t>(answer.data(), PipeMessage::FrameSize(read)));
    }
}

bool VistrelServicePlugin::HandleCommand(std::span<std::uint8_t> record)
{
    // The result is cleared before the checks, so every early return leaves the record marked as
    // refused.
    PutU32(record, 8, 0);
    // Twelve bytes hold the size, command and result words, and the size that the record declares
    // may not exceed what was received.
    if (GetState() != Ready || record.size() < 12 || record.size() < GetU32(record, 0)) {
        return false;
    }
    switch (GetU32(record, 4)) {
    case ReadyCommand:
        ReportPluginStates(record);
        break;
    case GetVcpCommand:
        PutU32(record, 20, GetVcp(MapVcpDisplay(GetU32(record, 12)), GetU32(record, 16)));
        break;
    case SetVcpCommand:
        // The result word shows that the command was recognised, not that the display took the
        // value.
        SetVcp(MapVcpDisplay(GetU32(record, 12)), GetU32(record, 16), GetU32(record, 20));
        break;
    case QuitCommand:
        // The loop tests stop_ only after ServeOne returns, so the quit command itself still gets
        // its answer.
        stop_.exchange(1);
        PostExit();
        break;
    case ScreensCommand:
        ListDisplays(record, true);
        break;
    case DisplaysCommand:
        ListDisplays(record, false);
        break;
    case CurrentDisplayCommand:
        if (auto* displays = GetOwner() ? dynamic_cast<IDisplay*>(GetOwner()->GetPlugin(DisplaysPlugin)) : nullptr) {
            displays->SetCurrentDisplay(MapVcpDisplay(GetU32(record, 12)));
        }
        break;
    case PlatformCommand:
        PutU32(record, 12, TestSystemInfo::IsSupportedPlatform() ? 2 : 1);
        break;
    case NotificationWindowCommand:
        notificationWindow_.store(GetU64(record, 12));
        break;
    case PresentCommand:
        PutU32(record, 12, 1);
        break;
    default:
        return false;
    }
    PutU32(record, 8, 1);
    return true;
}

// Numbers count the active displays from 1. With two active displays, 2 is resolved to the second,
// while 3 falls back to the current display.
std::uint32_t VistrelServicePlugin::MapVcpDisplay(std::uint32_t number)
{
    if (number == 0) {
        return 0; // the product display, as the on-screen-display plug-in counts
    }
    auto* displays = GetOwner() ? dynamic_cast<IDisplay*>(GetOwner()->GetPlugin(DisplaysPlugin)) : nullptr;
    if (displays == nullptr) {
        return 0;
    }
    std::vector<DisplayInfo> active;
    displays->GetActiveDisplays(active);
    return active.size() >= number ? displays->ResolveDisplay(number) : displays->GetCurrentDisplay();
}

// Zero stands both for a failed query and for a value of 0.
std::uint32_t VistrelServicePlugin::GetVcp(std::uint32_t display, std::uint32_t code)
{
    auto* osd = GetOwner() ? dynamic_cast<IOsd*>(GetOwner()->GetPlugin(OsdPlugin)) : nullptr;
    std::uint16_t type = 0;
    std::uint16_t maximum = 0;
    std::uint16_t current = 0;
    if (osd == nullptr || code > 0xFF || !osd->QueryValue(display, static_cast<std::uint8_t>(code), type, maximum, current)) {
        return 0;
    }
    std::uint32_t value = current;
    if (IsPercentCode(code) && maximum > 0) {
        // Adding 0.5 before the cut rounds to the nearest percent: 128 of 255 is 50.2 and gives
        // 50. A maximum of 0 leaves the raw value and avoids the division.
        value = static_cast<std::uint32_t>(current * 100.0 / maximum + 0.5);
    }
    DebugPrintA("[Vistrel Service] get vcp value. vcp = %d, value = %d.\n", static_cast<int>(code), static_cast<int>(value));
    return value;
}

bool VistrelServicePlugin::SetVcp(std::uint32_t display, std::uint32_t code, std::uint32_t value)
{
    auto* osd = GetOwner() ? dynamic_cast<IOsd*>(GetOwner()->GetPlugin(OsdPlugin)) : nullptr;
    if (osd == nullptr || code > 0xFF) {
        return false;
    }
    if (IsPercentCode(code)) {
        std::uint16_t type = 0;
        std::uint16_t maximum = 0;
        std::uint16_t current = 0;
        if (osd->QueryValue(display, static_cast<std::uint8_t>(code), type, maximum, current) && maximum > 0) {
            // The reverse of the scaling in GetVcp: 50 percent of 255 is 127.5 and gives 128,
            // which reads back as 50.
            value = static_cast<std::uint32_t>(value * static_cast<double>(maximum) / 100.0 + 0.5);
        }
    }
    if (value > 0xFFFF) {
        return false; // no control code holds more than 16 bits
    }
    const bool set = osd->SetValue(display, static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(value));
    DebugPrintA("[Vistrel Service] set vcp value. vcp = %d, value = %d.\n", static_cast<int>(code), static_cast<int>(value));
    return set;
}

// Answers 1 when no plug-in objects, 2 when the first one that is not ready has a state beyond
// Ready, and 0 when it is still below. Absent plug-ins are passed over, so with none of them
// present the answer is 1.
void VistrelServicePlugin::ReportPluginStates(std::span<std::uint8_t> record)
{
    std::uint32_t answer = 1;
    for (PluginID id : ReadinessPlugins) {
        IPlugin* plugin = GetOwner() ? GetOwner()->GetPlugin(id) : nullptr;
        if (plugin == nullptr) {
            continue;
        }
        const std::int32_t state = plugin->GetState();
        if (state != Ready) {
            answer = state > Ready ? 2 : 0;
            break;
        }
    }
    PutU32(record, 12, answer);
}

void VistrelServicePlugin::ListDisplays(std::span<std::uint8_t> record, bool screens)
{
    IPlugin* plugin = GetOwner() ? GetOwner()->GetPlugin(DisplaysPlugin) : nullptr;
    auto* displays = dynamic_cast<IDisplay*>(plugin);
    std::vector<DisplayInfo> list;
    if (displays != nullptr) {
        screens ? displays->GetScreens(list) : displays->GetActiveDisplays(list);
    }
    // The full count is written even if the record has room for fewer names.
    PutU32(record, 12, static_cast<std::uint32_t>(list.size()));
    for (std::size_t k = 0; k < list.size(); ++k) {
        // Numbers start at 1, as MapVcpDisplay expects for active displays; a first display
        // without a name reads "1 - Generic Display".
        const std::string number = std::to_string(k + 1);
        const std::string& name = list[k].monitorName;
        // A slot past the received record is not written.
        PutWideText(record, TextSlotOffset + TextSlotSize * k, TextSlotSize,
                    number + " - " + (name.empty() ? std::string("Generic Display") : name));
    }
}

void VistrelServicePlugin::PostExit()
{
    IApp* app = GetOwner() ? GetOwner()->GetApp() : nullptr;
    HWND window = nullptr;
    if (app != nullptr && app->GetHandle(IApp::MainWindowHandle, window) && window != nullptr) {
        // Posting returns at once, so the pipe thread does not wait for the window and can go on
        // to write its answer.
        Platform::PostMessage(window, WM_COMMAND, TrayExitCommand, 0);
    }
}

} // namespace Lumira
