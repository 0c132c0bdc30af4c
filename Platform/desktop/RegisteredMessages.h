// Registered window messages: one table per session (state root), shared by
// every process of it, so the same name gives the same number everywhere.
#pragma once

#include "Platform/core/WinTypes.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

inline constexpr UINT FirstRegisteredMessage = 0xC000;
inline constexpr UINT LastRegisteredMessage = 0xFFFF;

// One name per line in `file`; the n-th line (from 0) is message 0xC000 + n.
// Every miss re-reads the file under an exclusive flock, so tables of several
// processes on one file agree; a torn last line (no newline) is cut off.
class RegisteredMessageTable {
public:
    explicit RegisteredMessageTable(std::filesystem::path file);

    // The number of `name` (compared ignoring case), registering it when new.
    // 0 with ERROR_INVALID_PARAMETER for an empty name, one over 255 bytes or one
    // holding a line break or NUL; ERROR_NOT_ENOUGH_MEMORY when all 0x4000
    // numbers are taken; ERROR_ACCESS_DENIED when the file cannot be used.
    [[nodiscard]] UINT Register(std::string_view name);
    // The name as first registered.
    std::optional<std::string> NameOf(UINT message);
    bool IsRegistered(UINT message) { return NameOf(message).has_value(); }

    const std::filesystem::path& File() const { return file_; }

private:
    bool LoadLocked(int fd, bool repair);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::vector<std::string> names_;
};

// <state root>/desktop/registered-messages.txt
std::filesystem::path RegisteredMessageFile();
// The session's table (that of the current state root).
RegisteredMessageTable& SessionMessageTable();

[[nodiscard]] UINT RegisterWindowMessage(std::string_view name);

} // namespace Platform
