/*
 * Keeps one process-wide table of audio endpoints and the current default, filled from the
 * simulated machine on first use and guarded by g_mutex. Each endpoint shares out a volume control
 * that has its own mutex and callback list. Notifications are queued on a single thread while the
 * lock guarding the receiver list is held, so none can be queued for a receiver already taken off
 * that list. Unregistering therefore first erases the pointer under the lock, then cancels what is
 * still queued after letting the lock go. Receivers are held as raw pointers and must live until
 * they are unregistered.
 */
#include "Platform/audio/AudioEndpoints.h"

#include "Platform/async/NotificationThread.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/machine/CurrentMachine.h"

#include <algorithm>
#include <functional>
#include <map>

namespace Platform::Audio {

namespace {

struct Endpoint {
    AudioEndpoint info;
    // Made once per entry, so everyone who activates the endpoint shares one level and mute. An id
    // that is removed and added again gets a fresh control at 0.5, unmuted, while earlier holders
    // keep the old one.
    std::shared_ptr<AudioEndpointVolume> volume = std::make_shared<AudioEndpointVolume>();
};

struct AudioState {
    bool seeded = false;
    std::vector<Endpoint> endpoints;
    std::string defaultId;
    std::vector<IMMNotificationClient*> clients;
    bool defaultRefused = false;
};

std::mutex g_mutex;

// The machine's active endpoints, read at first use; the first is the default.
AudioState& State()
{
    // Callers must hold g_mutex: neither the seeding nor the returned reference is protected here.
    // Setting seeded back to false makes the next call read the machine again.
    static AudioState state;
    if (!state.seeded) {
        state.seeded = true;
        for (const auto& endpoint : CurrentMachine()->audioEndpoints) {
            if (endpoint.active) {
                state.endpoints.push_back(Endpoint{AudioEndpoint{endpoint.id, endpoint.name, endpoint.containerId}});
            }
        }
        if (!state.endpoints.empty()) {
            state.defaultId = state.endpoints.front().info.id;
        }
    }
    return state;
}

NotificationThread& Notifications()
{
    static NotificationThread thread;
    return thread;
}

// The comma expression only gives the constant a value; the point is that the reset is registered
// during static initialisation.
const bool g_audioReset = (RegisterProcessReset(ResetAudioForTest), true);

// Queues the change for every registered client; the caller holds g_mutex.
void PostToClients(const AudioState& state, const std::function<void(IMMNotificationClient*)>& call)
{
    // The pointer doubles as the key under which the call is queued, which is what lets
    // Cancel(client) find it later.
    for (auto* client : state.clients) {
        Notifications().Post(client, [client, call] { call(client); });
    }
}

} // namespace

HRESULT AudioEndpointVolume::SetMasterVolumeLevelScalar(float level)
{
    // Written as a negated range test so that NaN is refused too: both comparisons are false for
    // it, whereas "level < 0 || level > 1" would let it through. Exactly 0 and 1 are accepted.
    if (!(level >= 0.0f && level <= 1.0f)) {
        return E_INVALIDARG;
    }
    {
        std::lock_guard lock(mutex_);
        level_ = level;
    }
    // The lock above must have ended by now, because Notify takes the same non-recursive mutex.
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
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find(callbacks_.begin(), callbacks_.end(), callback);
        if (found == callbacks_.end()) {
            return E_INVALIDARG;
        }
        callbacks_.erase(found);
    }
    // Done without mutex_, since a callback that is still running may call back into this control
    // and need that mutex. Nothing new can be queued for it, as Notify posts only to callbacks
    // still on the list.
    Notifications().Cancel(callback);
    return S_OK;
}

void AudioEndpointVolume::Notify()
{
    std::lock_guard lock(mutex_);
    for (auto* callback : callbacks_) {
        // Level and mute are copied at queuing time, so a later change does not alter a
        // notification already waiting.
        Notifications().Post(callback, [callback, mute = mute_, level = level_] { callback->OnNotify(mute, level); });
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
        // Tested before the id, so while the knob is set even an unknown id gets E_ACCESSDENIED.
        if (state.defaultRefused) {
            return E_ACCESSDENIED;
        }
        if (std::none_of(state.endpoints.begin(), state.endpoints.end(),
                         [&](const Endpoint& e) { return e.info.id == id; })) {
            return E_INVALIDARG;
        }
        state.defaultId = std::string(id);
        // Sent even when the id was already the default. The lambda owns a copy of the id because
        // the caller's view may be gone by delivery.
        PostToClients(state, [id = std::string(id)](IMMNotificationClient* client) { client->OnDefaultDeviceChanged(id); });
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
    {
        std::lock_guard lock(g_mutex);
        auto& clients = State().clients;
        const auto found = std::find(clients.begin(), clients.end(), client);
        if (found == clients.end()) {
            return E_INVALIDARG;
        }
        clients.erase(found);
    }
    // As with volume callbacks, g_mutex is released first so that a running client may still query
    // endpoints.
    Notifications().Cancel(client);
    return S_OK;
}

void AddAudioEndpointForTest(const AudioEndpoint& endpoint)
{
    {
        std::lock_guard lock(g_mutex);
        auto& state = State();
        // A known id keeps its existing entry, name and volume control, yet the clients are still
        // told it is active.
        if (std::none_of(state.endpoints.begin(), state.endpoints.end(),
                         [&](const Endpoint& e) { return e.info.id == endpoint.id; })) {
            state.endpoints.push_back(Endpoint{endpoint});
        }
        if (state.defaultId.empty()) {
            state.defaultId = endpoint.id;
        }
        PostToClients(state, [id = endpoint.id](IMMNotificationClient* client) {
            client->OnDeviceStateChanged(id, DEVICE_STATE_ACTIVE);
        });
    }
}

void RemoveAudioEndpointForTest(std::string_view id)
{
    {
        std::lock_guard lock(g_mutex);
        auto& state = State();
        std::erase_if(state.endpoints, [&](const Endpoint& e) { return e.info.id == id; });
        if (state.defaultId == id) {
            // The default moves to the first endpoint left: with A, B, C and default A, removing A
            // makes B the default. With none left it becomes empty, which GetDefaultAudioEndpoint
            // reports as not found.
            state.defaultId = state.endpoints.empty() ? std::string() : state.endpoints.front().info.id;
        }
        PostToClients(state, [id = std::string(id)](IMMNotificationClient* client) {
            client->OnDeviceStateChanged(id, DEVICE_STATE_UNPLUGGED);
        });
    }
}

void SetDefaultEndpointRefusedForTest(bool refused)
{
    std::lock_guard lock(g_mutex);
    State().defaultRefused = refused;
}

void WaitForAudioNotificationsForTest() { Notifications().WaitIdle(); }

void ResetAudioForTest()
{
    Notifications().Clear();
    std::lock_guard lock(g_mutex);
    // Also drops the registered clients and the refusal knob. Volume controls still held elsewhere
    // survive through their shared pointers.
    State() = AudioState{};
}

} // namespace Platform::Audio
