#include "Vistrel/core/shell/PageHostStop.h"

#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/WindowMessages.h"

#include <thread>

namespace Lumira {

namespace {

constexpr UINT HostStoppedMessage = WM_APP + 0x1A1;
const HWND ThreadMessages = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

} // namespace

void StopPageHostWhilePumping(Platform::HtmlHost& host)
{
    const DWORD self = Platform::GetCurrentThreadId();
    // A thread gets its queue on first use; the stopper's post to a thread
    // without one would be lost and this wait would never end.
    MSG peeked;
    // Only makes this thread's queue; nothing is there yet.
    static_cast<void>(Platform::PeekMessage(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    std::thread stopper([&host, self] {
        host.Stop();
        // The queue was made above, so the post is taken.
        static_cast<void>(Platform::PostThreadMessage(self, HostStoppedMessage, 0, 0));
    });
    bool quit = false;
    int quitCode = 0;
    MSG message;
    for (;;) {
        const BOOL got = Platform::GetMessage(&message, ThreadMessages, HostStoppedMessage, HostStoppedMessage);
        if (got == 0) {
            // A quit meant for the loop outside: kept for it.
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            continue;
        }
        if (got < 0 || message.message == HostStoppedMessage) {
            break;
        }
    }
    stopper.join();
    if (quit) {
        Platform::PostQuitMessage(quitCode);
    }
}

} // namespace Lumira
