/*
 * Keeps for a window the set of messages let through to it, and for a thread the integrity its
 * posts and sends claim. A filter change checks its arguments, edits the window's set under the
 * desktop mutex and is logged whether or not it succeeded. The thread's level changes only through
 * the scoped object, which puts the former one back when it ends.
 */
#include "Platform/desktop/MessageFilter.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/RegisteredMessages.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/detail/DesktopState.h"

namespace Platform {

using namespace DesktopDetail;

namespace {

thread_local IntegrityLevel t_senderIntegrity = IntegrityLevel::Medium;

} // namespace

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, CHANGEFILTERSTRUCT* info)
{
    DWORD error = ERROR_SUCCESS;
    std::string reason;
    if ((info && info->cbSize != sizeof(CHANGEFILTERSTRUCT)) ||
        (action != MSGFLT_RESET && action != MSGFLT_ALLOW && action != MSGFLT_DISALLOW)) {
        error = ERROR_INVALID_PARAMETER;
    } else if (!IsWindow(hwnd)) {
        error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (action == MSGFLT_ALLOW && !SessionMessageTable().IsRegistered(message)) {
        error = ERROR_ACCESS_DENIED;
        reason = "only registered messages can be let through";
    } else {
        DesktopState& state = State();
        std::lock_guard lock(state.mutex);
        // Looked up again under the lock, since the window may be destroyed after the IsWindow
        // check.
        WindowRecord* window = state.Find(hwnd);
        if (!window) {
            error = ERROR_INVALID_WINDOW_HANDLE;
        } else {
            DWORD status = MSGFLTINFO_NONE;
            if (action == MSGFLT_RESET) {
                window->allowedMessages.clear();
            } else if (action == MSGFLT_ALLOW) {
                // A repeated allow changes nothing and still succeeds; only ExtStatus tells the
                // caller, and the same goes for a disallow below.
                if (!window->allowedMessages.insert(message).second) {
                    status = MSGFLTINFO_ALREADYALLOWED_FORWND;
                }
            } else if (window->allowedMessages.erase(message) == 0) {
                status = MSGFLTINFO_ALREADYDISALLOWED_FORWND;
            }
            if (info) {
                info->ExtStatus = status;
            }
        }
    }
    RecordDesktopOperation({.operation = "ChangeWindowMessageFilterEx", .hwnd = hwnd, .message = message,
                            .wParam = action, .text = reason, .succeeded = error == ERROR_SUCCESS});
    return Outcome(error);
}

// Scopes nest: Low inside High goes back to High, then to the thread's own level. Create and
// destroy one on the same thread, as both ends touch that thread's variable.
ScopedSenderIntegrity::ScopedSenderIntegrity(IntegrityLevel level) : previous_(t_senderIntegrity)
{
    t_senderIntegrity = level;
}

ScopedSenderIntegrity::~ScopedSenderIntegrity() { t_senderIntegrity = previous_; }

IntegrityLevel CurrentSenderIntegrity() { return t_senderIntegrity; }

} // namespace Platform
