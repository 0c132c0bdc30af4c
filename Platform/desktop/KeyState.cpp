/*
 * Holds a map from virtual key to state under one mutex; the setters write it, GetAsyncKeyState
 * reads it, and the process reset clears it.
 */
#include "Platform/desktop/KeyState.h"

#include "Platform/core/ProcessReset.h"

#include <map>
#include <mutex>

namespace Platform {

namespace {

struct KeyStates {
    std::mutex mutex;
    std::map<int, SHORT> keys;
};

KeyStates& State()
{
    static KeyStates state;
    static const bool registered = (RegisterProcessReset([] { ResetKeyStateForTest(); }), true);
    (void)registered;
    return state;
}

} // namespace

SHORT GetAsyncKeyState(int virtualKey)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.keys.find(virtualKey);
    // A key that was never set reads 0, and asking does not add it to the map.
    return found == state.keys.end() ? SHORT{0} : found->second;
}

void SetAsyncKeyStateForTest(int virtualKey, SHORT keyState)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.keys[virtualKey] = keyState;
}

void SetAsyncKeyDown(int virtualKey, bool down)
{
    // 0x8001 sets the top and the low bit together; releasing stores 0, which clears both.
    SetAsyncKeyStateForTest(virtualKey, down ? static_cast<SHORT>(0x8001) : SHORT{0});
}

void ResetKeyStateForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.keys.clear();
}

} // namespace Platform
