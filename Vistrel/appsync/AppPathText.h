// The text rules for application paths: file name and folder parts, the
// Windows folder, the wildcard "($*)" and the comparisons the identities use.
// Paths and file names compare ignoring case (ASCII and Latin-1 letters, as
// the rest of the system folds them); display names compare exactly.
#pragma once

#include <string>
#include <string_view>

namespace Lumira {

// Takes a text out of every comparison, wherever it stands.
inline constexpr std::u16string_view WildcardMarker = u"($*)";
// At the start of a stored path: the Windows folder.
inline constexpr std::u16string_view WindowsFolderMarker = u"($WinDir)";

std::u16string ToLowerPath(std::u16string_view text);
bool EqualsIgnoreCasePath(std::u16string_view a, std::u16string_view b);
// Negative, 0 or positive: code units as unsigned numbers, a prefix first.
int CompareOrdinal(std::u16string_view a, std::u16string_view b);
bool ContainsText(std::u16string_view text, std::u16string_view part);

// `out` = the lower-cased text after the last "\" or ":" (the whole text when
// there is none); true when there was one.
bool GetFileNamePart(std::u16string_view path, std::u16string& out);
// `out` = the text before the last "\" or ":"; false and empty when there is none.
bool GetFolderPart(std::u16string_view path, std::u16string& out);
// Both non-empty and neither holds the wildcard.
bool AreComparable(std::u16string_view a, std::u16string_view b);
// Starts with "($WinDir)" or with the Windows folder, ignoring case.
bool IsUnderWindowsFolder(std::u16string_view path);

} // namespace Lumira
