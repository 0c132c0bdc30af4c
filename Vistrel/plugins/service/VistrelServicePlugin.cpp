#include "Vistrel/plugins/service/VistrelServicePlugin.h"

#include "Vistrel/plugins/ddc/DdcJobs.h"
#include "Vistrel/plugins/service/PipeMessage.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/features/IColorControl3dLutOnly.h"
#include "Vistrel/core/features/IDesktopPartition.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/features/IDisplayPoll.h"
#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/IOsdPoll.h"
#include "Vistrel/core/jobs/MemberFuncJob_T2.h"
#include "Vistrel/core/system/GlobalNames.h"
#include "Vistrel/core/threads/IExecute.h"
#include "Vistrel/core/product/IApp.h"
#include "Vistrel/core/product/IProduct.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Text.h"

#include <algorithm>
#include <vector>

namespace Lumira {

namespace {

enum Command : std::uint32_t {
    ReadyCommand = 1,
    GetVcpCommand = 2,
    SetVcpCommand = 3,
    SupportedValuesCommand = 4,
    SetPartitionOnCommand = 5,
    IsPartitionOnCommand = 6,
    GetLayoutCommand = 7,
    SetLayoutCommand = 8,
    ShowLayoutsCommand = 9,
    SetAppSyncOnCommand = 10,
    IsAppSyncOnCommand = 11,
    AddApplicationCommand = 12,
    SelectApplicationCommand = 13,
    SetApplicationPresetCommand = 14,
    ListApplicationsCommand = 15,
    RescanCommand = 16,
    QuitCommand = 17,
    ScreensCommand = 18,
    DisplaysCommand = 19,
    CurrentDisplayCommand = 20,
    PresetNamesCommand = 21,
    SetNightOnCommand = 22,
    IsNightOnCommand = 23,
    GetNightTimesCommand = 24,
    SetNightTimesCommand = 25,
    GetNightModeCommand = 26,
    SetNightModeCommand = 27,
    IsHdrOnCommand = 28,
    FeaturesCommand = 29,
    ColorModesCommand = 30,
    PlatformCommand = 31,
    NotificationWindowCommand = 32,
    ReloadAppSyncCommand = 33,
    RefreshVcpCommand = 34,
    PanelTypeCommand = 35,
    PresentCommand = 36,
    ProfilePollCommand = 37,
    HdrPollCommand = 38,
    NightPollCommand = 39,
    ScalerPollCommand = 40,
    InputPollCommand = 41,
};

// The on-screen-display, app-sync and desktop-partition plug-ins, in the order asked.
constexpr PluginID ReadinessPlugins[] = {11, 0, 1};
constexpr PluginID AppSyncPlugin = 0;
constexpr PluginID PartitionPlugin = 1;
constexpr PluginID DdcPlugin = 2;
constexpr PluginID DisplaysPlugin = 3;
constexpr PluginID OsdPlugin = 11;
constexpr PluginID ServicePlugin = 13;
constexpr PluginID ColorModePlugin = 27;

constexpr std::size_t MaxSupportedValues = 26;
constexpr std::size_t SupportedValuesOffset = 28;
constexpr std::uint32_t MaxLayout = 30;

// What the command 7 answer holds for a screen without a layout.
constexpr std::uint32_t NoLayout = 0xFFFFFFFF;

// The plug-in whose work a command is; the poll switches reach only one that
// already exists.
struct CommandPlugin {
    PluginID id;
    bool existingOnly;
};

std::optional<CommandPlugin> PluginOfCommand(std::uint32_t code)
{
    switch (code) {
    case GetVcpCommand:
    case SetVcpCommand:
    case SupportedValuesCommand:
    case RefreshVcpCommand:
        return CommandPlugin{OsdPlugin, false};
    case ScalerPollCommand:
    case InputPollCommand:
        return CommandPlugin{OsdPlugin, true};
    case SetPartitionOnCommand:
    case IsPartitionOnCommand:
    case GetLayoutCommand:
    case SetLayoutCommand:
    case ShowLayoutsCommand:
        return CommandPlugin{PartitionPlugin, false};
    case SetAppSyncOnCommand:
    case IsAppSyncOnCommand:
    case AddApplicationCommand:
    case SelectApplicationCommand:
    case SetApplicationPresetCommand:
    case ListApplicationsCommand:
    case RescanCommand:
    case PresetNamesCommand:
    case ReloadAppSyncCommand:
        return CommandPlugin{AppSyncPlugin, false};
    case ScreensCommand:
    case DisplaysCommand:
    case CurrentDisplayCommand:
    case IsHdrOnCommand:
        return CommandPlugin{DisplaysPlugin, false};
    case ProfilePollCommand:
    case HdrPollCommand:
        return CommandPlugin{DisplaysPlugin, true};
    case SetNightOnCommand:
    case IsNightOnCommand:
    case GetNightTimesCommand:
    case SetNightTimesCommand:
    case GetNightModeCommand:
    case SetNightModeCommand:
        return CommandPlugin{DdcPlugin, false};
    case NightPollCommand:
        return CommandPlugin{DdcPlugin, true};
    case ColorModesCommand:
        return CommandPlugin{ColorModePlugin, false};
    default:
        return std::nullopt; // the server's own answers
    }
}

// Whether the plug-in a command needs is there only as a holder, so the
// command would do nothing.
bool NeedsHolder(IProduct* owner, std::uint32_t code)
{
    const auto needed = PluginOfCommand(code);
    if (!needed || owner == nullptr) {
        return false;
    }
    IPlugin* plugin = needed->existingOnly ? owner->FindPlugin(needed->id) : owner->GetPlugin(needed->id);
    return plugin != nullptr && !plugin->IsImplemented();
}

// The answer fields of a command whose operation did nothing: what each
// command writes for a failed or empty answer. Writes carry none, and the
// colour answer stays as sent, as without its plug-in.
void PutNothingDone(std::uint32_t code, std::span<std::uint8_t> record)
{
    switch (code) {
    case GetVcpCommand:
        PutU32(record, 20, 0);
        break;
    case SupportedValuesCommand:
        PutU32(record, 20, 0);
        PutU32(record, 24, 0);
        break;
    case IsPartitionOnCommand:
    case IsAppSyncOnCommand:
    case ListApplicationsCommand:
    case ScreensCommand:
    case DisplaysCommand:
    case PresetNamesCommand:
    case IsNightOnCommand:
    case IsHdrOnCommand:
        PutU32(record, 12, 0);
        break;
    case GetLayoutCommand:
        PutU32(record, 16, NoLayout);
        break;
    case GetNightTimesCommand:
        for (std::size_t offset : {12u, 16u, 20u, 24u}) {
            PutU32(record, offset, 0);
        }
        break;
    case GetNightModeCommand:
        PutU32(record, 16, 0);
        break;
    default:
        break;
    }
}

// Brightness, contrast and the blue gain travel as percentages.
bool IsPercentCode(std::uint32_t code) { return code == 0x16 || code == 0x18 || code == 0x1A; }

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

std::uint64_t GetU64(std::span<const std::uint8_t> record, std::size_t offset)
{
    if (offset > record.size() || record.size() - offset < 8) {
        return 0;
    }
    return GetU32(record, offset) | (static_cast<std::uint64_t>(GetU32(record, offset + 4)) << 32);
}

std::size_t SlotOffset(std::size_t slot)
{
    return VistrelServicePlugin::TextSlotOffset + VistrelServicePlugin::TextSlotSize * slot;
}

std::u16string GetSlot(std::span<const std::uint8_t> record, std::size_t slot)
{
    return Platform::Utf8ToUtf16(GetWideText(record, SlotOffset(slot), VistrelServicePlugin::TextSlotSize));
}

// Up to the first zero of a fixed array, then cut to what a listed slot keeps.
void PutListedSlot(std::span<std::uint8_t> record, std::size_t slot, std::u16string_view text)
{
    text = text.substr(0, std::min(text.find(u'\0'), VistrelServicePlugin::ListedTextUnits));
    PutWideText(record, SlotOffset(slot), VistrelServicePlugin::TextSlotSize,
                Platform::Utf16ToUtf8(std::u16string(text)));
}

template <class T>
T* PluginAs(IProduct* owner, PluginID id)
{
    return owner ? dynamic_cast<T*>(owner->GetPlugin(id)) : nullptr;
}

// Only a plug-in that already exists; none is created for a poll switch.
template <class T>
T* ExistingPluginAs(IProduct* owner, PluginID id)
{
    return owner ? dynamic_cast<T*>(owner->FindPlugin(id)) : nullptr;
}

// A percentage of the range, rounded to the nearest whole number.
std::uint32_t ToPercent(std::uint16_t minimum, std::uint16_t maximum, std::uint16_t current)
{
    const double percent = (static_cast<double>(current) - minimum) * 100.0 / (maximum - minimum) + 0.5;
    return percent <= 0 ? 0u : static_cast<std::uint32_t>(percent);
}

// Holds the target while it is queued, so the plug-in may go first.
template <class Target>
class NotifyJob : public MemberFuncJob_T2<Target, void, long long, long long> {
public:
    NotifyJob(std::shared_ptr<Target> target, long long code, long long value)
        : MemberFuncJob_T2<Target, void, long long, long long>(target.get(), &Target::Post, code, value),
          target_(std::move(target))
    {
        this->SetJobId(static_cast<std::uint64_t>(code) + VistrelServicePlugin::NotificationJobBase);
    }

private:
    std::shared_ptr<Target> target_;
};

} // namespace

VistrelServicePlugin::VistrelServicePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

VistrelServicePlugin::~VistrelServicePlugin()
{
    dataListener_.UnlistenAll();
    StopTracking();
    StopServing();
}

bool VistrelServicePlugin::GetName(std::string& name) const
{
    name = "VistrelServicePlugin";
    return true;
}

std::string VistrelServicePlugin::PipeName()
{
    DWORD session = 0;
    // Only a null output is refused.
    static_cast<void>(Platform::ProcessIdToSessionId(Platform::GetCurrentProcessId(), &session));
    return std::string(PipeBaseName) + "_" + std::to_string(static_cast<std::int32_t>(session));
}

std::int32_t VistrelServicePlugin::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    {
        std::lock_guard lock(serverMutex_);
        if (!server_ && !worker_.joinable()) {
            // Only the name's first instance is served: a process that already
            // holds it would otherwise take the display service's commands unseen.
            server_ = Platform::NamedPipeServer::Create(PipeName(), Platform::PipeMode::Message);
            if (server_) {
                worker_ = std::thread([this] { ServeClients(); });
            } else {
                ErrorPrintW("[Vistrel Service] the pipe is served by another process; not serving.\n");
            }
        }
    }
    SetDependencies({DisplaysPlugin, DdcPlugin, ServicePlugin, OsdPlugin});
    if (IProduct* owner = GetOwner()) {
        for (PluginID source : {DdcPlugin, DisplaysPlugin, OsdPlugin}) {
            dataListener_.ListenTyped(owner, source, static_cast<IDataEvent*>(this));
        }
    }
    if (CheckDependenciesReady()) {
        ChangeState(Ready);
    }
    return previous;
}

void VistrelServicePlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    if (GetState() != Ready && CheckDependenciesReady()) {
        ChangeState(Ready);
    }
    if (pluginId == OsdPlugin) {
        Notify(OsdStateChanged, state);
    }
}

void VistrelServicePlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (args == nullptr) {
        return;
    }
    const std::string& name = args->name;
    if (name == GlobalNames::PollingEvent) {
        Notify(PollingTick, 0);
    } else if (sourceId == DisplaysPlugin) {
        if (name == GlobalNames::ConfigChangedEvent) {
            Notify(DisplayConfigChanged, 0);
        } else if (name == GlobalNames::HdrEvent) {
            Notify(DisplayHdrChanged, 0);
        }
    } else if (sourceId == OsdPlugin) {
        if (const auto* vcp = dynamic_cast<const VcpEventArgs*>(args)) {
            // Only a control code, so it cannot pass for one of the event codes above 255.
            if (vcp->code >= 0 && vcp->code <= 0xFF) {
                Notify(vcp->code, 0);
            }
        } else if (name == GlobalNames::NightScheduleOnEvent) {
            Notify(NightScheduleChanged, 1);
        } else if (name == GlobalNames::NightScheduleOffEvent) {
            Notify(NightScheduleChanged, 0);
        }
    }
}

