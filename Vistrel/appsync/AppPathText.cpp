/*
 * Folds, cuts and compares the path text that identities are made of. One folding rule, applied
 * unit by unit, sits under the lower-casing, the path comparison and the Windows folder test, so
 * the three agree on which paths are equal. Cutting a path likewise shares one idea of a
 * separator.
 */
#include "Vistrel/appsync/AppPathText.h"

#include "Platform/core/Text.h"
#include "Platform/files/KnownFolders.h"

#include <algorithm>

namespace Lumira {

namespace {

char16_t LowerUnit(char16_t unit)
{
    // 0xD7 is the multiplication sign, which has no lower case. Folding keeps the length, so
    // EqualsIgnoreCasePath may reject different sizes first.
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)) {
        return static_cast<char16_t>(unit + 0x20);
    }
    return unit;
}

std::size_t LastSeparator(std::u16string_view path)
{
    // The colon counts too, so "c:app.exe" gives the file name "app.exe".
    return path.find_last_of(u"\\:");
}

// The shell's answer does not change while the process runs; asked once.
const std::u16string& LowerWindowsFolder()
{
    static const std::u16string folder =
        ToLowerPath(Platform::Utf8ToUtf16(Platform::KnownFolderPath(Platform::KnownFolder::Windows)));
    return folder;
}

} // namespace

std::u16string ToLowerPath(std::u16string_view text)
{
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerUnit);
    return lower;
}

bool EqualsIgnoreCasePath(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return LowerUnit(x) == LowerUnit(y); });
}

int CompareOrdinal(std::u16string_view a, std::u16string_view b)
{
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool ContainsText(std::u16string_view text, std::u16string_view part)
{
    return text.find(part) != std::u16string_view::npos;
}

bool GetFileNamePart(std::u16string_view path, std::u16string& out)
{
    const std::size_t separator = LastSeparator(path);
    // A path that ends in a separator gives an empty name and still returns true.
    out = ToLowerPath(separator == std::u16string_view::npos ? path : path.substr(separator + 1));
    return separator != std::u16string_view::npos;
}

bool GetFolderPart(std::u16string_view path, std::u16string& out)
{
    // The path must not be a view of the output, which is emptied first.
    out.clear();
    const std::size_t separator = LastSeparator(path);
    if (separator == std::u16string_view::npos) {
        return false;
    }
    out = path.substr(0, separator);
    return true;
}

bool AreComparable(std::u16string_view a, std::u16string_view b)
{
    return !a.empty() && !b.empty() && !ContainsText(a, WildcardMarker) && !ContainsText(b, WildcardMarker);
}

bool IsUnderWindowsFolder(std::u16string_view path)
{
    const std::u16string lower = ToLowerPath(path);
    // The marker is folded as well, since the text it is compared with already is.
    if (lower.starts_with(ToLowerPath(WindowsFolderMarker))) {
        return true;
    }
    // "c:\windowsapps" is no folder under "c:\windows".
    const std::u16string& folder = LowerWindowsFolder();
    // An empty folder is a prefix of every text; without the first test "\\server\app.exe" would
    // pass, as its first unit is a backslash.
    return !folder.empty() && lower.starts_with(folder) &&
           (lower.size() == folder.size() || lower[folder.size()] == u'\\');
}

} // namespace Lumira
