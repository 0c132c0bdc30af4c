/*
 * Serves the display service's commands on a per-session named pipe and passes events the other
 * way, as messages posted to a window the service registers. One worker thread accepts a client,
 * checks its process, decodes the frame, and has HandleCommand rewrite that same record in place
 * before it is encoded and sent back. HandleCommand hands most groups of commands to helpers,
 * which look up the plug-in concerned by interface and leave the record alone when it is missing.
 * The commands are refused until the plug-in is Ready, which SetReady or a later dependency state
 * brings about. Plug-in events run through Notify and a queued job that shares the target window
 * with the pipe thread. A Quit command ends the worker's loop through stop_, while StopServing
 * stops the pipe and joins the thread.
 */
#include "Vistrel/plugins/service/VistrelServicePlugin.h"

#include "Vistrel/core/events/VcpEventArgs.h"
#include "Vistrel/core/features/VcpCodes.h"
#include "Vistrel/plugins/service/PipeMessage.h"
#include "Vistrel/plugins/service/VistrelPipeRecord.h"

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
#include "Vistrel/core/plugins/PluginAs.h"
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
#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumira {

namespace {

// The plug-ins whose readiness ReadyState reports, in the order asked.
constexpr PluginID ReadinessPlugins[] = {PluginIds::Osd, PluginIds::AppSync, PluginIds::Partition};

// A SetLayout request outside 1 to this bound changes nothing, although the command still answers
// Handled.
constexpr std::uint32_t MaxLayout = 30;

// What GetLayout answers for a screen without a layout.
constexpr std::uint32_t NoLayout = 0xFFFFFFFF;

// The plug-in whose work a command is; the poll switches reach only one that
// already exists.
struct CommandPlugin {
    PluginID id;
    // Chooses FindPlugin over GetPlugin in NeedsHolder, in step with the ExistingPluginAs lookups
    // that HandlePollCommand makes for the same commands.
    bool existingOnly;
};

// Must agree with the plug-in each handler really asks for, since NeedsHolder judges the command
// by this answer. A new command that depends on a plug-in needs a case here; without one it falls
// to the default and is carried out with no check for a holder.
std::optional<CommandPlugin> PluginOfCommand(std::uint32_t code)
{
    switch (code) {
    case VistrelPipe::GetVcp:
    case VistrelPipe::SetVcp:
    case VistrelPipe::SupportedValues:
    case VistrelPipe::RefreshVcp:
        return CommandPlugin{PluginIds::Osd, false};
    case VistrelPipe::ScalerPolling:
    case VistrelPipe::InputPolling:
        return CommandPlugin{PluginIds::Osd, true};
    case VistrelPipe::SetPartitionOn:
    case VistrelPipe::IsPartitionOn:
    case VistrelPipe::GetLayout:
    case VistrelPipe::SetLayout:
    case VistrelPipe::ShowLayouts:
        return CommandPlugin{PluginIds::Partition, false};
    case VistrelPipe::SetAppSyncOn:
    case VistrelPipe::IsAppSyncOn:
    case VistrelPipe::AddApplication:
    case VistrelPipe::DeleteApplication:
    case VistrelPipe::SetApplicationPreset:
    case VistrelPipe::ListApplications:
    case VistrelPipe::RescanApplications:
    case VistrelPipe::ListPresetNames:
    case VistrelPipe::RequestAppSyncSave:
        return CommandPlugin{PluginIds::AppSync, false};
    case VistrelPipe::ListScreens:
    case VistrelPipe::ListDisplays:
    case VistrelPipe::SetCurrentDisplay:
    case VistrelPipe::IsHdrOn:
        return CommandPlugin{PluginIds::Displays, false};
    case VistrelPipe::ProfilePolling:
    case VistrelPipe::HdrPolling:
        return CommandPlugin{PluginIds::Displays, true};
    case VistrelPipe::SetNightOn:
    case VistrelPipe::IsNightOn:
    case VistrelPipe::GetNightTimes:
    case VistrelPipe::SetNightTimes:
    case VistrelPipe::GetNightMode:
    case VistrelPipe::SetNightMode:
        return CommandPlugin{PluginIds::Ddc, false};
    case VistrelPipe::NightPolling:
        return CommandPlugin{PluginIds::Ddc, true};
    case VistrelPipe::ColorModes:
        return CommandPlugin{PluginIds::ColorModes, false};
    default:
        // Unknown codes end here as well; they pass NeedsHolder and are then refused by the
        // default of HandleCommand's switch.
        return std::nullopt; // the server's own answers
    }
}

// Whether the plug-in a command needs is there only as a holder, so the
// command would do nothing.
bool NeedsHolder(IProduct* owner, std::uint32_t code)
{
    const auto needed = PluginOfCommand(code);
    // A command without a plug-in of its own, or a server without an owner, goes on to the normal
    // handling.
    if (!needed || owner == nullptr) {
        return false;
    }
    IPlugin* plugin = needed->existingOnly ? owner->FindPlugin(needed->id) : owner->GetPlugin(needed->id);
    // A missing plug-in is not a holder: the result is false, the handler then skips its work, and
    // the command counts as handled. Only a plug-in that exists but is not implemented turns the
    // command into a refusal.
    return plugin != nullptr && !plugin->IsImplemented();
}

// The answer fields of a command whose operation did nothing: what each
// command writes for a failed or empty answer. Writes carry none, and the
// colour answer stays as sent, as without its plug-in.
void PutNothingDone(std::uint32_t code, PipeRecord& record)
{
    // The record is answered in the bytes it came in, so a field not cleared here goes back
    // holding whatever the client sent. A new command that reports a value needs its field added.
    switch (code) {
    case VistrelPipe::GetVcp:
        record.Set(VistrelPipe::VcpValue, 0);
        break;
    case VistrelPipe::SupportedValues:
        record.Set(VistrelPipe::ValuesRead, 0);
        record.Set(VistrelPipe::ValueCount, 0);
        break;
    case VistrelPipe::IsPartitionOn:
    case VistrelPipe::IsAppSyncOn:
    case VistrelPipe::ListApplications:
    case VistrelPipe::ListScreens:
    case VistrelPipe::ListDisplays:
    case VistrelPipe::ListPresetNames:
    case VistrelPipe::IsNightOn:
    case VistrelPipe::IsHdrOn:
        record.Set(VistrelPipe::Answer, 0); // also the count of the listings
        break;
    case VistrelPipe::GetLayout:
        record.Set(VistrelPipe::Layout, NoLayout);
        break;
    case VistrelPipe::GetNightTimes:
        for (U32Field field :
             {VistrelPipe::BeginHour, VistrelPipe::BeginMinute, VistrelPipe::EndHour, VistrelPipe::EndMinute}) {
            record.Set(field, 0);
        }
        break;
    case VistrelPipe::GetNightMode:
        record.Set(VistrelPipe::NightMode, 0);
        break;
    default:
        break;
    }
}

// The product display's mode whose features differ on all-in-one computers.
constexpr std::uint16_t PhotoDisplayMode = 6;

// SetVcp tests against this twice: once on the scaled percentage while it is still a double, and
// once on the final value before it is narrowed to 16 bits.
constexpr std::uint32_t MaxVcpValue = 0xFFFF;

// The three colour gains travel as percentages.
bool IsPercentCode(std::uint32_t code)
{
    return code == VcpCode::RedGain || code == VcpCode::GreenGain || code == VcpCode::BlueGain;
}

// Asks the service manager afresh on each call and keeps nothing, so a display service that was
// restarted under another process id is recognised at its next connection. Empty when the manager
// or the service cannot be opened.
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

// The record's text fields are read as UTF-8, while the application settings are compared and
// stored as UTF-16.
std::u16string Utf16Text(const PipeRecordView& record, WideTextField field)
{
    return Platform::Utf8ToUtf16(record.Get(field));
}

// Up to the first zero of a fixed array, then cut to what a listed slot keeps.
void PutListedSlot(PipeRecord& record, std::size_t slot, std::u16string_view text)
{
    // Without a zero, find returns npos, the largest value there is, so the minimum falls back to
    // 98. A 120-character name is cut to 98 characters, and "abc" followed by zeros keeps 3.
    text = text.substr(0, std::min(text.find(u'\0'), VistrelPipe::ListedTextUnits));
    record.Set(VistrelPipe::Slots[slot], Platform::Utf16ToUtf8(std::u16string(text)));
}

// A percentage of the range, rounded to the nearest whole number.
std::uint32_t ToPercent(std::uint16_t minimum, std::uint16_t maximum, std::uint16_t current)
{
    // The caller must make sure that maximum is above minimum, or this divides by zero. The added
    // half makes the truncating cast round: for 0 to 255 and a current value of 128 it gives
    // 50.196 + 0.5 = 50.696, so 50.
    const double percent = (static_cast<double>(current) - minimum) * 100.0 / (maximum - minimum) + 0.5;
    // A current value below the minimum gives a negative number, and casting that to an unsigned
    // type is undefined, so it becomes 0 first. With 50 to 150 and a current value of 40 the
    // result is -9.5, answered as 0.
    return percent <= 0 ? 0u : static_cast<std::uint32_t>(percent);
}

// Holds the target while it is queued, so the plug-in may go first.
template <class Target>
class NotifyJob : public MemberFuncJob_T2<Target, void, long long, long long> {
public:
    // The base class is built before target_, so the link is taken from the parameter before the
    // move empties it. Reading target after that point would find a null pointer.
    NotifyJob(std::shared_ptr<Target> target, long long code, long long value)
        : MemberFuncJob_T2<Target, void, long long, long long>(target->link.Link(), &Target::Post, code, value),
          target_(std::move(target))
    {
        // The id depends on the code alone: two notifications of the same code share one id even
        // when their values differ.
        this->SetJobId(static_cast<std::uint64_t>(code) + VistrelServicePlugin::NotificationJobBase);
    }

private:
    std::shared_ptr<Target> target_;
};

} // namespace

