/*
 * Reads and edits ini files as lists of lines. A read maps the path, splits the content with Parse
 * and indexes it in IniDocument::Parsed, and the lookups then answer from that index and cut their
 * results to the caller's buffer size. A write checks its arguments, then goes through ChangeFile,
 * which loads the file afresh under g_writeMutex, lets a callback edit the lines and replaces the
 * file whole. The GetPrivateProfile functions build a new document on each call, so they see the
 * file as it is then, while a kept IniDocument goes on answering from the content it read.
 */
#include "Platform/files/IniFile.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace Platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One ini file as its lines, kept as they are so a write changes only its own line.
struct IniText {
    std::vector<std::string> lines;
    // True by default, so a file that a write creates gets CRLF line ends.
    bool crlf = true;
    bool bom = false;
};

std::string_view TrimTrailingBlanks(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    return TrimTrailingBlanks(s);
}

IniText Parse(std::string_view content)
{
    IniText text;
    if (content.starts_with(kUtf8Bom)) {
        text.bom = true;
        content.remove_prefix(kUtf8Bom.size());
    }
    // One "\r\n" anywhere selects CRLF for the whole file when Serialize writes it back; a file
    // with only "\n" keeps that.
    text.crlf = content.empty() || content.find("\r\n") != std::string_view::npos;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        text.lines.emplace_back(line);
        // The last line may lack its line end. When it has one, content is empty by now and no
        // extra blank line arises: "a=1\n" gives one line.
        if (end == std::string_view::npos) {
            break;
        }
        content.remove_prefix(end + 1);
    }
    return text;
}

// Each line gets a line end, the last one too, even if the file read had none there.
std::string Serialize(const IniText& text)
{
    std::string out;
    if (text.bom) {
        out.append(kUtf8Bom);
    }
    const std::string_view eol = text.crlf ? "\r\n" : "\n";
    for (const auto& line : text.lines) {
        out.append(line);
        out.append(eol);
    }
    return out;
}

// The section named by a header line, or nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (!line.starts_with('[')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    // Text after the bracket is ignored and a missing bracket is accepted: "[ Main ] x" and
    // "[Main" both name "Main".
    return Trim(line.substr(0, line.find(']')));
}

bool IsComment(std::string_view line) { return Trim(line).starts_with(';'); }

// A bare line without '=' is its own key, as find then gives npos and substr takes the whole line.
std::string_view KeyOf(std::string_view line) { return Trim(line.substr(0, line.find('='))); }

// Splits at the first '=', so "a=b=c" has the value "b=c". A bare line has an empty value.
std::string_view ValueOf(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(eq + 1));
}

// Takes off one pair of matching quotes. The size check keeps a value that is a single quote mark
// from counting as both ends of a pair.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Calls `visit(index)` for each key or bare line inside every section named `section`.
template <class Visit>
void ForEachLineOfSection(const IniText& text, std::string_view section, Visit&& visit)
{
    bool inside = false;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const std::string& line = text.lines[i];
        if (auto name = SectionOf(line)) {
            // Set anew at each header, so a section that appears twice is visited in both places.
            inside = EqualsIgnoreCase(*name, section);
            continue;
        }
        if (inside && !Trim(line).empty() && !IsComment(line)) {
            // A visitor that returns false ends the walk.
            if (!visit(i)) {
                return;
            }
        }
    }
}

// A name's lower-cased ASCII characters, the rest left out: names that compare
// equal ignoring case always share it, as case folding never maps between
// ASCII and other characters. An index key only; matches are still compared.
std::string IndexKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
        }
    }
    return key;
}

std::mutex g_readCountMutex;
std::map<std::string, std::uint32_t> g_readCounts;
// Registered once, during static initialization, so that a process reset starts the counts from
// zero.
const bool g_readCountReset = (RegisterProcessReset([] {
                                   std::lock_guard lock(g_readCountMutex);
                                   g_readCounts.clear();
                               }),
                               true);