void VistrelServicePlugin::Notify(long long code, long long value)
{
    IExecute* executor = GetExecutor();
    if (executor == nullptr) {
        return;
    }
    auto job = std::make_shared<NotifyJob<NotificationTarget>>(notification_, code, value);
    executor->ExecuteAsync(Delegate(job), nullptr, ILumiraThread::PostNormal);
}

void VistrelServicePlugin::NotificationTarget::Post(long long code, long long value)
{
    HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.load()));
    // A window closed since command 32 gets nothing.
    if (target != nullptr && Platform::IsWindow(target)) {
        // A window that closes between the check and the post gets nothing either.
        static_cast<void>(
            Platform::PostMessage(target, NotificationMessage, static_cast<WPARAM>(code), static_cast<LPARAM>(value)));
    }
}

void VistrelServicePlugin::OnStop() { StopServing(); }

void VistrelServicePlugin::StopServing()
{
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
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(notification_->window.load()));
}

void VistrelServicePlugin::ServeClients()
{
    Platform::NamedPipeServer* server = nullptr;
    {
        std::lock_guard lock(serverMutex_);
        server = server_.get();
    }
    while (stop_.load() == 0) {
        auto connection = server->Accept(Platform::kPipeWaitForever);
        if (!connection) {
            break; // stopped
        }
        if (!FromDisplayService(connection->Peer().pid)) {
            continue; // closed unanswered
        }
        // A command that breaks its handler costs that connection, never Vistrel.
        try {
            ServeOne(*connection);
        } catch (...) {
            Platform::LogCaughtException("Vistrel service: a display-service command");
        }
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
        // A client that went away takes its answer with it.
        static_cast<void>(connection.Write(std::span<const std::uint8_t>(answer.data(), PipeMessage::FrameSize(read))));
    }
}

