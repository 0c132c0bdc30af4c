// Vistrel's own pipe, on which Lumira's display service drives Vistrel: one
// client at a time, and only the display service's own process is served.
// Events go back as messages to a window the service registers.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IAppSync.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/plugins/service/VistrelPipeRecord.h"

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Platform {
class NamedPipeServer;
class PipeConnection;
} // namespace Platform

namespace Lumira {

class VistrelServicePlugin : public PlugInBase {
public:
    static constexpr PluginID Id = PluginIds::VistrelService;
    static constexpr std::string_view PipeBaseName = "\\\\.\\pipe\\NKVL_AS_Service_Pipe";
    static constexpr std::string_view DisplayServiceName = "NKVLService";
    static constexpr std::size_t BufferSize = VistrelPipe::MaxRecordSize;
    // The task-tray menu's exit, posted to the main window on quit.
    static constexpr WPARAM TrayExitCommand = 3247;
    // Posted to the registered window: wParam the event code, lParam its value.
    static constexpr UINT NotificationMessage = 36865;
    // Notification jobs carry the code plus this, so a queued one is
    // superseded by the next of the same code.
    static constexpr std::uint64_t NotificationJobBase = 4096;
    static constexpr long long DisplayConfigChanged = 256;
    static constexpr long long DisplayHdrChanged = 257;
    static constexpr long long OsdStateChanged = 258;
    static constexpr long long NightScheduleChanged = 259;
    static constexpr long long PollingTick = 260;

    explicit VistrelServicePlugin(IProduct* owner);
    ~VistrelServicePlugin() override;

    // Ready, then the pipe is served; when another process already serves the
    // name this one serves nothing rather than a second instance.
    std::int32_t SetReady() override;
    // Ends a waiting accept and joins the server's thread.
    void OnStop() override;

    // Ready once the displays, DDC, service and on-screen-display plug-ins
    // are; the on-screen-display plug-in's states are also passed on.
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    // Control-code changes, display changes, night schedule and poll ticks
    // become notifications.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;
    // Posts (code, value) to the registered window from the product's worker.
    void Notify(long long code, long long value);

    // The pipe's name with "_" and this process's session.
    static std::string PipeName();

    // One command in place (VistrelPipeRecord.h); `bytes` is the received
    // record and nothing beyond it is read or written. False (status 0) while not ready, for a record
    // shorter than its size field, for an unknown code, and for a command
    // whose plug-in is still a holder (its answer fields then say nothing was
    // done). True (status 1) for every other known command, whatever its
    // operation answered.
    [[nodiscard]] bool HandleCommand(std::span<std::uint8_t> bytes);

    // The window that RegisterWindow stored for notifications.
    HWND NotificationWindow() const;
    bool Serving() const;

private:
    void ServeClients();
    // One request and its answer. A refused command is answered (status 0)
    // and traced; an answer that cannot be written is traced and the
    // connection closed, and the caller serves the next client.
    void ServeOne(Platform::PipeConnection& connection);
    // The handled request frame, framed again as a record (so 16 bytes
    // longer) and written. False, with the last error, when the answer could
    // not be protected or the client could not take it.
    [[nodiscard]] static bool WriteAnswer(Platform::PipeConnection& connection, std::span<const std::uint8_t> frame);
    bool FromDisplayService(std::int32_t peerPid) const;
    // 0 is the product display; n is the n-th active display, or the current
    // one when there are fewer.
    std::uint32_t MapVcpDisplay(std::uint32_t number);
    // 0 is the product display's screen; n is the n-th screen, or 0 when
    // there are fewer.
    std::uint32_t MapPartitionScreen(std::uint32_t number);
    // 0x16, 0x18 and 0x1A as percentages of the code's range.
    std::uint32_t GetVcp(std::uint32_t display, std::uint32_t code);
    // False when nothing was written: no on-screen-display plug-in, a code or
    // value past what a control code holds, the display mode while HDR is
    // on, or a write that plug-in did not take.
    [[nodiscard]] bool SetVcp(std::uint32_t display, std::uint32_t code, std::uint32_t value);
    // The first entry whose name equals `name` exactly.
    std::optional<std::int32_t> FindApplication(const std::u16string& name);
    // The records as the plug-in shows them; none when it gives none.
    static std::vector<AppSync::_SETTING> ReadSettings(IAppSync& appSync);
    std::uint32_t GetFeatures();
    void ReportPluginStates(PipeRecord& record);
    void ListDisplays(PipeRecord& record, bool screens);
    void ListSupportedValues(PipeRecord& record);
    void ListApplications(PipeRecord& record);
    void ListPresetNames(PipeRecord& record);
    // The commands of the partition, app-sync, night-schedule, displays and
    // poll plug-ins; each does nothing when its plug-in is missing.
    void HandlePartitionCommand(std::uint32_t code, PipeRecord& record);
    void HandleAppSyncCommand(std::uint32_t code, PipeRecord& record);
    void HandleNightCommand(std::uint32_t code, PipeRecord& record);
    void HandleDisplayCommand(std::uint32_t code, PipeRecord& record);
    void HandlePollCommand(std::uint32_t code, const PipeRecord& record);
    void PostExit();
    void StopServing();

    // What a notification job needs, kept apart from the plug-in so that a
    // job still queued when the plug-in goes finds it alive.
    struct NotificationTarget {
        std::atomic<std::uint64_t> window{0};
        void Post(long long code, long long value);
        // Lives as long as the jobs that share the target.
        WeakLinkOwner<NotificationTarget> link{this};
    };

    std::shared_ptr<NotificationTarget> notification_ = std::make_shared<NotificationTarget>();
    EventListener dataListener_;
    std::mutex serverMutex_;
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread worker_;
    std::atomic<std::uint32_t> stop_{0};
};

} // namespace Lumira