void CountRead(const std::filesystem::path& path)
{
    std::lock_guard lock(g_readCountMutex);
    // Normalized, so that "a/./b.ini" and "a/b.ini" share one count; IniFileReadsForTest looks up
    // the same form.
    ++g_readCounts[path.lexically_normal().string()];
}

} // namespace

// The file's lines with an index of its sections and keys, so one lookup
// costs as much as the few lines that share its index key.
struct IniDocument::Parsed {
    struct Section {
        // A view into a string of `text.lines`, so those lines must not change or move once Index
        // has run.
        std::string_view name;
        std::vector<std::size_t> lines; // its key and bare lines
    };
    struct KeyLine {
        // Position in `sections`, as `line` is the position in `text.lines`.
        std::size_t section;
        std::size_t line;
    };

    IniText text;
    std::vector<Section> sections; // file order
    std::unordered_map<std::string, std::vector<std::size_t>> sectionsByName;
    // By the index keys of section and key; lines in file order.
    std::unordered_map<std::string, std::vector<KeyLine>> keyLines;

    // The '\n' cannot occur within a line of the file, so section "ab" with key "c" and section
    // "a" with key "bc" get different index keys.
    static std::string KeyLineIndex(std::string_view section, std::string_view key)
    {
        return IndexKey(section) + '\n' + IndexKey(key);
    }

    // Fills the three indexes in one pass over the lines. It adds to them without clearing, so it
    // runs once for each Parsed.
    void Index()
    {
        for (std::size_t i = 0; i < text.lines.size(); ++i) {
            const std::string& line = text.lines[i];
            if (auto name = SectionOf(line)) {
                sections.push_back(Section{*name, {}});
                sectionsByName[IndexKey(*name)].push_back(sections.size() - 1);
                continue;
            }
            // Lines before the first section belong to none.
            if (!sections.empty() && !Trim(line).empty() && !IsComment(line)) {
                sections.back().lines.push_back(i);
                keyLines[KeyLineIndex(sections.back().name, KeyOf(line))].push_back({sections.size() - 1, i});
            }
        }
    }

    // Calls `visit(section)` for every section named `name`, in file order.
    template <class Visit>
    void ForEachSection(std::string_view name, Visit&& visit) const
    {
        const auto found = sectionsByName.find(IndexKey(name));
        if (found == sectionsByName.end()) {
            return;
        }
        for (std::size_t index : found->second) {
            // Names that differ only outside ASCII share an index key, so a hit there is not yet a
            // match.
            if (EqualsIgnoreCase(sections[index].name, name)) {
                visit(sections[index]);
            }
        }
    }

    // The first line of the key in any section named `section`.
    const std::string* FindKey(std::string_view section, std::string_view key) const
    {
        const auto found = keyLines.find(KeyLineIndex(section, key));
        if (found == keyLines.end()) {
            return nullptr;
        }
        // Candidates stand in file order, so the first line wins when a key is repeated, whether
        // within one section or across sections of the same name.
        for (const KeyLine& candidate : found->second) {
            const std::string& line = text.lines[candidate.line];
            if (EqualsIgnoreCase(sections[candidate.section].name, section) && EqualsIgnoreCase(KeyOf(line), key)) {
                return &line;
            }
        }
        return nullptr;
    }
};