// Nothing is started here; the pipe, its thread and the event listening begin in SetReady.
VistrelServicePlugin::VistrelServicePlugin(IProduct* owner) : PlugInBase(owner, Id) {}

VistrelServicePlugin::~VistrelServicePlugin()
{
    // Events are cut off first so that none arrives while the rest is taken down. StopServing has
    // to finish before the members go: the worker runs on this object, and destroying a
    // std::thread that is still joinable ends the process. After an earlier OnStop it finds
    // nothing left to stop.
    dataListener_.UnlistenAll();
    StopTracking();
    StopServing();
}

std::string VistrelServicePlugin::PipeName()
{
    // The session number keeps the pipes of several logged-on users apart. Session 2 gives the
    // base name followed by "_2"; if the lookup fails, the initial 0 is used.
    DWORD session = 0;
    // Only a null output is refused.
    static_cast<void>(Platform::ProcessIdToSessionId(Platform::GetCurrentProcessId(), &session));
    return std::string(PipeBaseName) + "_" + std::to_string(static_cast<std::int32_t>(session));
}

std::int32_t VistrelServicePlugin::SetReady()
{
    // Read before the change to Starting, because the caller gets the state that was in force
    // before this call.
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    {
        // Testing both members under the lock makes a repeated call harmless: no second pipe or
        // thread is started. After a Quit, server_ is already empty but worker_ stays joinable
        // until StopServing joins it, so both have to be tested.
        std::lock_guard lock(serverMutex_);
        if (!server_ && !worker_.joinable()) {
            // Only the name's first instance is served: a process that already
            // holds it would otherwise take the display service's commands unseen.
            server_ = Platform::NamedPipeServer::Create(PipeName(), Platform::PipeMode::Message);
            if (server_) {
                // ServeClients begins by taking the same mutex, so it cannot pass that point until
                // server_ and worker_ are both set and this block ends. Clients may connect before
                // the plug-in is Ready; HandleCommand refuses them until then.
                worker_ = std::thread([this] { ServeClients(); });
            } else {
                ErrorPrintW("[Vistrel Service] the pipe is served by another process; not serving.\n");
            }
        }
    }
    SetDependencies({PluginIds::Displays, PluginIds::Ddc, PluginIds::DisplayService, PluginIds::Osd});
    if (IProduct* owner = GetOwner()) {
        // The display-service plug-in is a dependency but no event source here. From Ddc only the
        // polling event has an effect, as OnDataEvent has no branch of its own for that source.
        for (PluginID source : {PluginIds::Ddc, PluginIds::Displays, PluginIds::Osd}) {
            dataListener_.ListenTyped(owner, source, static_cast<IDataEvent*>(this));
        }
    }
    // The dependencies may all be ready by now, with no further state change to wait for. If they
    // are not, OnPluginState makes the same move later.
    if (CheckDependenciesReady()) {
        ChangeState(Ready);
    }
    return previous;
}

