/*
 * Each public call takes the one lock of a process-wide manager; the helpers ending in Locked
 * expect it to be held already. A registered frame's dictionary is one shared object, reachable
 * from its record and from the session state, so what a save writes through the record appears in
 * the serialized map. The first request for a frame's state fixes which dictionary it gets, which
 * is why registration has to come before it. Saving and restoring do their work before they
 * return, so their tasks come back already finished.
 */
#include "Norvik.AmporaClient/SuspensionManager.h"

#include "Norvik.AmporaClient/SessionStateXml.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/files/FileSystem.h"
#include "Platform/winrt/StorageFolder.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Norvik::AmporaClient {

namespace {

// What the platform would attach to a frame.
struct FrameRecord {
    // Weak, so the table does not keep a closed frame alive; an expired entry is removed at the
    // next lookup.
    std::weak_ptr<SuspensionFrame> frame;
    std::optional<std::string> sessionStateKey;
    std::optional<std::string> sessionBaseKey;
    // Null until the state is first asked for. From then on this pointer is returned without
    // another look at the session state.
    std::shared_ptr<SessionStateMap> state;
    // Set only by RegisterFrame. A record made by merely asking for a frame's state stays false
    // and is passed over by save and restore.
    bool registered = false;
};

struct Manager {
    // Recursive because frames are called while it is held: a frame that calls back into the
    // manager on the same thread would otherwise deadlock.
    std::recursive_mutex mutex;
    SessionStateMap sessionState;
    std::vector<FrameRecord> frames;
};

Manager& TheManager()
{
    // Made on first use, so it is ready even for a caller that runs during static initialization.
    static Manager manager;
    return manager;
}

// The comma expression exists for its side effect: it registers the reset during static
// initialization and then yields true.
const bool g_suspensionReset = (Platform::RegisterProcessReset([] { SuspensionManager::ResetForTest(); }), true);

std::filesystem::path SessionStatePath()
{
    return std::filesystem::path(Platform::StorageFolder::LocalFolder().Path()) /
           std::string(SuspensionManager::SessionStateFilename);
}

// The frame's record, made when asked; dead frames are dropped on the way.
FrameRecord* RecordOf(Manager& manager, const std::shared_ptr<SuspensionFrame>& frame, bool make)
{
    std::erase_if(manager.frames, [](const FrameRecord& record) { return record.frame.expired(); });
    for (auto& record : manager.frames) {
        if (record.frame.lock() == frame) {
            return &record;
        }
    }
    if (!make) {
        return nullptr;
    }
    manager.frames.push_back(FrameRecord{frame, std::nullopt, std::nullopt, nullptr, false});
    // Points into the vector, so it is good only until a later call adds or erases a record.
    // Callers finish with it before they look up again.
    return &manager.frames.back();
}

// Returns the cached dictionary if there is one. Otherwise a frame with a key gets the dictionary
// stored under it, and a frame without one gets a dictionary of its own.
std::shared_ptr<SessionStateMap> StateForFrameLocked(Manager& manager, const std::shared_ptr<SuspensionFrame>& frame)
{
    FrameRecord* record = RecordOf(manager, frame, true);
    if (record->state) {
        return record->state;
    }
    std::shared_ptr<SessionStateMap> state;
    if (record->sessionStateKey) {
        // The index operator adds an empty entry when the key is missing, which the branch below
        // then fills with a new dictionary.
        auto& slot = manager.sessionState[*record->sessionStateKey];
        // A value of another kind under the frame's key is no frame state: the frame starts afresh.
        if (const auto* held = std::get_if<std::shared_ptr<SessionStateMap>>(&slot.Value); held && *held) {
            state = *held;
        } else {
            state = std::make_shared<SessionStateMap>();
            // Slot and record share the same object, so later changes to the frame's state need no
            // copying back.
            slot.Value = state;
        }
    } else {
        // Not linked into the session state, so the state of an unregistered frame is not written
        // to the file.
        state = std::make_shared<SessionStateMap>();
    }
    record->state = state;
    return state;
}

void SaveFrameNavigationStateLocked(Manager& manager, const std::shared_ptr<SuspensionFrame>& frame)
{
    const auto state = StateForFrameLocked(manager, frame);
    (*state)[std::string(SuspensionManager::NavigationKey)] = SessionValue{frame->GetNavigationState()};
}

void RestoreFrameNavigationStateLocked(Manager& manager, const std::shared_ptr<SuspensionFrame>& frame)
{
    const auto state = StateForFrameLocked(manager, frame);
    const auto found = state->find(SuspensionManager::NavigationKey);
    // No saved navigation, as on a first start: the frame is left as it is.
    if (found == state->end()) {
        return;
    }
    if (const auto* navigation = std::get_if<std::string>(&found->second.Value)) {
        frame->SetNavigationState(*navigation);
    }
}

// Returns owning pointers, so the frames stay alive while the caller works through the list.
std::vector<std::shared_ptr<SuspensionFrame>> RegisteredFramesLocked(Manager& manager)
{
    std::vector<std::shared_ptr<SuspensionFrame>> frames;
    for (const auto& record : manager.frames) {
        if (record.registered) {
            if (auto frame = record.frame.lock()) {
                frames.push_back(std::move(frame));
            }
        }
    }
    return frames;
}

} // namespace