namespace {

// Moves a cut back until it no longer falls inside a UTF-8 character. For "aé" (bytes 61 C3 A9) a
// cut at 2 lands on the continuation byte A9 and becomes 1. A cut at the end of the text stays.
std::size_t Utf8Boundary(std::string_view s, std::size_t cut)
{
    while (cut > 0 && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

std::string CutToBuffer(std::string_view s, std::size_t bufferSize)
{
    // Without this, bufferSize - 1 would wrap to the largest size and nothing would be cut.
    if (bufferSize == 0) {
        return {};
    }
    if (s.size() <= bufferSize - 1) {
        return std::string(s);
    }
    return std::string(s.substr(0, Utf8Boundary(s, bufferSize - 1)));
}

// Lays `items` out as the NUL-separated block Windows fills, cut to
// `bufferSize - 2`, and splits it again.
std::vector<std::string> CutBlock(const std::vector<std::string>& items, std::size_t bufferSize)
{
    std::vector<std::string> out;
    if (bufferSize < 2) {
        return out;
    }
    // Each item is charged its text and one NUL against this room. Sizes below 2 have returned
    // already, so the subtraction cannot wrap.
    std::size_t room = bufferSize - 2;
    for (const auto& item : items) {
        if (room == 0) {
            break;
        }
        if (item.size() + 1 <= room) {
            out.push_back(item);
            room -= item.size() + 1;
            continue;
        }
        // The item that does not fit is cut to the room left, and nothing follows it. With
        // bufferSize 10 the room is 8: "a=1" takes 4, then "bc=2" needs 5 of the remaining 4, so
        // its four characters just fit and the list ends there.
        const std::size_t cut = Utf8Boundary(item, room);
        // Zero when the item's first character is itself wider than the room; no empty item is
        // added for it.
        if (cut > 0) {
            out.push_back(item.substr(0, cut));
        }
        break;
    }
    return out;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The length is given because a view made from the bare literal would end before its NUL.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Held from loading to replacing the file, so that two threads changing the same file cannot lose
// one another's edit.
std::mutex g_writeMutex;

// Loads the file for a change: a missing file is an empty one.
std::optional<IniText> LoadForWrite(const std::filesystem::path& path)
{
    auto content = ReadWholeFile(path);
    if (!content) {
        // Only a missing file may count as empty. If any other read failure did, the write would
        // replace existing content with just the new lines.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return IniText{};
        }
        return std::nullopt;
    }
    return Parse(*content);
}

// Index of the first header of `section`, and one past the last line of its body.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const IniText& text, std::string_view section)
{
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (auto name = SectionOf(text.lines[i]); name && EqualsIgnoreCase(*name, section)) {
            std::size_t end = i + 1;
            while (end < text.lines.size() && !SectionOf(text.lines[end])) {
                ++end;
            }
            return std::make_pair(i, end);
        }
    }
    return std::nullopt;
}

// One past the last non-blank line of the section's body.
std::size_t EndOfContent(const IniText& text, std::size_t header, std::size_t end)
{
    // Lets a new key go above the blank lines that set off the next section. With the header at 0,
    // "a=1" at 1 and a blank at 2, end goes from 3 to 2; it never passes above the line after the
    // header.
    while (end > header + 1 && Trim(text.lines[end - 1]).empty()) {
        --end;
    }
    return end;
}

bool Refuse(DWORD error)
{
    SetLastError(error);
    return false;
}

// A section name, trimmed, that can stand in a header line.
bool IsWritableSection(std::string_view section)
{
    // SectionOf ends a name at the first ']', so a name holding one would read back shortened.
    return !HasLineBreakOrNul(section) && section.find(']') == std::string_view::npos;
}

// Loads the file under the write lock and lets `change` edit its lines; the
// file is written back only when `change` says it changed something.
template <class Change>
bool ChangeFile(std::string_view windowsPath, Change&& change)
{
    const auto path = MapWindowsPath(windowsPath);
    if (!path) {
        return false;
    }
    std::lock_guard lock(g_writeMutex);
    auto text = LoadForWrite(*path);
    if (!text) {
        return false;
    }
    // Nothing to change counts as success, and the file is neither rewritten nor created.
    if (!change(*text)) {
        return true;
    }
    return WriteFileAtomic(*path, Serialize(*text));
}

} // namespace

// Never fails: a path that cannot be mapped or a file that cannot be read gives an empty document,
// whose lookups then yield the defaults. A mapped path is counted even when the read fails.
IniDocument IniDocument::Read(std::string_view windowsPath)
{
    auto parsed = std::make_shared<Parsed>();
    if (const auto path = MapWindowsPath(windowsPath)) {
        CountRead(*path);
        if (auto content = ReadWholeFile(*path)) {
            parsed->text = Parse(*content);
        }
    }
    // The index points into the lines, so it is built once they are in place.
    parsed->Index();
    return IniDocument(std::move(parsed));
}

// Returns the value uncut, without its outer quotes. A key with nothing after '=' gives an empty
// string, and only an absent key gives nullopt.
std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    if (const std::string* line = parsed_->FindKey(Trim(section), Trim(key))) {
        return std::string(Unquote(ValueOf(*line)));
    }
    return std::nullopt;
}

