/*
 * Answers message boxes without showing them: the type bits give a button list and a default
 * button, a scripted answer replaces the default if the box has that button, and the box is then
 * stored and logged. Scripted answers and past boxes sit in one process-wide state behind one
 * mutex, so boxes from several threads draw on a single answer list. A process reset empties the
 * record and reads the answers from the environment again.
 */
#include "Platform/desktop/MessageBoxes.h"

#include "Platform/core/Environment.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Window.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace Platform {

namespace {

// Boxes kept for tests; the oldest go first.
constexpr std::size_t MaxShownBoxes = 1000;
// A text or caption longer than this is cut; no box shows more.
constexpr std::size_t MaxBoxTextUnits = 4096;

// At most this many answers are taken from the environment.
constexpr std::size_t MaxEnvironmentAnswers = 64;

// NORVIK_MESSAGE_BOX_ANSWERS: button ids (1 to 7) separated by commas; the
// list stops at the first word that is none.
std::deque<int> EnvironmentAnswers()
{
    std::deque<int> answers;
    const auto text = GetEnvironmentVariable(MessageBoxAnswersVariable);
    if (!text) {
        return answers;
    }
    std::size_t start = 0;
    // With "2,1" the passes take 2 and 1 and leave `start` at 4, past the size of 3, which ends
    // the loop. An empty text or a trailing comma gives an empty word, which ends the list too.
    while (start <= text->size() && answers.size() < MaxEnvironmentAnswers) {
        const std::size_t end = std::min(text->find(',', start), text->size());
        const std::string word = text->substr(start, end - start);
        if (word.size() != 1 || word[0] < '1' || word[0] > '7') {
            break;
        }
        answers.push_back(word[0] - '0');
        start = end + 1;
    }
    return answers;
}

struct MessageBoxState {
    std::mutex mutex;
    std::deque<int> scripted = EnvironmentAnswers();
    std::deque<ShownMessageBox> shown;
};

MessageBoxState& State()
{
    static MessageBoxState state;
    // A static is initialised once, so the reset is registered a single time however many threads
    // call this.
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.scripted = EnvironmentAnswers();
        state.shown.clear();
    }), true);
    (void)registered;
    return state;
}

// In the order the default-button bits count them; empty when the low four bits name no button
// set.
std::vector<int> Buttons(UINT type)
{
    switch (type & 0x0F) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {};
    }
}

// Null gives the fallback; a text of no characters stays empty.
std::string Text(const char16_t* text, std::u16string_view fallback)
{
    if (!text) {
        return Utf16ToUtf8(fallback);
    }
    std::u16string units;
    for (const char16_t* unit = text; *unit && units.size() < MaxBoxTextUnits; ++unit) {
        units.push_back(*unit);
    }
    return Utf16ToUtf8(units);
}

} // namespace

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    const std::vector<int> buttons = Buttons(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // MB_YESNO | MB_DEFBUTTON2 (0x104) gives index 1, so IDNO. MB_DEFBUTTON3 on a two-button box
    // is held to the last button. The list must not be empty here, or `size() - 1` would wrap.
    const std::size_t defaultIndex = std::min<std::size_t>((type >> 8) & 0x0F, buttons.size() - 1);
    ShownMessageBox box{owner, Text(text, u""), Text(caption, u"Error"), type, buttons[defaultIndex]};
    MessageBoxState& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (!state.scripted.empty()) {
            const int scripted = state.scripted.front();
            // Taken off even when this box lacks the button, so it is not kept for a later box.
            state.scripted.pop_front();
            if (std::find(buttons.begin(), buttons.end(), scripted) != buttons.end()) {
                box.answer = scripted;
            }
        }
        state.shown.push_back(box);
        if (state.shown.size() > MaxShownBoxes) {
            state.shown.pop_front();
        }
    }
    RecordDesktopOperation({.operation = "MessageBoxW", .hwnd = owner, .message = type,
                            .wParam = static_cast<WPARAM>(box.answer), .text = box.text});
    return box.answer;
}

void ScriptMessageBoxAnswers(std::vector<int> answers)
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.scripted.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> ShownMessageBoxes()
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    return {state.shown.begin(), state.shown.end()};
}

} // namespace Platform
