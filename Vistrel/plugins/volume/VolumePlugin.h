// The computer's audio output volume and mute: the default device (the
// master), any active device by endpoint id and, for monitors with speakers,
// by display id. Changes are announced as "volume." data events.
#pragma once

#include "Vistrel/core/features/IDisplayVolume.h"
#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/WeakLink.h"

#include "Platform/audio/AudioEndpoints.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {

class ILumiraThread;

class VolumePlugin : public PlugInBase,
                     public IMasterVolume,
                     public IEndpointVolume,
                     public IDisplayVolume,
                     private Platform::Audio::IAudioEndpointVolumeCallback,
                     private Platform::Audio::IMMNotificationClient {
public:
    static constexpr PluginID Id = PluginIds::Volume;

    struct VolumeDevice {
        std::uint32_t display = 0;
        std::string monitorDeviceId;
        std::string containerId;
        std::string endpointId;
    };

    explicit VolumePlugin(IProduct* owner);
    ~VolumePlugin() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;

    bool SetMasterVolume(std::int32_t percent) override;
    std::int32_t GetMasterVolume() override;
    // The mute state read back.
    bool SetMute(bool mute) override;
    std::int32_t GetMute() override;

    bool GetEndpoints(std::map<std::string, std::string>& endpoints) override;
    bool GetMasterEndpoint(std::string& id) override;
    bool SelectMasterEndpoint(const std::string& id) override;
    bool SetEndpointVolume(const std::string& id, std::int32_t percent) override;
    // The addressed device's mute state read back.
    bool SetEndpointMute(const std::string& id, bool mute) override;
    std::int32_t GetEndpointVolume(const std::string& id) override;
    std::int32_t GetEndpointMute(const std::string& id) override;

    std::uint32_t GetDefaultDisplay() override;
    bool SetDefaultDisplay(std::uint32_t display) override;
    bool SetDisplayVolume(std::uint32_t display, std::int32_t percent) override;
    bool SetDisplayMute(std::uint32_t display, bool mute) override;
    std::int32_t GetDisplayVolume(std::uint32_t display) override;
    bool GetDisplayMute(std::uint32_t display) override;

    // The queued sets.
    std::int32_t ApplyMasterVolume(std::int32_t percent);
    std::int32_t ApplyDeviceVolume(std::string id, std::int32_t percent);

    std::vector<VolumeDevice> Displays();

private:
    using Control = std::shared_ptr<Platform::Audio::AudioEndpointVolume>;

    HRESULT OnNotify(bool muted, float level) override;
    HRESULT OnDeviceStateChanged(std::string_view id, DWORD state) override;
    HRESULT OnDefaultDeviceChanged(std::string_view id) override;

    void EnumerateEndpoints();
    void ListDisplays();
    // Each monitor's device container, found by its driver key in the monitor id.
    void MatchContainerIds(std::vector<VolumeDevice>& list);
    void FindDefaultDevice();
    void ReleaseEndpoints();
    Control MasterControl();
    Control DeviceControl(const std::string& id);
    // Empty for a display without a list entry or an endpoint.
    std::string FindDisplayEndpoint(std::uint32_t display);
    bool Usable();
    void Raise(const char* name);

    std::unique_ptr<ILumiraThread> masterWorker_;
    std::unique_ptr<ILumiraThread> deviceWorker_;
    std::mutex masterLock_;
    std::mutex deviceJobLock_;

    // Guards what follows; no platform call or event is made while held.
    std::mutex tableMutex_;
    HRESULT status_ = -1;
    bool registered_ = false;
    Control master_;
    std::string masterId_;
    std::map<std::string, std::string> names_;
    std::map<std::string, Control> endpoints_;
    std::vector<VolumeDevice> displays_;
    std::int32_t lastMute_ = -1;
    std::string lastDefaultId_;
    // The queued sets' way back; cut once both workers have stopped.
    WeakLinkOwner<VolumePlugin> link_{this};
};

} // namespace Lumira