bool VistrelServicePlugin::HandleCommand(std::span<std::uint8_t> record)
{
    PutU32(record, 8, 0);
    if (GetState() != Ready || record.size() < 12 || record.size() < GetU32(record, 0)) {
        return false;
    }
    const std::uint32_t code = GetU32(record, 4);
    // A holder does nothing: the display service must not hear that it was done.
    if (NeedsHolder(GetOwner(), code)) {
        PutNothingDone(code, record);
        DebugPrintA("[Vistrel Service] command %d not carried out: its plug-in is not built yet.\n",
                    static_cast<int>(code));
        return false;
    }
    switch (code) {
    case ReadyCommand:
        ReportPluginStates(record);
        break;
    case GetVcpCommand:
        PutU32(record, 20, GetVcp(MapVcpDisplay(GetU32(record, 12)), GetU32(record, 16)));
        break;
    case SetVcpCommand:
        SetVcp(MapVcpDisplay(GetU32(record, 12)), GetU32(record, 16), GetU32(record, 20));
        break;
    case SupportedValuesCommand:
        ListSupportedValues(record);
        break;
    case ListApplicationsCommand:
        ListApplications(record);
        break;
    case PresetNamesCommand:
        ListPresetNames(record);
        break;
    case QuitCommand:
        stop_.exchange(1);
        PostExit();
        break;
    case ScreensCommand:
        ListDisplays(record, true);
        break;
    case DisplaysCommand:
        ListDisplays(record, false);
        break;
    case FeaturesCommand:
        PutU32(record, 12, GetFeatures());
        break;
    case ColorModesCommand:
        // Without the colour-mode plug-in the field stays as sent.
        if (auto* colour = PluginAs<IColorControl3dLutOnly>(GetOwner(), ColorModePlugin)) {
            PutU32(record, 12, colour->Is3DLutSupported() ? 0 : 1);
        }
        break;
    case PlatformCommand:
        PutU32(record, 12, TestSystemInfo::IsSupportedPlatform() ? 2 : 1);
        break;
    case NotificationWindowCommand:
        notification_->window.store(GetU64(record, 12));
        break;
    case RefreshVcpCommand:
        if (!TestSystemInfo::ReadFeatureByte() && GetU32(record, 16) <= 0xFF) {
            if (auto* osd = PluginAs<IOsd>(GetOwner(), OsdPlugin)) {
                osd->RefreshValue(MapVcpDisplay(GetU32(record, 12)), static_cast<std::uint8_t>(GetU32(record, 16)));
            }
        }
        break;
    case PanelTypeCommand: {
        bool marked = true;
        if (TestSystemInfo::IsSupportedPlatform()) {
            const DisplayProbe probe = DisplayProbe::FromProduct(GetOwner());
            const std::int32_t type = TestSystemInfo::GetMonitorType(probe, TestSystemInfo::GetProductDisplayIndex(probe));
            marked = type == 7 || type == 10;
        }
        PutU32(record, 12, marked ? 1 : 0);
        break;
    }
    case PresentCommand:
        PutU32(record, 12, 1);
        break;
    // A plug-in that one of these needs and that is missing is left alone; the command still counts as handled.
    case SetPartitionOnCommand:
    case IsPartitionOnCommand:
    case GetLayoutCommand:
    case SetLayoutCommand:
    case ShowLayoutsCommand:
        HandlePartitionCommand(code, record);
        break;
    case SetAppSyncOnCommand:
    case IsAppSyncOnCommand:
    case AddApplicationCommand:
    case SelectApplicationCommand:
    case SetApplicationPresetCommand:
    case RescanCommand:
    case ReloadAppSyncCommand:
        HandleAppSyncCommand(code, record);
        break;
    case SetNightOnCommand:
    case IsNightOnCommand:
    case GetNightTimesCommand:
    case SetNightTimesCommand:
    case GetNightModeCommand:
    case SetNightModeCommand:
        HandleNightCommand(code, record);
        break;
    case CurrentDisplayCommand:
    case IsHdrOnCommand:
        HandleDisplayCommand(code, record);
        break;
    case ProfilePollCommand:
    case HdrPollCommand:
    case NightPollCommand:
    case ScalerPollCommand:
    case InputPollCommand:
        HandlePollCommand(code, record);
        break;
    default:
        return false;
    }
    PutU32(record, 8, 1);
    return true;
}

