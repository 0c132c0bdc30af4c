// File operations on host paths (map Windows texts with MapWindowsPath first),
// and the attribute query on Windows paths.
#pragma once

#include "Platform/core/WinTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001u;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002u;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004u;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020u;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;

namespace Platform {

// The whole content, or nullopt (last error ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED) when it cannot be read. A
// temporary that a writer killed mid-write left beside it goes first (see
// RemoveStaleTemporary), so a store read after a crash leaves no litter.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces `path` with `content` so that a reader sees the old file or the new
// one, never a part: the target's one temporary file beside it
// (".<name>.tmp"), flushed to disk, renamed over the target, and the folder
// flushed, so a write that answered true survives a power cut. Writers of one
// target take turns on its temporary; a writer killed mid-write leaves only
// that temporary, which the next write of the target takes over. A failure
// leaves the old file and no temporary file. The folder must exist. An
// existing file keeps its permission bits.
[[nodiscard]] bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content);

// Removes the temporary a writer killed mid-write left beside `path`, unless a
// writer holds it now: what a crash left does not wait for the next write of
// that file (a store may read for a long time before it writes, or skip a
// write that changes nothing). Keeps the last error.
void RemoveStaleTemporary(const std::filesystem::path& path);

// While set, WriteFileAtomic fails just before its rename (as a crash there would).
void SetAtomicWriteFaultForTest(bool fail);

// While off, WriteFileAtomic skips its flushes to disk: for a throwaway root
// (a fuzzer's) that no power cut can cost anything. On until set; reset by the fixture.
void SetDurableWritesForTest(bool durable);

// Appends `content` to `path` in one write, creating the file when it is
// missing (the folder must exist). False, with the last error set, when the
// file cannot be opened or written.
[[nodiscard]] bool AppendToFile(const std::filesystem::path& path, std::string_view content);

// Creates the folder and every missing parent; true when it is a folder afterwards.
[[nodiscard]] bool CreateDirectoryChain(const std::filesystem::path& path);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE (plus
// FILE_ATTRIBUTE_READONLY when not writable) for anything else;
// INVALID_FILE_ATTRIBUTES with the last error set when it is missing or the
// path is refused.
DWORD GetFileAttributes(std::string_view windowsPath);

} // namespace Platform
