// Render endpoints of the simulated machine (Core Audio): ids, friendly
// names, container ids shared with monitors, shared-owned volume controls,
// the default endpoint and the policy that sets it. Notifications are
// delivered in order on one platform thread, never on the thread making the
// change; once unregistering has returned, a callback is not running and is
// not called again.
#pragma once

#include "Platform/core/WinTypes.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Audio {

inline constexpr DWORD DEVICE_STATE_ACTIVE = 1;
inline constexpr DWORD DEVICE_STATE_UNPLUGGED = 8;

class IAudioEndpointVolumeCallback {
public:
    virtual HRESULT OnNotify(bool muted, float level) = 0;

protected:
    ~IAudioEndpointVolumeCallback() = default;
};

class IMMNotificationClient {
public:
    virtual HRESULT OnDeviceStateChanged(std::string_view id, DWORD state) = 0;
    virtual HRESULT OnDefaultDeviceChanged(std::string_view id) = 0;

protected:
    ~IMMNotificationClient() = default;
};

// One endpoint's volume; stays usable by its holders after the endpoint is gone.
class AudioEndpointVolume {
public:
    // E_INVALIDARG outside 0..1.
    [[nodiscard]] HRESULT SetMasterVolumeLevelScalar(float level);
    [[nodiscard]] HRESULT GetMasterVolumeLevelScalar(float* level) const;
    [[nodiscard]] HRESULT SetMute(bool mute);
    [[nodiscard]] HRESULT GetMute(bool* mute) const;
    [[nodiscard]] HRESULT RegisterControlChangeNotify(IAudioEndpointVolumeCallback* callback);
    HRESULT UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* callback);

private:
    void Notify();

    mutable std::mutex mutex_;
    float level_ = 0.5f;
    bool mute_ = false;
    std::vector<IAudioEndpointVolumeCallback*> callbacks_;
};

struct AudioEndpoint {
    std::string id;
    std::string friendlyName;
    std::string containerId; // braced GUID text
};

std::vector<AudioEndpoint> ActiveRenderEndpoints();
// Null for an endpoint that is not active.
std::shared_ptr<AudioEndpointVolume> ActivateEndpointVolume(std::string_view id);
[[nodiscard]] HRESULT GetDefaultAudioEndpoint(std::string* id);
// The policy configuration's set-default-endpoint.
[[nodiscard]] HRESULT SetDefaultEndpoint(std::string_view id);
[[nodiscard]] HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* client);
HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient* client);

// Test API. The machine's active endpoints are there from the start; the
// first one is the default.
void AddAudioEndpointForTest(const AudioEndpoint& endpoint);
void RemoveAudioEndpointForTest(std::string_view id);
// Knob: the policy configuration refuses every change of the default (E_ACCESSDENIED).
void SetDefaultEndpointRefusedForTest(bool refused);
// Returns once every queued notification has been delivered.
void WaitForAudioNotificationsForTest();
void ResetAudioForTest();

} // namespace Platform::Audio