void VistrelServicePlugin::HandlePartitionCommand(std::uint32_t code, std::span<std::uint8_t> record)
{
    auto* partition = PluginAs<IDesktopPartition>(GetOwner(), PartitionPlugin);
    if (partition == nullptr) {
        return;
    }
    switch (code) {
    case SetPartitionOnCommand:
        partition->SetEnabled(GetU32(record, 12) != 0);
        break;
    case IsPartitionOnCommand:
        PutU32(record, 12, partition->IsEnabled() ? 1 : 0);
        break;
    case GetLayoutCommand:
        PutU32(record, 16, static_cast<std::uint32_t>(partition->GetLayoutType(MapPartitionScreen(GetU32(record, 12)))));
        break;
    case SetLayoutCommand: {
        const std::uint32_t layout = GetU32(record, 16);
        if (layout >= 1 && layout <= MaxLayout) {
            partition->SetLayoutType(MapPartitionScreen(GetU32(record, 12)), static_cast<std::int32_t>(layout));
        }
        break;
    }
    default:
        partition->ShowGrids(0);
        break;
    }
}

void VistrelServicePlugin::HandleAppSyncCommand(std::uint32_t code, std::span<std::uint8_t> record)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), AppSyncPlugin);
    if (appSync == nullptr) {
        return;
    }
    switch (code) {
    case SetAppSyncOnCommand:
        appSync->SetEnabled(GetU32(record, 12) != 0);
        break;
    case IsAppSyncOnCommand:
        PutU32(record, 12, appSync->IsEnabled() ? 1 : 0);
        break;
    case AddApplicationCommand:
        appSync->AddApplication(GetSlot(record, 0), GetSlot(record, 1));
        break;
    case SelectApplicationCommand:
        if (const auto id = FindApplication(GetSlot(record, 0))) {
            appSync->SelectApplication(*id);
        }
        break;
    case SetApplicationPresetCommand:
        if (const auto id = FindApplication(GetSlot(record, 0))) {
            appSync->SetAction(*id, GetSlot(record, 4), false);
        }
        break;
    case RescanCommand:
        appSync->Refresh();
        break;
    default:
        appSync->Reload(GetU64(record, 12));
        break;
    }
}