void VistrelServicePlugin::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    // The new state has to be recorded before CheckDependenciesReady is asked, or the last
    // dependency to become ready would be missed.
    SetDependencyState(pluginId, state);
    if (GetState() != Ready && CheckDependenciesReady()) {
        ChangeState(Ready);
    }
    // Forwarded on each call for this plug-in, whatever this plug-in's own state is; the window
    // gets the raw state number as the value.
    if (pluginId == PluginIds::Osd) {
        Notify(OsdStateChanged, state);
    }
}

void VistrelServicePlugin::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (args == nullptr) {
        return;
    }
    const std::string& name = args->name;
    // Tested before the source, so a polling tick counts from whichever plug-in raised it.
    if (name == GlobalNames::PollingEvent) {
        Notify(PollingTick, 0);
    } else if (sourceId == PluginIds::Displays) {
        if (name == GlobalNames::ConfigChangedEvent) {
            Notify(DisplayConfigChanged, 0);
        } else if (name == GlobalNames::HdrEvent) {
            // The value 0 does not say whether HDR is on; the receiver learns that with the
            // IsHdrOn command.
            Notify(DisplayHdrChanged, 0);
        }
    } else if (sourceId == PluginIds::Osd) {
        // The cast gives null for arguments of another type, and only then are the schedule names
        // compared. A control-code event whose code is outside 0 to 255 is dropped and does not
        // reach those comparisons.
        if (const auto* vcp = dynamic_cast<const VcpEventArgs*>(args)) {
            // Only a control code, so it cannot pass for one of the event codes above 255.
            if (vcp->code >= 0 && vcp->code <= 0xFF) {
                // Only the code travels, not the new value; the receiver can read that with
                // GetVcp.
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
    // Without an executor the notification is dropped and is not kept for later.
    IExecute* executor = GetExecutor();
    if (executor == nullptr) {
        return;
    }
    // The job shares the notification target and reads its window when it runs, not now. A window
    // registered while the job is queued therefore receives it.
    auto job = std::make_shared<NotifyJob<NotificationTarget>>(notification_, code, value);
    executor->ExecuteAsync(Delegate(job), nullptr, PostKind::Normal);
}

void VistrelServicePlugin::NotificationTarget::Post(long long code, long long value)
{
    // The handle is kept as an atomic 64-bit number because the pipe thread stores it in
    // HandleCommand while queued jobs read it. Registering 0 turns notifications off, as a null
    // window gets no post.
    HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.load()));
    // A window closed since it was registered gets nothing.
    if (target != nullptr && Platform::IsWindow(target)) {
        // A window that closes between the check and the post gets nothing either.
        static_cast<void>(
            Platform::PostMessage(target, NotificationMessage, static_cast<WPARAM>(code), static_cast<LPARAM>(value)));
    }
}

void VistrelServicePlugin::OnStop() { StopServing(); }

void VistrelServicePlugin::StopServing()
{
    // The thread is moved out under the lock but joined after the lock is released. ServeClients
    // takes the same mutex when it starts and again after a quit, so joining with the mutex held
    // could leave both threads waiting for each other.
    std::thread worker;
    {
        std::lock_guard lock(serverMutex_);
        if (server_) {
            // Ends the worker's unlimited wait in Accept; without it the join below would not
            // return while no client connects.
            server_->Stop();
        }
        worker = std::move(worker_);
    }
    if (worker.joinable()) {
        worker.join();
    }
    // Released only after the join, because the worker uses a plain pointer to the server without
    // holding the lock.
    std::lock_guard lock(serverMutex_);
    server_.reset();
}

bool VistrelServicePlugin::Serving() const
{
    // The mutex is not declared mutable, so the const is cast away just to lock it.
    auto* self = const_cast<VistrelServicePlugin*>(this);
    std::lock_guard lock(self->serverMutex_);
    // After a Quit, server_ can still be set for a moment while the answer is being written, so
    // stop_ is consulted as well.
    return server_ != nullptr && stop_.load() == 0;
}

HWND VistrelServicePlugin::NotificationWindow() const
{
    // Gives the handle last registered without checking that the window still exists; Post makes
    // that check itself.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(notification_->window.load()));
}

