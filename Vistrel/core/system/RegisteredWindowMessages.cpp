/*
 * Registers three window messages by name at first use and opens a window's message filter for
 * them. Get fills one shared record under its mutex; a process reset only marks it unknown, so the
 * next Get writes new numbers into the same place. AllowThroughFilter fetches the numbers through
 * Get and needs no earlier call.
 */
#include "Vistrel/core/system/RegisteredWindowMessages.h"

#include "Vistrel/core/system/GlobalNames.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/MessageFilter.h"
#include "Platform/desktop/RegisteredMessages.h"

#include <mutex>

namespace Lumira {

namespace {

struct KnownMessages {
    std::mutex mutex;
    RegisteredWindowMessages messages; // filled in place: callers keep the reference
    bool known = false;
};

} // namespace

const RegisteredWindowMessages& RegisteredWindowMessages::Get()
{
    // Never deleted, so the returned reference and the pointer held by the reset handler stay
    // valid until the process ends.
    static KnownMessages* const known = [] {
        auto* made = new KnownMessages;
        // A reset session table gives the names new numbers.
        Platform::RegisterProcessReset([made] {
            std::lock_guard lock(made->mutex);
            made->known = false;
        });
        return made;
    }();
    std::lock_guard lock(known->mutex);
    if (!known->known) {
        known->messages = {
            Platform::RegisterWindowMessage(GlobalNames::HotkeyMessage),
            Platform::RegisterWindowMessage(GlobalNames::ColorSpaceMessage),
            Platform::RegisterWindowMessage(GlobalNames::SetColorSpaceMessage),
        };
        known->known = true;
    }
    return known->messages;
}

bool RegisteredWindowMessages::AllowThroughFilter(HWND window)
{
    const RegisteredWindowMessages& messages = Get();
    bool allowed = true;
    for (UINT message : {messages.colorSpace, messages.setColorSpace, messages.hotkey}) {
        // The call stands before "&& allowed" so that one failure does not keep the remaining
        // messages from being tried.
        allowed = Platform::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr) != FALSE && allowed;
    }
    return allowed;
}

} // namespace Lumira