void VistrelServicePlugin::HandleNightCommand(std::uint32_t code, std::span<std::uint8_t> record)
{
    auto* night = PluginAs<INightModeSchedule>(GetOwner(), DdcPlugin);
    if (night == nullptr) {
        return;
    }
    const auto signedAt = [&](std::size_t offset) { return static_cast<std::int32_t>(GetU32(record, offset)); };
    switch (code) {
    case SetNightOnCommand:
        night->SetEnabled(GetU32(record, 12) != 0);
        break;
    case IsNightOnCommand:
        PutU32(record, 12, night->IsEnabled() ? 1 : 0);
        break;
    case GetNightTimesCommand: {
        std::int32_t hour = 0, minute = 0;
        night->GetBeginTime(hour, minute);
        PutU32(record, 12, static_cast<std::uint32_t>(hour));
        PutU32(record, 16, static_cast<std::uint32_t>(minute));
        hour = minute = 0;
        night->GetEndTime(hour, minute);
        PutU32(record, 20, static_cast<std::uint32_t>(hour));
        PutU32(record, 24, static_cast<std::uint32_t>(minute));
        break;
    }
    case SetNightTimesCommand:
        night->SetBeginTime(signedAt(12), signedAt(16));
        night->SetEndTime(signedAt(20), signedAt(24));
        break;
    case GetNightModeCommand:
        PutU32(record, 16, static_cast<std::uint32_t>(night->GetNightMode(MapVcpDisplay(GetU32(record, 12)))));
        break;
    default:
        night->SetNightMode(MapVcpDisplay(GetU32(record, 12)), signedAt(16));
        break;
    }
}

void VistrelServicePlugin::HandleDisplayCommand(std::uint32_t code, std::span<std::uint8_t> record)
{
    if (code == CurrentDisplayCommand) {
        if (auto* displays = PluginAs<IDisplay>(GetOwner(), DisplaysPlugin)) {
            displays->SetCurrentDisplay(MapVcpDisplay(GetU32(record, 12)));
        }
    } else if (auto* displays = PluginAs<IDisplay_NorvikAIO>(GetOwner(), DisplaysPlugin)) {
        PutU32(record, 12, displays->IsHdrOn() ? 1 : 0);
    }
}

void VistrelServicePlugin::HandlePollCommand(std::uint32_t code, std::span<std::uint8_t> record)
{
    const std::uint32_t interval = GetU32(record, 12);
    const bool on = interval != 0;
    IProduct* owner = GetOwner();
    switch (code) {
    case ProfilePollCommand:
        if (auto* poll = ExistingPluginAs<IDisplayPoll>(owner, DisplaysPlugin)) {
            poll->EnableProfilePolling(on, interval, interval);
        }
        break;
    case HdrPollCommand:
        if (auto* poll = ExistingPluginAs<IDisplayPoll>(owner, DisplaysPlugin)) {
            poll->EnableHdrPolling(on, interval, interval);
        }
        break;
    case NightPollCommand:
        if (auto* night = ExistingPluginAs<INightModeSchedule>(owner, DdcPlugin)) {
            night->SetPolling(on, interval);
        }
        break;
    case ScalerPollCommand:
        if (auto* poll = ExistingPluginAs<IOsdPoll>(owner, OsdPlugin)) {
            poll->SetScalerPolling(on, interval);
        }
        break;
    default:
        if (auto* poll = ExistingPluginAs<IOsdPoll>(owner, OsdPlugin)) {
            poll->SetInputPolling(on, interval);
        }
        break;
    }
}

std::uint32_t VistrelServicePlugin::MapVcpDisplay(std::uint32_t number)
{
    if (number == 0) {
        return TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner()));
    }
    auto* displays = PluginAs<IDisplay>(GetOwner(), DisplaysPlugin);
    if (displays == nullptr) {
        return 0;
    }
    std::vector<DisplayInfo> active;
    displays->GetActiveDisplays(active);
    return active.size() >= number ? displays->ResolveDisplay(number) : displays->GetCurrentDisplay();
}