void VistrelServicePlugin::ServeClients()
{
    Platform::NamedPipeServer* server = nullptr;
    {
        std::lock_guard lock(serverMutex_);
        // The plain pointer is used below without the lock. It stays valid because server_ is
        // reset only by this thread after its loop or by StopServing after joining this thread.
        // The lock cannot be held through the loop, since StopServing needs it to call Stop.
        server = server_.get();
    }
    while (stop_.load() == 0) {
        auto connection = server->Accept(Platform::kPipeWaitForever);
        if (!connection) {
            break; // stopped
        }
        // The client's process is checked before a single byte of its message is read. Clients are
        // served one after another on this thread, so a slow command delays the next connection.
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
    // The loop tests stop_ only after ServeOne returns, so the answer to Quit has been dealt with
    // before the pipe goes. When Stop ended the loop instead, server_ is left for StopServing to
    // release.
    if (stop_.load() != 0) {
        // After a quit the name goes at once, so no client waits on it.
        std::lock_guard lock(serverMutex_);
        server_.reset();
    }
}

bool VistrelServicePlugin::FromDisplayService(std::int32_t peerPid) const
{
    const auto pid = DisplayServicePid();
    // The sign is tested before the cast: a peer id of -1 would otherwise turn into 4294967295 and
    // be compared as if it were a real process id. If the service's process cannot be found, no
    // client is accepted.
    return pid && peerPid > 0 && static_cast<std::uint32_t>(peerPid) == *pid;
}

void VistrelServicePlugin::ServeOne(Platform::PipeConnection& connection)
{
    std::vector<std::uint8_t> buffer(BufferSize, 0);
    std::size_t read = 0;
    // The frame below is built from the read count, so a count of zero or one beyond the buffer
    // must not get that far.
    if (!connection.Read(buffer, read) || read == 0 || read > buffer.size()) {
        return;
    }
    // A view of the buffer, not a copy: Unprotect decodes these bytes, HandleCommand writes its
    // answer into them, and WriteAnswer sends them. The answer record is therefore as long as the
    // request record.
    const std::span<std::uint8_t> frame(buffer.data(), read);
    if (!PipeMessage::Unprotect(frame)) {
        // A frame that cannot be decoded gets no answer at all, unlike a refused command, which is
        // answered with status 0.
        return;
    }
    const std::uint32_t code = PipeRecordView(frame).Code();
    if (!HandleCommand(frame)) {
        // Its status 0 tells the client; this tells whoever reads the log.
        DebugPrintA("[Vistrel Service] command %u refused.\n", code);
    }
    if (!WriteAnswer(connection, frame)) {
        ErrorPrintW("[Vistrel Service] answer to command %u not written, error %u; connection closed.\n", code,
                    Platform::GetLastError());
        connection.Close();
    }
}

bool VistrelServicePlugin::WriteAnswer(Platform::PipeConnection& connection, std::span<const std::uint8_t> frame)
{
    const std::vector<std::uint8_t> answer = PipeMessage::Encode(frame);
    if (answer.empty()) {
        return false;
    }
    // The number of bytes sent is worked out from the record's size, not taken from the size of
    // the encoded vector.
    return connection.Write(std::span<const std::uint8_t>(answer.data(), PipeMessage::FrameSize(frame.size())));
}

bool VistrelServicePlugin::HandleCommand(std::span<std::uint8_t> bytes)
{
    PipeRecord record(bytes);
    // Set before any check, so each early return below already leaves a refusal in the record.
    record.SetStatus(VistrelPipe::Refused);
    // The record must hold the whole header and at least as many bytes as it declares: one that
    // declares 512 bytes but arrived with 300 is refused. Extra bytes beyond the declared size are
    // accepted.
    if (GetState() != Ready || record.Length() < PipeRecordHead::Length ||
        record.Length() < record.Get(PipeRecordHead::Size)) {
        return false;
    }
    const std::uint32_t code = record.Code();
    // A holder does nothing: the display service must not hear that it was done.
    if (NeedsHolder(GetOwner(), code)) {
        // Although the status says refused, the answer fields are filled too, so a client that
        // reads them finds an empty result and not its own request bytes.
        PutNothingDone(code, record);
        DebugPrintA("[Vistrel Service] command %d not carried out: its plug-in is not built yet.\n",
                    static_cast<int>(code));
        return false;
    }
    switch (code) {
    case VistrelPipe::ReadyState:
        ReportPluginStates(record);
        break;
    case VistrelPipe::GetVcp:
        record.Set(VistrelPipe::VcpValue,
                   GetVcp(MapVcpDisplay(record.Get(VistrelPipe::Display)), record.Get(VistrelPipe::VcpCode)));
        break;
    case VistrelPipe::SetVcp:
        // Handled even when nothing was written: a write's outcome is no part of its answer.
        static_cast<void>(SetVcp(MapVcpDisplay(record.Get(VistrelPipe::Display)), record.Get(VistrelPipe::VcpCode),
                                 record.Get(VistrelPipe::VcpValue)));
        break;
    case VistrelPipe::SupportedValues:
        ListSupportedValues(record);
        break;
    case VistrelPipe::ListApplications:
        ListApplications(record);
        break;
    case VistrelPipe::ListPresetNames:
        ListPresetNames(record);
        break;
    case VistrelPipe::Quit:
        // Set before the exit is posted. This thread still returns through ServeOne, which writes
        // the answer, and the accept loop then ends.
        stop_.exchange(1);
        PostExit();
        break;
    case VistrelPipe::ListScreens:
        ListDisplays(record, true);
        break;
    case VistrelPipe::ListDisplays:
        ListDisplays(record, false);
        break;
    case VistrelPipe::GetFeatures:
        record.Set(VistrelPipe::Answer, GetFeatures());
        break;
    case VistrelPipe::ColorModes:
        // Without the colour-mode plug-in the field stays as sent.
        if (auto* colour = PluginAs<IColorControl3dLutOnly>(GetOwner(), PluginIds::ColorModes)) {
            // The answer is inverted: 0 when the 3D LUT is supported, 1 when it is not.
            record.Set(VistrelPipe::Answer, colour->Is3DLutSupported() ? 0 : 1);
        }
        break;
    case VistrelPipe::PlatformKind:
        record.Set(VistrelPipe::Answer, TestSystemInfo::IsSupportedPlatform() ? 2 : 1);
        break;
    case VistrelPipe::RegisterWindow:
        notification_->window.store(record.Get(VistrelPipe::Window));
        break;
    case VistrelPipe::RefreshVcp: {
        const std::uint32_t vcp = record.Get(VistrelPipe::VcpCode);
        // On computers with the feature byte, or for a code above 0xFF, nothing is refreshed, yet
        // the command is still answered as handled.
        if (!TestSystemInfo::ReadFeatureByte() && vcp <= 0xFF) {
            if (auto* osd = PluginAs<IOsd>(GetOwner(), PluginIds::Osd)) {
                osd->RefreshValue(MapVcpDisplay(record.Get(VistrelPipe::Display)), static_cast<std::uint8_t>(vcp));
            }
        }
        break;
    }
    case VistrelPipe::PanelType: {
        // Stays true on other platforms, which answer 1 without any panel being looked at. Only a
        // supported platform has its product display's monitor type examined.
        bool marked = true;
        if (TestSystemInfo::IsSupportedPlatform()) {
            const DisplayProbe probe = DisplayProbe::FromProduct(GetOwner());
            const std::uint32_t product = TestSystemInfo::GetProductDisplayIndex(probe);
            marked = IsWideGamutPanel(TestSystemInfo::GetMonitorType(probe, product));
        }
        record.Set(VistrelPipe::Answer, marked ? 1 : 0);
        break;
    }
    case VistrelPipe::Present:
        // A fixed answer, but one that is reached only in the Ready state, so a client also learns
        // that commands are being accepted.
        record.Set(VistrelPipe::Answer, 1);
        break;
    // A plug-in that one of these needs and that is missing is left alone; the command still counts as handled.
    case VistrelPipe::SetPartitionOn:
    case VistrelPipe::IsPartitionOn:
    case VistrelPipe::GetLayout:
    case VistrelPipe::SetLayout:
    case VistrelPipe::ShowLayouts:
        HandlePartitionCommand(code, record);
        break;
    case VistrelPipe::SetAppSyncOn:
    case VistrelPipe::IsAppSyncOn:
    case VistrelPipe::AddApplication:
    case VistrelPipe::DeleteApplication:
    case VistrelPipe::SetApplicationPreset:
    case VistrelPipe::RescanApplications:
    case VistrelPipe::RequestAppSyncSave:
        HandleAppSyncCommand(code, record);
        break;
    case VistrelPipe::SetNightOn:
    case VistrelPipe::IsNightOn:
    case VistrelPipe::GetNightTimes:
    case VistrelPipe::SetNightTimes:
    case VistrelPipe::GetNightMode:
    case VistrelPipe::SetNightMode:
        HandleNightCommand(code, record);
        break;
    case VistrelPipe::SetCurrentDisplay:
    case VistrelPipe::IsHdrOn:
        HandleDisplayCommand(code, record);
        break;
    case VistrelPipe::ProfilePolling:
    case VistrelPipe::HdrPolling:
    case VistrelPipe::NightPolling:
    case VistrelPipe::ScalerPolling:
    case VistrelPipe::InputPolling:
        HandlePollCommand(code, record);
        break;
    default:
        // Leaves before the status is raised, so an unknown code keeps the Refused set at the top.
        return false;
    }
    // Raised only once the handler has returned. A handler that throws skips this and the answer
    // as well, since the exception is caught in ServeClients and the connection is dropped.
    record.SetStatus(VistrelPipe::Handled);
    return true;
}

void VistrelServicePlugin::HandlePartitionCommand(std::uint32_t code, PipeRecord& record)
{
    auto* partition = PluginAs<IDesktopPartition>(GetOwner(), PluginIds::Partition);
    if (partition == nullptr) {
        // The record is left as it came: a query's answer field goes back with the client's own
        // bytes under the status Handled. The other group handlers do the same.
        return;
    }
    switch (code) {
    case VistrelPipe::SetPartitionOn:
        partition->SetEnabled(record.Get(VistrelPipe::Switch) != 0);
        break;
    case VistrelPipe::IsPartitionOn:
        record.Set(VistrelPipe::Answer, partition->IsEnabled() ? 1 : 0);
        break;
    case VistrelPipe::GetLayout:
        // The signed layout type is sent as its 32-bit pattern, so -1 reaches the client as
        // 0xFFFFFFFF, the value of NoLayout.
        record.Set(VistrelPipe::Layout, static_cast<std::uint32_t>(partition->GetLayoutType(
                                            MapPartitionScreen(record.Get(VistrelPipe::Display)))));
        break;
    case VistrelPipe::SetLayout: {
        const std::uint32_t layout = record.Get(VistrelPipe::Layout);
        if (layout >= 1 && layout <= MaxLayout) {
            partition->SetLayoutType(MapPartitionScreen(record.Get(VistrelPipe::Display)),
                                     static_cast<std::int32_t>(layout));
        }
        break;
    }
    // Stands for ShowLayouts, the one remaining code that HandleCommand passes here. A command
    // added to that group needs its own case above, or it would show the grids.
    default:
        partition->ShowGridsDefault(0);
        break;
    }
}

void VistrelServicePlugin::HandleAppSyncCommand(std::uint32_t code, PipeRecord& record)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), PluginIds::AppSync);
    if (appSync == nullptr) {
        return;
    }
    switch (code) {
    case VistrelPipe::SetAppSyncOn:
        (void)appSync->SetEnabled(record.Get(VistrelPipe::Switch) != 0);
        break;
    case VistrelPipe::IsAppSyncOn:
        record.Set(VistrelPipe::Answer, appSync->IsEnabled() ? 1 : 0);
        break;
    case VistrelPipe::AddApplication:
        (void)appSync->AddApplication(Utf16Text(record, VistrelPipe::ApplicationName),
                                Utf16Text(record, VistrelPipe::ApplicationPath));
        break;
    case VistrelPipe::DeleteApplication:
        // The pipe names an application by its display name, while the plug-in wants an id. An
        // unknown name changes nothing and still counts as handled.
        if (const auto id = FindApplication(Utf16Text(record, VistrelPipe::ApplicationName))) {
            (void)appSync->DeleteApplication(*id);
        }
        break;
    case VistrelPipe::SetApplicationPreset:
        if (const auto id = FindApplication(Utf16Text(record, VistrelPipe::ApplicationName))) {
            (void)appSync->SetAction(*id, Utf16Text(record, VistrelPipe::Preset), false);
        }
        break;
    case VistrelPipe::RescanApplications:
        (void)appSync->Refresh();
        break;
    default:
        // The request's number is never read: a save is all it asks for.
        (void)appSync->RequestSave();
        break;
    }
}