SessionStateMap SuspensionManager::SessionState()
{
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    return manager.sessionState;
}

void SuspensionManager::SessionState(SessionStateMap state)
{
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    manager.sessionState = std::move(state);
}

Platform::Task<void> SuspensionManager::SaveAsync()
{
    try {
        auto& manager = TheManager();
        std::string content;
        {
            // One reading of the shared state, before the file is touched.
            std::lock_guard lock(manager.mutex);
            for (const auto& frame : RegisteredFramesLocked(manager)) {
                SaveFrameNavigationStateLocked(manager, frame);
            }
            content = SerializeSessionState(manager.sessionState);
        }
        if (!Platform::WriteFileAtomic(SessionStatePath(), content)) {
            throw std::runtime_error("the session state file cannot be written");
        }
    } catch (...) {
        // Errors travel in the task and are not thrown at the caller; the original exception is
        // kept inside the wrapper.
        return Platform::Task<void>::FromException(
            std::make_exception_ptr(SuspensionManagerException(std::current_exception())));
    }
    return Platform::Task<void>::FromResult();
}

Platform::Task<void> SuspensionManager::RestoreAsync(std::optional<std::string> sessionBaseKey)
{
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    // Emptied before the file is read, so a missing or unreadable file does not leave the old
    // state in place.
    manager.sessionState = SessionStateMap();
    try {
        const auto content = Platform::ReadWholeFile(SessionStatePath());
        if (!content) {
            throw std::runtime_error("there is no session state file");
        }
        manager.sessionState = DeserializeSessionState(*content);
        for (auto& record : manager.frames) {
            const auto frame = record.frame.lock();
            // Both sides must agree: after registration with base key "A", RestoreAsync("A")
            // restores the frame and RestoreAsync() passes it over.
            if (!record.registered || !frame || record.sessionBaseKey != sessionBaseKey) {
                continue;
            }
            // Without this the cached dictionary from before the restore would be returned, and
            // the values just read would not reach the frame.
            record.state.reset();
            RestoreFrameNavigationStateLocked(manager, frame);
        }
    } catch (...) {
        return Platform::Task<void>::FromException(
            std::make_exception_ptr(SuspensionManagerException(std::current_exception())));
    }
    return Platform::Task<void>::FromResult();
}

void SuspensionManager::RegisterFrame(const std::shared_ptr<SuspensionFrame>& frame, std::string sessionStateKey,
                                      std::optional<std::string> sessionBaseKey)
{
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    FrameRecord* record = RecordOf(manager, frame, true);
    if (record->sessionStateKey) {
        throw std::logic_error("Frames can only be registered to one session state key");
    }
    if (record->state) {
        throw std::logic_error(
            "Frames must be either be registered before accessing frame session state, or not registered at all");
    }
    // An empty base key counts as none and is not recorded. Base "A" with key "Main" gives
    // "A_Main".
    if (sessionBaseKey && !sessionBaseKey->empty()) {
        record->sessionBaseKey = sessionBaseKey;
        sessionStateKey = *sessionBaseKey + "_" + sessionStateKey;
    }
    record->sessionStateKey = std::move(sessionStateKey);
    record->registered = true;
    RestoreFrameNavigationStateLocked(manager, frame);
}

void SuspensionManager::UnregisterFrame(const std::shared_ptr<SuspensionFrame>& frame)
{
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    // Looks up without making a record, so unregistering an unknown frame erases no state.
    if (FrameRecord* record = RecordOf(manager, frame, false); record && record->sessionStateKey) {
        manager.sessionState.erase(*record->sessionStateKey);
    }
    std::erase_if(manager.frames, [&frame](const FrameRecord& record) {
        const auto held = record.frame.lock();
        return !held || held == frame;
    });
}

std::shared_ptr<SessionStateMap> SuspensionManager::SessionStateForFrame(const std::shared_ptr<SuspensionFrame>& frame)
{
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    return StateForFrameLocked(manager, frame);
}

void SuspensionManager::ResetForTest()
{
    (void)g_suspensionReset;
    auto& manager = TheManager();
    std::lock_guard lock(manager.mutex);
    manager.sessionState.clear();
    manager.frames.clear();
}

} // namespace Norvik::AmporaClient