std::uint32_t VistrelServicePlugin::MapPartitionScreen(std::uint32_t number)
{
    auto* displays = PluginAs<IDisplay>(GetOwner(), DisplaysPlugin);
    if (displays == nullptr) {
        return 0;
    }
    if (number == 0) {
        return displays->GetScreenNumber(TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner())));
    }
    std::vector<DisplayInfo> screens;
    displays->GetScreens(screens);
    return screens.size() >= number ? number : 0;
}

std::uint32_t VistrelServicePlugin::GetVcp(std::uint32_t display, std::uint32_t code)
{
    auto* osd = PluginAs<IOsd>(GetOwner(), OsdPlugin);
    if (osd == nullptr || code > 0xFF) {
        return 0;
    }
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t current = 0;
    osd->QueryValue(display, static_cast<std::uint8_t>(code), minimum, maximum, current);
    std::uint32_t value = current;
    if (IsPercentCode(code) && maximum > minimum) {
        value = ToPercent(minimum, maximum, current);
    }
    DebugPrintA("[Vistrel Service] get vcp value. vcp = %d, value = %d.\n", static_cast<int>(code), static_cast<int>(value));
    return value;
}

bool VistrelServicePlugin::SetVcp(std::uint32_t display, std::uint32_t code, std::uint32_t value)
{
    auto* osd = PluginAs<IOsd>(GetOwner(), OsdPlugin);
    if (osd == nullptr || code > 0xFF) {
        return false;
    }
    if (IsPercentCode(code)) {
        std::uint16_t minimum = 0;
        std::uint16_t maximum = 0;
        std::uint16_t current = 0;
        if (osd->GetValue(display, static_cast<std::uint8_t>(code), minimum, maximum, current) && maximum > minimum) {
            value = minimum + static_cast<std::uint32_t>(value * static_cast<double>(maximum - minimum) / 100.0 + 0.5);
        }
    }
    if (value > 0xFFFF) {
        return false; // no control code holds more than 16 bits
    }
    if (code == IOsd::DisplayModeCode) {
        // In HDR the display mode is the operating system's; it is not switched.
        auto* displays = PluginAs<IDisplay_NorvikAIO>(GetOwner(), DisplaysPlugin);
        if (displays != nullptr && displays->IsHdrOn()) {
            return false;
        }
    }
    const bool set = osd->SetValueAsync(display, static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(value));
    DebugPrintA("[Vistrel Service] set vcp value. vcp = %d, value = %d.\n", static_cast<int>(code), static_cast<int>(value));
    if (code == IOsd::DisplayModeCode) {
        if (auto* night = PluginAs<INightModeSchedule>(GetOwner(), DdcPlugin)) {
            night->OnDisplayModeSet(display, static_cast<std::int32_t>(value));
        }
    }
    return set;
}

std::optional<std::uint32_t> VistrelServicePlugin::FindApplication(const std::u16string& name)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), AppSyncPlugin);
    if (appSync == nullptr) {
        return std::nullopt;
    }
    std::uint32_t count = appSync->GetSettingCount();
    std::vector<AppSyncSetting> settings(count);
    appSync->GetSettings(settings.data(), count);
    for (std::uint32_t i = 0; i < std::min<std::size_t>(count, settings.size()); ++i) {
        const std::u16string_view entry(settings[i].name, AppSyncSetting::TextUnits);
        if (entry.substr(0, entry.find(u'\0')) == name) {
            return settings[i].id;
        }
    }
    return std::nullopt;
}