void VistrelServicePlugin::HandleNightCommand(std::uint32_t code, PipeRecord& record)
{
    auto* night = PluginAs<INightModeSchedule>(GetOwner(), PluginIds::Ddc);
    if (night == nullptr) {
        return;
    }
    // Record fields are unsigned, but the schedule takes signed numbers; the bits are kept, so
    // 0xFFFFFFFF becomes -1.
    const auto signedAt = [&](U32Field field) { return static_cast<std::int32_t>(record.Get(field)); };
    switch (code) {
    case VistrelPipe::SetNightOn:
        night->SetEnabled(record.Get(VistrelPipe::Switch) != 0);
        break;
    case VistrelPipe::IsNightOn:
        record.Set(VistrelPipe::Answer, night->IsEnabled() ? 1 : 0);
        break;
    case VistrelPipe::GetNightTimes: {
        std::int32_t hour = 0, minute = 0;
        night->GetBeginTime(hour, minute);
        record.Set(VistrelPipe::BeginHour, static_cast<std::uint32_t>(hour));
        record.Set(VistrelPipe::BeginMinute, static_cast<std::uint32_t>(minute));
        // Cleared between the two calls so that the begin time is not reported again as the end
        // time if GetEndTime leaves its outputs untouched.
        hour = minute = 0;
        night->GetEndTime(hour, minute);
        record.Set(VistrelPipe::EndHour, static_cast<std::uint32_t>(hour));
        record.Set(VistrelPipe::EndMinute, static_cast<std::uint32_t>(minute));
        break;
    }
    case VistrelPipe::SetNightTimes:
        night->SetBeginTime(signedAt(VistrelPipe::BeginHour), signedAt(VistrelPipe::BeginMinute));
        night->SetEndTime(signedAt(VistrelPipe::EndHour), signedAt(VistrelPipe::EndMinute));
        break;
    case VistrelPipe::GetNightMode:
        record.Set(VistrelPipe::NightMode, static_cast<std::uint32_t>(night->GetNightMode(
                                               MapVcpDisplay(record.Get(VistrelPipe::Display)))));
        break;
    default:
        night->SetNightMode(MapVcpDisplay(record.Get(VistrelPipe::Display)), signedAt(VistrelPipe::NightMode));
        break;
    }
}

