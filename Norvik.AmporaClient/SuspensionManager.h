// The process-wide session state, saved to and restored from
// "_sessionState.xml" in the local folder (SessionStateXml.h), and the
// navigation state of registered frames kept in it, so that an application
// terminated while suspended can come back where it was. This application
// only restores, from its splash page, after a termination.
//
// A frame is anything with a navigation state (SuspensionFrame); the manager
// keeps what it would attach to a frame (its key, its base key, its state
// dictionary) in its own table, holding each frame weakly.
//
// SaveAsync and RestoreAsync fail their task with SuspensionManagerException
// ("SuspensionManager failed") for any error, the inner error kept: a missing
// or damaged file, a failed write. After a failed restore the session state is
// empty. RegisterFrame throws std::logic_error for a frame registered already
// or whose state was read first. Meant for the UI thread; guarded all the same.
#pragma once

#include "Norvik.AmporaClient/SessionState.h"
#include "Platform/async/Task.h"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Norvik::AmporaClient {

class SuspensionManagerException : public std::runtime_error {
public:
    SuspensionManagerException() : std::runtime_error("SuspensionManager failed") {}
    explicit SuspensionManagerException(std::exception_ptr inner)
        : std::runtime_error("SuspensionManager failed"), inner_(std::move(inner))
    {
    }
    const std::exception_ptr& InnerException() const { return inner_; }

private:
    std::exception_ptr inner_;
};

// What the manager needs of a frame.
class SuspensionFrame {
public:
    virtual ~SuspensionFrame() = default;
    virtual std::string GetNavigationState() const = 0;
    virtual void SetNavigationState(const std::string& state) = 0;
};

class SuspensionManager {
public:
    static constexpr std::string_view SessionStateFilename = "_sessionState.xml";
    // The entry of a frame's state that holds its navigation.
    static constexpr std::string_view NavigationKey = "Navigation";

    // The session state now (the dictionaries in it are shared, not copied).
    static SessionStateMap SessionState();
    static void SessionState(SessionStateMap state);

    static Platform::Task<void> SaveAsync();
    // Replaces the session state by the file's and restores the frames
    // registered with this base key (none matches none).
    static Platform::Task<void> RestoreAsync(std::optional<std::string> sessionBaseKey = std::nullopt);

    // The frame's key in the session state is the base key, "_" and the key
    // when a base key is given and not empty; its navigation is restored at once.
    static void RegisterFrame(const std::shared_ptr<SuspensionFrame>& frame, std::string sessionStateKey,
                              std::optional<std::string> sessionBaseKey = std::nullopt);
    // Drops the frame's state from the session state, and every frame gone.
    static void UnregisterFrame(const std::shared_ptr<SuspensionFrame>& frame);
    // The frame's state dictionary: for a registered frame the one under its
    // key (made when missing), else a new one kept for the frame.
    static std::shared_ptr<SessionStateMap> SessionStateForFrame(const std::shared_ptr<SuspensionFrame>& frame);

    // Back to the start: an empty state and no frames (test fixtures; also a process reset).
    static void ResetForTest();
};

} // namespace Norvik::AmporaClient