std::string IniDocument::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                   std::size_t bufferSize) const
{
    if (auto value = Find(section, key)) {
        return CutToBuffer(*value, bufferSize);
    }
    // The default loses its trailing blanks only; leading blanks and quotes stay, unlike in a
    // value from the file.
    return CutToBuffer(TrimTrailingBlanks(defaultValue), bufferSize);
}

// Reads an optional sign and then digits up to the first character that is none: "12abc" gives 12,
// "0x1F" gives 31. A present value without digits gives 0, as the default serves only a missing
// key.
UINT IniDocument::GetInt(std::string_view section, std::string_view key, INT defaultValue) const
{
    const auto value = Find(section, key);
    if (!value) {
        return static_cast<UINT>(defaultValue);
    }
    std::string_view text = *value;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    UINT base = 10;
    // Needs a character after the prefix; a plain "0x" stays decimal and gives 0, stopping at the
    // 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    UINT result = 0;
    for (char c : text) {
        UINT digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<UINT>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<UINT>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<UINT>(c - 'A' + 10);
        } else {
            break;
        }
        result = result * base + digit; // wraps as the 32-bit result does
    }
    // Negated in unsigned arithmetic, so "-5" gives 4294967291, the bits of the 32-bit value -5.
    return negative ? 0u - result : result;
}

// Joins the lines of all sections with this name. They come as whole trimmed lines, quotes
// included, and without comments or blank lines, which Index left out.
std::vector<std::string> IniDocument::GetSection(std::string_view section, std::size_t bufferSize) const
{
    std::vector<std::string> lines;
    parsed_->ForEachSection(Trim(section), [&](const Parsed::Section& s) {
        for (std::size_t i : s.lines) {
            lines.emplace_back(Trim(parsed_->text.lines[i]));
        }
    });
    return CutBlock(lines, bufferSize);
}

std::vector<std::string> IniDocument::GetSectionNames(std::size_t bufferSize) const
{
    std::vector<std::string> names;
    // A section that appears twice in the file is named twice.
    for (const auto& s : parsed_->sections) {
        names.emplace_back(s.name);
    }
    return CutBlock(names, bufferSize);
}

std::uint32_t IniFileReadsForTest(std::string_view windowsPath)
{
    const auto path = MapWindowsPath(windowsPath);
    if (!path) {
        return 0;
    }
    std::lock_guard lock(g_readCountMutex);
    const auto found = g_readCounts.find(path->lexically_normal().string());
    return found == g_readCounts.end() ? 0 : found->second;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::string_view windowsPath, std::size_t bufferSize)
{
    // Reads and parses the file for this one value; several lookups on one IniDocument share a
    // single read.
    return IniDocument::Read(windowsPath).GetString(section, key, defaultValue, bufferSize);
}

std::u16string GetPrivateProfileStringW(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::string_view windowsPath,
                                        std::size_t bufferUnits)
{
    // Uses Find and not GetString, because the limit here counts UTF-16 units, so the cut has to
    // come after the conversion.
    auto value = IniDocument::Read(windowsPath).Find(section, key);
    std::u16string wide = Utf8ToUtf16(value ? std::string_view(*value) : TrimTrailingBlanks(defaultValue));
    if (bufferUnits == 0) {
        return {};
    }
    wide.resize(TruncateUtf16(wide, bufferUnits - 1).size());
    return wide;
}

UINT GetPrivateProfileInt(std::string_view section, std::string_view key, INT defaultValue,
                          std::string_view windowsPath)
{
    return IniDocument::Read(windowsPath).GetInt(section, key, defaultValue);
}