void VistrelServicePlugin::HandleDisplayCommand(std::uint32_t code, PipeRecord& record)
{
    if (code == VistrelPipe::SetCurrentDisplay) {
        if (auto* displays = PluginAs<IDisplay>(GetOwner(), PluginIds::Displays)) {
            displays->SetCurrentDisplay(MapVcpDisplay(record.Get(VistrelPipe::Display)));
        }
    } else if (auto* displays = PluginAs<IDisplay_NorvikAIO>(GetOwner(), PluginIds::Displays)) {
        record.Set(VistrelPipe::Answer, displays->IsHdrOn() ? 1 : 0);
    }
}

void VistrelServicePlugin::HandlePollCommand(std::uint32_t code, const PipeRecord& record)
{
    // One field carries both the switch and the period: 0 is passed on as off with an interval of
    // 0, and 500 as on every 500 milliseconds.
    const std::uint32_t interval = record.Get(VistrelPipe::Interval);
    const bool on = interval != 0;
    IProduct* owner = GetOwner();
    switch (code) {
    case VistrelPipe::ProfilePolling:
        if (auto* poll = ExistingPluginAs<IDisplayPoll>(owner, PluginIds::Displays)) {
            poll->EnableProfilePolling(on, interval, interval);
        }
        break;
    case VistrelPipe::HdrPolling:
        if (auto* poll = ExistingPluginAs<IDisplayPoll>(owner, PluginIds::Displays)) {
            poll->EnableHdrPolling(on, interval, interval);
        }
        break;
    case VistrelPipe::NightPolling:
        if (auto* night = ExistingPluginAs<INightModeSchedule>(owner, PluginIds::Ddc)) {
            night->SetPolling(on, interval);
        }
        break;
    case VistrelPipe::ScalerPolling:
        if (auto* poll = ExistingPluginAs<IOsdPoll>(owner, PluginIds::Osd)) {
            poll->SetScalerPolling(on, interval);
        }
        break;
    // Stands for InputPolling, the last code of this group.
    default:
        if (auto* poll = ExistingPluginAs<IOsdPoll>(owner, PluginIds::Osd)) {
            poll->SetInputPolling(on, interval);
        }
        break;
    }
}

std::uint32_t VistrelServicePlugin::MapVcpDisplay(std::uint32_t number)
{
    if (number == 0) {
        // The product display is found by probing, so number 0 can be resolved even when the
        // display plug-in is missing.
        return TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner()));
    }
    auto* displays = PluginAs<IDisplay>(GetOwner(), PluginIds::Displays);
    if (displays == nullptr) {
        return 0;
    }
    std::vector<DisplayInfo> active;
    displays->GetActiveDisplays(active);
    // A number past the last active display falls back to the current one. With two active
    // displays, 2 is resolved as the second and 3 gives the current display.
    return active.size() >= number ? displays->ResolveDisplay(number) : displays->GetCurrentDisplay();
}

std::uint32_t VistrelServicePlugin::MapPartitionScreen(std::uint32_t number)
{
    auto* displays = PluginAs<IDisplay>(GetOwner(), PluginIds::Displays);
    if (displays == nullptr) {
        return 0;
    }
    if (number == 0) {
        // The product index counts displays, while the partition plug-in counts screens, so it is
        // converted.
        return displays->GetScreenNumber(TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner())));
    }
    std::vector<DisplayInfo> screens;
    displays->GetScreens(screens);
    // Unlike MapVcpDisplay, a number that is too high does not fall back to the current display:
    // with two screens, 2 stays 2 and 3 becomes 0.
    return screens.size() >= number ? number : 0;
}

