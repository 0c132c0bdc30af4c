/*
 * Hands out tokens for start-ups and for notification hooks, and keeps the live ones in two sets
 * that can be counted. Both kinds come from one counter, so a start-up token and a hook token do
 * not share a number. Each access goes through State and then locks its mutex.
 */
#include "Platform/gdiplus/GdiplusStartup.h"

#include "Platform/core/ProcessReset.h"
#include <mutex>
#include <set>

namespace Platform::Gdiplus {

namespace {

struct StartupState {
    std::mutex mutex;
    std::set<ULONG_PTR> tokens;
    std::set<ULONG_PTR> hooks;
    // Not set back by ResetGdiplusForTest, so tokens from before a reset are not handed out again.
    ULONG_PTR next = 0x6D1000;
};

StartupState& State()
{
    static StartupState state;
    // A static initialiser runs once, so the reset is registered on first use only; the comma
    // expression supplies the value.
    static const bool registered = (RegisterProcessReset([] { ResetGdiplusForTest(); }), true);
    (void)registered;
    return state;
}

Status Hook(ULONG_PTR* token)
{
    if (token == nullptr) {
        return InvalidParameter;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    *token = state.next++;
    state.hooks.insert(*token);
    return Ok;
}

void Unhook(ULONG_PTR token)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.hooks.erase(token);
}

} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (token == nullptr || input == nullptr || input->GdiplusVersion != 1 ||
        (input->SuppressBackgroundThread && output == nullptr)) {
        return InvalidParameter;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    *token = state.next++;
    state.tokens.insert(*token);
    if (output != nullptr) {
        // Filled in whenever an output is given, even if the background thread is not suppressed.
        output->NotificationHook = &Hook;
        output->NotificationUnhook = &Unhook;
    }
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // An unknown or already removed token changes nothing. Hook tokens stay until Unhook.
    state.tokens.erase(token);
}

std::size_t LiveStartupTokens()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.tokens.size();
}

std::size_t LiveHookTokens()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.hooks.size();
}

void ResetGdiplusForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.tokens.clear();
    state.hooks.clear();
}

} // namespace Platform::Gdiplus