std::vector<std::string> GetPrivateProfileSection(std::string_view section, std::string_view windowsPath,
                                                  std::size_t bufferSize)
{
    return IniDocument::Read(windowsPath).GetSection(section, bufferSize);
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view windowsPath, std::size_t bufferSize)
{
    return IniDocument::Read(windowsPath).GetSectionNames(bufferSize);
}

// Has three modes. Without a key it removes each section of that name, with a key but no value it
// removes the key's lines, and with both it sets the value. Arguments are checked before
// ChangeFile, so a refused call leaves the file untouched.
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view windowsPath)
{
    section = Trim(section);
    if (!IsWritableSection(section)) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }
    if (key) {
        key = Trim(*key);
        // Such a key would not read back as written: '=' would end it early, '[' would make the
        // line a header and ';' a comment.
        if (HasLineBreakOrNul(*key) || key->find('=') != std::string_view::npos || key->starts_with('[') ||
            key->starts_with(';')) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
    }
    if (value && HasLineBreakOrNul(*value)) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }

    return ChangeFile(windowsPath, [&](IniText& text) {
        const auto found = FindSection(text, section);

        if (!key) {
            if (!found) {
                return false;
            }
            // Searches again after each erase, since the line numbers have shifted. Each pass
            // removes a header, so the loop ends.
            for (auto range = found; range; range = FindSection(text, section)) {
                text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                                 text.lines.begin() + static_cast<std::ptrdiff_t>(range->second));
            }
            return true;
        }

        std::vector<std::size_t> matches;
        ForEachLineOfSection(text, section, [&](std::size_t i) {
            if (EqualsIgnoreCase(KeyOf(text.lines[i]), *key)) {
                matches.push_back(i);
            }
            return true;
        });

        if (!value) {
            // Erased from the back, so the positions still to come stay valid: with matches 2 and
            // 5, removing 5 first leaves 2 in place.
            for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
                text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(*it));
            }
            return !matches.empty();
        }

        if (!matches.empty()) {
            // Changes the first match only, which is the one FindKey returns; later duplicates
            // stay as they are.
            std::string& line = text.lines[matches.front()];
            // Keeps the key's spelling from the file but drops blanks around it and '='. The key
            // is copied before the assignment, as KeyOf returns a view into this very line.
            line = std::string(KeyOf(line)) + "=" + std::string(*value);
        } else if (found) {
            const std::size_t at = EndOfContent(text, found->first, found->second);
            text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at),
                              std::string(*key) + "=" + std::string(*value));
        } else {
            // A new section goes at the end of the file, its header directly after the last line.
            text.lines.push_back("[" + std::string(section) + "]");
            text.lines.push_back(std::string(*key) + "=" + std::string(*value));
        }
        return true;
    });
}

// Replaces the body of the first section with this name, or appends the section when there is
// none. Later sections of the same name are left alone.
bool WritePrivateProfileSection(std::string_view section, std::span<const std::string> lines,
                                std::string_view windowsPath)
{
    section = Trim(section);
    if (!IsWritableSection(section)) {
        return Refuse(ERROR_INVALID_PARAMETER);
    }
    for (const auto& line : lines) {
        // A header among the lines would start another section and end this one early.
        if (HasLineBreakOrNul(line) || SectionOf(line)) {
            return Refuse(ERROR_INVALID_PARAMETER);
        }
    }

    return ChangeFile(windowsPath, [&](IniText& text) {
        std::size_t at = text.lines.size();
        if (const auto found = FindSection(text, section)) {
            // Keeps the header line as it is written and removes the rest up to the next header,
            // comments and blank lines included.
            text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(found->first) + 1,
                             text.lines.begin() + static_cast<std::ptrdiff_t>(found->second));
            at = found->first + 1;
        } else {
            text.lines.push_back("[" + std::string(section) + "]");
            at = text.lines.size();
        }
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
        // Reported as a change even when the new lines equal the old, so the file is written each
        // time.
        return true;
    });
}

} // namespace Platform