std::uint32_t VistrelServicePlugin::GetVcp(std::uint32_t display, std::uint32_t code)
{
    auto* osd = PluginAs<IOsd>(GetOwner(), PluginIds::Osd);
    // Codes are 8 bits wide for the plug-in. Without this test the cast below would turn 0x110
    // into 0x10 and read another control.
    if (osd == nullptr || code > 0xFF) {
        return 0;
    }
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t current = 0;
    // The result is not looked at: if the query writes nothing, the zeros set above make the
    // answer 0.
    osd->QueryValue(display, static_cast<std::uint8_t>(code), minimum, maximum, current);
    std::uint32_t value = current;
    // ToPercent divides by the range, so a gain whose range is empty or reversed is answered with
    // its raw value.
    if (IsPercentCode(code) && maximum > minimum) {
        value = ToPercent(minimum, maximum, current);
    }
    DebugPrintA("[Vistrel Service] get vcp value. vcp = %d, value = %d.\n", static_cast<int>(code), static_cast<int>(value));
    return value;
}

bool VistrelServicePlugin::SetVcp(std::uint32_t display, std::uint32_t code, std::uint32_t value)
{
    auto* osd = PluginAs<IOsd>(GetOwner(), PluginIds::Osd);
    if (osd == nullptr || code > 0xFF) {
        return false;
    }
    if (IsPercentCode(code)) {
        std::uint16_t minimum = 0;
        std::uint16_t maximum = 0;
        std::uint16_t current = 0;
        // The percentage is scaled only when a real range was read; otherwise the value goes on as
        // sent. With a range of 0 to 255, 50 percent gives floor(127.5 + 0.5) = 128, which GetVcp
        // turns back into 50.
        if (osd->GetValue(display, static_cast<std::uint8_t>(code), minimum, maximum, current) && maximum > minimum) {
            // Scaled before the conversion is checked: a percentage from the pipe may reach far past 16 bits.
            const double scaled = minimum + std::floor(value * static_cast<double>(maximum - minimum) / 100.0 + 0.5);
            // Compared as a double because a cast to 32 bits is undefined when the number does not
            // fit: with a range of 0 to 255, a percentage of 4294967295 scales to about 10.9
            // billion.
            if (scaled > MaxVcpValue) {
                return false;
            }
            value = static_cast<std::uint32_t>(scaled);
        }
    }
    if (value > MaxVcpValue) {
        return false; // no control code holds more than 16 bits
    }
    if (code == VcpCode::DisplayMode) {
        // In HDR the display mode is the operating system's; it is not switched.
        auto* displays = PluginAs<IDisplay_NorvikAIO>(GetOwner(), PluginIds::Displays);
        // Ends the call before the write and before the night schedule is told, so neither sees a
        // mode that was not applied. If the HDR state cannot be asked for, the mode is written.
        if (displays != nullptr && displays->IsHdrOn()) {
            return false;
        }
    }
    const bool set = osd->SetValueAsync(display, static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(value));
    DebugPrintA("[Vistrel Service] set vcp value. vcp = %d, value = %d.\n", static_cast<int>(code), static_cast<int>(value));
    if (code == VcpCode::DisplayMode) {
        // The night schedule keeps modes per display and is told of each display mode requested
        // here, whatever SetValueAsync returned.
        if (auto* night = PluginAs<INightModeSchedule>(GetOwner(), PluginIds::Ddc)) {
            night->OnDisplayModeSet(display, static_cast<std::int32_t>(value));
        }
    }
    return set;
}

std::optional<std::int32_t> VistrelServicePlugin::FindApplication(const std::u16string& name)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), PluginIds::AppSync);
    if (appSync == nullptr) {
        return std::nullopt;
    }
    const auto settings = ReadSettings(*appSync);
    for (const AppSync::_SETTING& setting : settings) {
        // An exact comparison, case included. If several settings share a display name, the first
        // one in the plug-in's order is used.
        if (AppSync::FieldText(setting.displayName) == name) {
            return setting.id;
        }
    }
    return std::nullopt;
}

std::vector<AppSync::_SETTING> VistrelServicePlugin::ReadSettings(IAppSync& appSync)
{
    // A negative count is taken as none, since converting it to size_t would ask for an enormous
    // vector.
    std::int32_t count = std::max<std::int32_t>(appSync.GetSettingCount(), 0);
    std::vector<AppSync::_SETTING> settings(static_cast<std::size_t>(count));
    // The count goes in as the room available and is read again afterwards. On failure the list is
    // empty, so callers cannot tell an error from having no settings.
    if (!appSync.GetSettings(settings.data(), count)) {
        return {};
    }
    // The number of settings may change between the two calls. If room was made for 5 and 3 are
    // reported, the list shrinks to 3; if 7 are reported, it stays at 5 and gains no blank
    // entries.
    settings.resize(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0, settings.size()));
    return settings;
}

std::uint32_t VistrelServicePlugin::GetFeatures()
{
    namespace Features = VistrelPipe::Features;
    std::uint32_t features = 0;
    if (!TestSystemInfo::IsSupportedPlatform()) {
        // An all-in-one outside photo mode, and not on the Tazmir platform, answers 0x001 | 0x004
        // | 0x578 = 0x57D; one on that platform in photo mode answers 0x001 | 0x2568 = 0x2569.
        features = Features::Base | (TestSystemInfo::IsTazmirPlatform() ? 0 : Features::UnlistedAdapter);
        std::uint16_t minimum = 0;
        std::uint16_t maximum = 0;
        std::uint16_t current = 0;
        auto* osd = PluginAs<IOsd>(GetOwner(), PluginIds::Osd);
        // A missing plug-in or a failed query counts as not being in photo mode. The short circuit
        // also keeps current from being judged before it has been read.
        const bool photoMode =
            osd != nullptr && osd->QueryValue(0, VcpCode::DisplayMode, minimum, maximum, current) &&
            current == PhotoDisplayMode;
        features |= photoMode ? Features::AllInOnePhotoMode : Features::AllInOne;
        DebugPrintA("[Vistrel Service] Detect All-in-One system.\n");
    } else if (TestSystemInfo::ReadFeatureByte()) {
        features = Features::Ferrow;
        DebugPrintA("[Vistrel Service] Detect Ferrow system.\n");
    } else {
        DebugPrintA("[Vistrel Service] Detect calibrated laptop.\n");
        const DisplayProbe probe = DisplayProbe::FromProduct(GetOwner());
        // The order decides: a laptop with both the product display and the product adapter
        // reports Power Saving and not Desktop Partition. That gives 0x501 | 0x080 = 0x581, or
        // 0x5C5 once the matching-display bits 0x044 are added.
        if (TestSystemInfo::IsProductDisplay(probe, TestSystemInfo::GetProductDisplayIndex(probe))) {
            features = Features::CalibratedLaptop | Features::PowerSaving;
            DebugPrintA("[Vistrel Service] Power Saving is supported.\n");
        } else if (TestSystemInfo::HasProductAdapter()) {
            features = Features::CalibratedLaptop | Features::DesktopPartition;
            DebugPrintA("[Vistrel Service] Desktop Partition is supported.\n");
        } else {
            features = Features::CalibratedLaptop;
        }
        if (TestSystemInfo::HasMatchingDisplay()) {
            features |= Features::MatchingDisplay;
        }
    }
    DebugPrintA("[Vistrel Service] Supported Features = %x.\n", features);
    return features;
}

