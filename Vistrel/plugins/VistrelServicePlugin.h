// Vistrel's own pipe, on which Lumira's display service drives Vistrel: one
// client at a time, and only the display service's own process is served.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"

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

namespace Platform {
class NamedPipeServer;
class PipeConnection;
} // namespace Platform

namespace Lumira {

class VistrelServicePlugin : public PlugInBase {
public:
    static constexpr PluginID Id = 42;
    static constexpr std::string_view PipeBaseName = "\\\\.\\pipe\\NKVL_AS_Service_Pipe";
    static constexpr std::string_view DisplayServiceName = "NKVLService";
    static constexpr std::size_t BufferSize = 15360;
    static constexpr std::size_t TextSlotSize = 200;
    static constexpr std::size_t TextSlotOffset = 16;
    // The task-tray menu's exit, posted to the main window on quit.
    static constexpr WPARAM TrayExitCommand = 3247;

    explicit VistrelServicePlugin(IProduct* owner);
    ~VistrelServicePlugin() override;

    bool GetName(std::string& name) const override;
    // Ready, then the pipe is served; when another process already serves the
    // name this one serves nothing rather than a second instance.
    std::int32_t SetReady() override;
    // Ends a waiting accept and joins the server's thread.
    void OnStop() override;

    // The pipe's name with "_" and this process's session.
    static std::string PipeName();

    // One command in place; `record` is the received bytes and nothing beyond
    // them is read or written. False (status 0) while not ready, for a record
    // shorter than its size field, and for an unknown code.
    bool HandleCommand(std::span<std::uint8_t> record);

    // The window that command 32 registered for notifications.
    HWND NotificationWindow() const;
    bool Serving() const;

private:
    void ServeClients();
    void ServeOne(Platform::PipeConnection& connection);
    bool FromDisplayService(std::int32_t peerPid) const;
    // 0 stays the product display; n is the n-th active display, or the
    // current one when there are fewer.
    std::uint32_t MapVcpDisplay(std::uint32_t number);
    // 0x16, 0x18 and 0x1A as percentages of the code's range (minimum 0).
    std::uint32_t GetVcp(std::uint32_t display, std::uint32_t code);
    bool SetVcp(std::uint32_t display, std::uint32_t code, std::uint32_t value);
    void ReportPluginStates(std::span<std::uint8_t> record);
    void ListDisplays(std::span<std::uint8_t> record, bool screens);
    void PostExit();
    void StopServing();

    std::mutex serverMutex_;
    std::unique_ptr<Platform::NamedPipeServer> server_;
    std::thread worker_;
    std::atomic<std::uint32_t> stop_{0};
    std::atomic<std::uint64_t> notificationWindow_{0};
};

} // namespace Lumira
