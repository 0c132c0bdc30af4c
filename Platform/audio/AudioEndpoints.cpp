#include "Platform/audio/AudioEndpoints.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <map>

namespace Platform::Audio {

namespace {

struct Endpoint {
    AudioEndpoint info;
    std::shared_ptr<AudioEndpointVolume> volume = std::make_shared<AudioEndpointVolume>();
};

struct AudioState {
    std::vector<Endpoint> endpoints;
    std::string defaultId;
    std::vector<IMMNotificationClient*> clients;
    std::vector<std::pair<std::string, std::string>> monitorContainers;
};

std::mutex g_mutex;
std::recursive_mutex g_notifyMutex;
AudioState& State()
{
    static AudioState state;
    return state;
}
const bool g_audioReset = (RegisterProcessReset(ResetAudioForTest), true);

std::vector<IMMNotificationClient*> Clients()
{
    std::lock_guard lock(g_mutex);
    return State().clients;
}

} // namespace

HRESULT AudioEndpointVolume::SetMasterVolumeLevelScalar(float level)
{
    if (!(level >= 0.0f && level <= 1.0f)) {
        return E_INVALIDARG;
    }
    {
        std::lock_guard lock(mutex_);
        level_ = level;
    }
    Notify();
    return S_OK;
}

HRESULT AudioEndpointVolume::GetMasterVolumeLevelScalar(float* level) const
{
    if (level == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *level = level_;
    return S_OK;
}

HRESULT AudioEndpointVolume::SetMute(bool mute)
{
    {
        std::lock_guard lock(mutex_);
        mute_ = mute;
    }
    Notify();
    return S_OK;
}

HRESULT AudioEndpointVolume::GetMute(bool* mute) const
{
    if (mute == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *mute = mute_;
    return S_OK;
}

HRESULT AudioEndpointVolume::RegisterControlChangeNotify(IAudioEndpointVolumeCallback* callback)
{
    if (callback == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    callbacks_.push_back(callback);
    return S_OK;
}

HRESULT AudioEndpointVolume::UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* callback)
{
    std::lock_guard notifying(notifyMutex_);
    std::lock_guard lock(mutex_);
    const auto found = std::find(callbacks_.begin(), callbacks_.end(), callback);
    if (found == callbacks_.end()) {
        return E_INVALIDARG;
    }
    callbacks_.erase(found);
    return S_OK;
}

void AudioEndpointVolume::Notify()
{
    std::lock_guard notifying(notifyMutex_);
    std::vector<IAudioEndpointVolumeCallback*> callbacks;
    bool mute = false;
    float level = 0;
    {
        std::lock_guard lock(mutex_);
        callbacks = callbacks_;
        mute = mute_;
        level = level_;
    }
    for (auto* callback : callbacks) {
        callback->OnNotify(mute, level);
    }
}

std::vector<AudioEndpoint> ActiveRenderEndpoints()
{
    std::lock_guard lock(g_mutex);
    std::vector<AudioEndpoint> list;
    for (const auto& endpoint : State().endpoints) {
        list.push_back(endpoint.info);
    }
    return list;
}

std::shared_ptr<AudioEndpointVolume> ActivateEndpointVolume(std::string_view id)
{
    std::lock_guard lock(g_mutex);
    for (const auto& endpoint : State().endpoints) {
        if (endpoint.info.id == id) {
            return endpoint.volume;
        }
    }
    return nullptr;
}

HRESULT GetDefaultAudioEndpoint(std::string* id)
{
    if (id == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(g_mutex);
    if (State().defaultId.empty()) {
        return HRESULT_FROM_WIN32(1168); // ERROR_NOT_FOUND
    }
    *id = State().defaultId;
    return S_OK;
}

HRESULT SetDefaultEndpoint(std::string_view id)
{
    {
        std::lock_guard lock(g_mutex);
        auto& state = State();
        if (std::none_of(state.endpoints.begin(), state.endpoints.end(),
                         [&](const Endpoint& e) { return e.info.id == id; })) {
            return E_INVALIDARG;
        }
        state.defaultId = std::string(id);
    }
    std::lock_guard notifying(g_notifyMutex);
    for (auto* client : Clients()) {
        client->OnDefaultDeviceChanged(id);
    }
    return S_OK;
}

HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* client)
{
    if (client == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(g_mutex);
    State().clients.push_back(client);
    return S_OK;
}

HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient* client)
{
    std::lock_guard notifying(g_notifyMutex);
    std::lock_guard lock(g_mutex);
    auto& clients = State().clients;
    const auto found = std::find(clients.begin(), clients.end(), client);
    if (found == clients.end()) {
        return E_INVALIDARG;
    }
    clients.erase(found);
    return S_OK;
}

std::optional<std::string> MonitorContainerId(std::string_view monitorDeviceId)
{
    std::lock_guard lock(g_mutex);
    for (const auto& [fragment, container] : State().monitorContainers) {
        if (monitorDeviceId.find(fragment) != std::string_view::npos) {
            return container;
        }
    }
    return std::nullopt;
}

void AddAudioEndpointForTest(const AudioEndpoint& endpoint)
{
    {
        std::lock_guard lock(g_mutex);
        auto& state = State();
        if (std::none_of(state.endpoints.begin(), state.endpoints.end(),
                         [&](const Endpoint& e) { return e.info.id == endpoint.id; })) {
            state.endpoints.push_back(Endpoint{endpoint});
        }
        if (state.defaultId.empty()) {
            state.defaultId = endpoint.id;
        }
    }
    std::lock_guard notifying(g_notifyMutex);
    for (auto* client : Clients()) {
        client->OnDeviceStateChanged(endpoint.id, DEVICE_STATE_ACTIVE);
    }
}

void RemoveAudioEndpointForTest(std::string_view id)
{
    {
        std::lock_guard lock(g_mutex);
        auto& state = State();
        std::erase_if(state.endpoints, [&](const Endpoint& e) { return e.info.id == id; });
        if (state.defaultId == id) {
            state.defaultId = state.endpoints.empty() ? std::string() : state.endpoints.front().info.id;
        }
    }
    std::lock_guard notifying(g_notifyMutex);
    for (auto* client : Clients()) {
        client->OnDeviceStateChanged(id, DEVICE_STATE_UNPLUGGED);
    }
}

void SetMonitorContainerForTest(std::string_view monitorDeviceFragment, std::string_view containerId)
{
    std::lock_guard lock(g_mutex);
    State().monitorContainers.emplace_back(std::string(monitorDeviceFragment), std::string(containerId));
}

void ResetAudioForTest()
{
    std::lock_guard lock(g_mutex);
    State() = AudioState{};
}

} // namespace Platform::Audio