void VistrelServicePlugin::ReportPluginStates(PipeRecord& record)
{
    // Starts as ready, and plug-ins that are missing are skipped, so the answer is also 1 when
    // none of them exists.
    std::uint32_t answer = 1;
    for (PluginID id : ReadinessPlugins) {
        IPlugin* plugin = GetOwner() ? GetOwner()->GetPlugin(id) : nullptr;
        if (plugin == nullptr) {
            continue;
        }
        const std::int32_t state = plugin->GetState();
        if (state != Ready) {
            // The first plug-in in the array that is not Ready settles the answer: 0 if its state
            // is below Ready, 2 if above. With AppSync below and Partition above, the answer is 0,
            // because AppSync is asked first.
            answer = state > Ready ? 2 : 0;
            break;
        }
    }
    record.Set(VistrelPipe::Answer, answer);
}

void VistrelServicePlugin::ListDisplays(PipeRecord& record, bool screens)
{
    auto* displays = PluginAs<IDisplay>(GetOwner(), PluginIds::Displays);
    std::vector<DisplayInfo> list;
    if (displays != nullptr) {
        screens ? displays->GetScreens(list) : displays->GetActiveDisplays(list);
    }
    // Gives the full number of entries, even if the received record has room for fewer slots.
    record.Set(VistrelPipe::Count, static_cast<std::uint32_t>(list.size()));
    for (std::size_t k = 0; k < list.size(); ++k) {
        // Numbered from 1 to match the Display field, where 0 means the product display. A first
        // display without a name is listed as "1 - Generic Display".
        const std::string number = std::to_string(k + 1);
        const std::string& name = list[k].monitorName;
        // A slot past the received record is not written.
        record.Set(VistrelPipe::Slots[k], number + " - " + (name.empty() ? std::string("Generic Display") : name));
    }
}

void VistrelServicePlugin::ListSupportedValues(PipeRecord& record)
{
    auto* osd = PluginAs<IOsd>(GetOwner(), PluginIds::Osd);
    const std::uint32_t code = record.Get(VistrelPipe::VcpCode);
    std::vector<std::uint16_t> values;
    // The tests run left to right, so neither a missing plug-in nor a code too wide for 8 bits
    // reaches the query.
    const bool read = osd != nullptr && code <= 0xFF &&
                      osd->GetSupportedValues(MapVcpDisplay(record.Get(VistrelPipe::Display)),
                                              static_cast<std::uint8_t>(code), values);
    record.Set(VistrelPipe::ValuesRead, read ? 1 : 0);
    // Gives the full number of values, although at most 26 are copied below: for 40 values the
    // client reads 40 and finds the first 26.
    record.Set(VistrelPipe::ValueCount, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < std::min(values.size(), VistrelPipe::Values.count); ++i) {
        record.Set(VistrelPipe::Values[i], values[i]);
    }
}

void VistrelServicePlugin::ListApplications(PipeRecord& record)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), PluginIds::AppSync);
    if (appSync == nullptr) {
        return; // no per-application presets here
    }
    const auto settings = ReadSettings(*appSync);
    // Names take slots 0 to 29 and presets 30 to 59, so a 31st name would be written over the
    // first preset. Application 0 uses slots 0 and 30, and application 29 uses slots 29 and 59.
    const std::size_t listed = std::min(settings.size(), VistrelPipe::ListedEntries);
    record.Set(VistrelPipe::Count, static_cast<std::uint32_t>(listed));
    for (std::size_t i = 0; i < listed; ++i) {
        PutListedSlot(record, i, AppSync::FieldText(settings[i].displayName));
        PutListedSlot(record, VistrelPipe::ListedEntries + i, AppSync::FieldText(settings[i].preset));
    }
}

void VistrelServicePlugin::ListPresetNames(PipeRecord& record)
{
    auto* appSync = PluginAs<IAppSync>(GetOwner(), PluginIds::AppSync);
    if (appSync == nullptr) {
        return; // no per-application presets here
    }
    std::vector<std::u16string> names;
    (void)appSync->GetPresetNames(0, names);
    // Here, unlike in the display listing, the reported count is cut along with the entries, so it
    // matches the slots that are filled.
    const std::size_t listed = std::min(names.size(), VistrelPipe::ListedEntries);
    record.Set(VistrelPipe::Count, static_cast<std::uint32_t>(listed));
    for (std::size_t i = 0; i < listed; ++i) {
        PutListedSlot(record, i, names[i]);
    }
}

void VistrelServicePlugin::PostExit()
{
    IApp* app = GetOwner() ? GetOwner()->GetApp() : nullptr;
    HWND window = nullptr;
    // Without an application object or a main window no exit is posted, but the pipe still closes,
    // as stop_ was set before this call. Posting does not wait for the window, so the pipe thread
    // can go on to write the answer to Quit.
    if (app != nullptr && app->GetHandle(IApp::MainWindowHandle, window) && window != nullptr) {
        // A main window that is gone has no tray left to exit.
        static_cast<void>(Platform::PostMessage(window, WM_COMMAND, TrayExitCommand, 0));
    }
}

} // namespace Lumira
