#include "Vistrel/core/system/RegisteredWindowMessages.h"

#include "Vistrel/core/system/GlobalNames.h"

#include "Platform/desktop/MessageFilter.h"
#include "Platform/desktop/RegisteredMessages.h"

namespace Lumira {

const RegisteredWindowMessages& RegisteredWindowMessages::Get()
{
    static const RegisteredWindowMessages messages{
        Platform::RegisterWindowMessage(GlobalNames::HotkeyMessage),
        Platform::RegisterWindowMessage(GlobalNames::ColorSpaceMessage),
        Platform::RegisterWindowMessage(GlobalNames::SetColorSpaceMessage),
    };
    return messages;
}

bool RegisteredWindowMessages::AllowThroughFilter(HWND window)
{
    const RegisteredWindowMessages& messages = Get();
    bool allowed = true;
    for (UINT message : {messages.colorSpace, messages.setColorSpace, messages.hotkey}) {
        allowed = Platform::ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr) != FALSE && allowed;
    }
    return allowed;
}

} // namespace Lumira
