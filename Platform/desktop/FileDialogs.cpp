/*
 * Answers file dialogs from a queue of scripted answers and keeps a log of what was asked. DoModal
 * takes one answer, checks it, raises OnFileNameChange for an accepted path, then logs the
 * operation and appends the dialog to the shown list. ScriptFileDialogAnswer fills the queue and
 * ShownFileDialogs copies the list out. Both sit behind one mutex in State() and are emptied by
 * the process reset.
 */
#include "Platform/desktop/FileDialogs.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/desktop/MessageBoxes.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/files/FileSystem.h"

#include <deque>
#include <mutex>

namespace Platform {

namespace {

// Dialogs kept for tests; the oldest go first.
constexpr std::size_t MaxShownDialogs = 1000;
// Scripted answers kept; a script that runs ahead of its dialogs loses the newest.
constexpr std::size_t MaxScriptedAnswers = 1000;

struct FileDialogState {
    std::mutex mutex;
    std::deque<std::optional<std::string>> scripted;
    std::deque<ShownFileDialog> shown;
};

FileDialogState& State()
{
    static FileDialogState state;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.scripted.clear();
        state.shown.clear();
    }), true);
    (void)registered;
    return state;
}

// A scripted Cancel and an empty queue both come back as no value, so DoModal treats them alike.
std::optional<std::string> NextAnswer()
{
    FileDialogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.scripted.empty()) {
        return std::nullopt;
    }
    auto answer = std::move(state.scripted.front());
    state.scripted.pop_front();
    return answer;
}

bool IsExistingFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// After the last separator of either kind.
std::string_view NamePart(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileDialog::CFileDialog(bool openFileDialog, std::string_view defaultExtension, std::string_view fileName,
                         DWORD flags, std::string_view filter, HWND parent, DWORD, bool vistaStyle)
    : open_(openFileDialog), defaultExtension_(defaultExtension), fileName_(fileName), flags_(flags),
      filter_(filter), parent_(parent), vistaStyle_(vistaStyle)
{
}

int CFileDialog::DoModal()
{
    // Starts as IDCANCEL with an empty path; only an accepted choice overwrites the two.
    ShownFileDialog shown{parent_, open_, defaultExtension_, fileName_, flags_, filter_, vistaStyle_, IDCANCEL, {}};
    std::optional<std::string> chosen = NextAnswer();
    // An empty path is a Cancel whatever the flags; existence is checked only under
    // OFN_FILEMUSTEXIST. A cancelled dialog leaves path_ from an earlier DoModal in place.
    if (chosen && (chosen->empty() || ((flags_ & OFN_FILEMUSTEXIST) != 0 && !IsExistingFile(*chosen)))) {
        chosen.reset();
    }
    if (chosen) {
        // Set before the notification because the getters an override calls read path_. State's
        // mutex is not held here, so an override can script answers or run another dialog, which
        // then enters the shown list before this one.
        path_ = *chosen;
        OnFileNameChange();
        shown.answer = IDOK;
        shown.path = *chosen;
    }
    RecordDesktopOperation({.operation = open_ ? "GetOpenFileNameW" : "GetSaveFileNameW", .hwnd = parent_,
                            .message = flags_, .wParam = static_cast<WPARAM>(shown.answer), .text = shown.path});
    const int answer = shown.answer;
    FileDialogState& state = State();
    std::lock_guard lock(state.mutex);
    state.shown.push_back(std::move(shown));
    if (state.shown.size() > MaxShownDialogs) {
        state.shown.pop_front();
    }
    return answer;
}

std::string CFileDialog::GetFileName() const { return std::string(NamePart(path_)); }

std::string CFileDialog::GetFileTitle() const
{
    const std::string_view name = NamePart(path_);
    // Without a dot, rfind gives npos and the whole name is kept. "a.tar.gz" gives "a.tar", and
    // ".txt" gives an empty title.
    return std::string(name.substr(0, name.rfind('.')));
}

std::string CFileDialog::GetFileExt() const
{
    const std::string_view name = NamePart(path_);
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives "gz", and "name." gives an empty text like a name
    // with no dot.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

void ScriptFileDialogAnswer(std::optional<std::string> path)
{
    FileDialogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.scripted.size() < MaxScriptedAnswers) {
        state.scripted.push_back(std::move(path));
    }
}

std::vector<ShownFileDialog> ShownFileDialogs()
{
    FileDialogState& state = State();
    std::lock_guard lock(state.mutex);
    return {state.shown.begin(), state.shown.end()};
}

} // namespace Platform