std::uint32_t VistrelServicePlugin::GetFeatures()
{
    std::uint32_t features = 0;
    if (!TestSystemInfo::IsSupportedPlatform()) {
        features = TestSystemInfo::IsTazmirPlatform() ? 1 : 5;
        std::uint16_t minimum = 0;
        std::uint16_t maximum = 0;
        std::uint16_t current = 0;
        auto* osd = PluginAs<IOsd>(GetOwner(), OsdPlugin);
        const bool photoMode =
            osd != nullptr && osd->QueryValue(0, IOsd::DisplayModeCode, minimum, maximum, current) && current == 6;
        features |= photoMode ? 0x2568 : 0x578;
        DebugPrintA("[Vistrel Service] Detect All-in-One system.\n");
    } else if (TestSystemInfo::ReadFeatureByte()) {
        features = 0x45;
        DebugPrintA("[Vistrel Service] Detect Ferrow system.\n");
    } else {
        DebugPrintA("[Vistrel Service] Detect calibrated laptop.\n");
        const DisplayProbe probe = DisplayProbe::FromProduct(GetOwner());
        if (TestSystemInfo::IsProductDisplay(probe, TestSystemInfo::GetProductDisplayIndex(probe))) {
            features = 0x581;
            DebugPrintA("[Vistrel Service] Power Saving is supported.\n");
        } else if (TestSystemInfo::HasProductAdapter()) {
            features = 0x701;
            DebugPrintA("[Vistrel Service] Desktop Partition is supported.\n");
        } else {
            features = 0x501;
        }
        if (TestSystemInfo::HasMatchingDisplay()) {
            features |= 0x44;
        }
    }
    DebugPrintA("[Vistrel Service] Supported Features = %x.\n", features);
    return features;
}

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
    auto* displays = PluginAs<IDisplay>(GetOwner(), DisplaysPlugin);
    std::vector<DisplayInfo> list;
    if (displays != nullptr) {
        screens ? displays->GetScreens(list) : displays->GetActiveDisplays(list);
    }
    PutU32(record, 12, static_cast<std::uint32_t>(list.size()));
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        const std::string& name = list[k].monitorName;
        // A slot past the received record is not written.
        PutWideText(record, SlotOffset(k), TextSlotSize,
                    number + " - " + (name.empty() ? std::string("Generic Display") : name));
    }
}

void VistrelServicePlugin::ListSupportedValues(std::span<std::uint8_t> record)
{
    auto* osd = PluginAs<IOsd>(GetOwner(), OsdPlugin);
    const std::uint32_t code = GetU32(record, 16);
    std::vector<std::uint16_t> values;
    const bool read = osd != nullptr && code <= 0xFF &&
                      osd->GetSupportedValues(MapVcpDisplay(GetU32(record, 12)), static_cast<std::uint8_t>(code), values);
    PutU32(record, 20, read ? 1 : 0);
    PutU32(record, 24, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < std::min(values.size(), MaxSupportedValues); ++i) {
        PutU32(record, SupportedValuesOffset + 4 * i, values[i]);
    }
}

void VistrelServicePlugin::ListApplications(std::span<std::uint8_t> record)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), AppSyncPlugin);
    if (appSync == nullptr) {
        return; // no per-application presets here
    }
    std::uint32_t count = appSync->GetSettingCount();
    std::vector<AppSyncSetting> settings(count);
    appSync->GetSettings(settings.data(), count);
    const std::size_t listed = std::min<std::size_t>({count, settings.size(), TextSlotCount});
    PutU32(record, 12, static_cast<std::uint32_t>(listed));
    for (std::size_t i = 0; i < listed; ++i) {
        PutListedSlot(record, i, std::u16string_view(settings[i].name, AppSyncSetting::TextUnits));
        PutListedSlot(record, TextSlotCount + i, std::u16string_view(settings[i].preset, AppSyncSetting::TextUnits));
    }
}

void VistrelServicePlugin::ListPresetNames(std::span<std::uint8_t> record)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), AppSyncPlugin);
    if (appSync == nullptr) {
        return; // no per-application presets here
    }
    std::vector<std::u16string> names;
    appSync->GetPresetNames(0, names);
    const std::size_t listed = std::min(names.size(), TextSlotCount);
    PutU32(record, 12, static_cast<std::uint32_t>(listed));
    for (std::size_t i = 0; i < listed; ++i) {
        PutListedSlot(record, i, names[i]);
    }
}

void VistrelServicePlugin::PostExit()
{
    IApp* app = GetOwner() ? GetOwner()->GetApp() : nullptr;
    HWND window = nullptr;
    if (app != nullptr && app->GetHandle(IApp::MainWindowHandle, window) && window != nullptr) {
        // A main window that is gone has no tray left to exit.
        static_cast<void>(Platform::PostMessage(window, WM_COMMAND, TrayExitCommand, 0));
    }
}

} // namespace Lumira
