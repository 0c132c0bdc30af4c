/*
 * Turns a tree of keys and values into the stored JSON text and back, and holds the rules for
 * names and paths that the registry calls rely on. Writing walks the tree from the root and gives
 * a value a readable form only if that form rebuilds the same bytes, otherwise base64. Reading
 * walks the JSON the same way and is all or nothing: one bad name, type, duplicate or data member
 * refuses the whole hive. The key name check used while reading is the one SplitKeyPath applies to
 * a caller's path. Nothing here keeps state between calls.
 */
#include "Platform/registry/HiveDocument.h"

#include "Platform/core/Base64.h"
#include "Platform/core/Text.h"
#include "Platform/json/JsonRead.h"
#include "Platform/json/JsonParse.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryData.h"

#include <nlohmann/json.hpp>

#include <array>
#include <set>
#include <utility>

namespace Platform::RegistryDetail {

namespace {

using Json = nlohmann::ordered_json;

// Written to every document; ParseHive refuses any other number.
constexpr int kFormat = 1;

// The document, the root key, and per level of keys a list and a key; then the
// deepest key's list of values and a value.
constexpr int kMaxHiveNesting = 2 * static_cast<int>(kMaxKeyDepth) + 4;

// Names that differ only in case are one name to the registry.
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoreCase(a, b) < 0; }
};
using NameSet = std::set<std::string, CaseInsensitiveLess>;

// Used for writing and for reading. Changing a name here makes hives stored with the old name
// unreadable, since an unknown name refuses the document. Types not listed are stored as their
// number.
constexpr std::array<std::pair<DWORD, std::string_view>, 7> kTypeNames = {{
    {REG_NONE, "REG_NONE"},
    {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},
    {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
}};

// Linear search that returns a pointer into the vector, so adding or removing nodes can leave it
// dangling. The cast on the last return gives both returns the same type, which auto needs.
template <class Node>
auto* FindByName(std::vector<Node>& nodes, std::string_view name)
{
    for (auto& node : nodes) {
        if (EqualsIgnoreCase(node.name, name)) {
            return &node;
        }
    }
    return static_cast<Node*>(nullptr);
}

// Converts to UTF-16 and back; bytes that do not survive the round trip are not well formed.
bool IsWellFormedUtf8(std::string_view text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

// The readable form of a value's data when it gives back exactly these bytes.
std::optional<Json> CanonicalData(const RegistryValue& value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        std::u16string units = Utf16LeUnits(value.data);
        // The readable form implies one terminating NUL. Data stored without it must go to base64,
        // or reading back would add a NUL that was never there.
        if (units.empty() || units.back() != u'\0') {
            return std::nullopt;
        }
        units.pop_back();
        if (units.find(u'\0') != std::u16string::npos) {
            return std::nullopt;
        }
        std::string text = Utf16ToUtf8(units);
        // Rebuilds the data to catch whatever else the text would lose, such as an unpaired
        // surrogate. The bytes 41 00 00 00 become the string "A", while 41 00 alone has already
        // been turned away above.
        if (StringData(text) != value.data) {
            return std::nullopt;
        }
        return Json{{"string", text}};
    }
    case REG_MULTI_SZ: {
        const std::vector<std::string> strings = MultiStringsOf(value.data);
        // Lists that are not laid out the way MultiStringData writes them keep their exact bytes
        // as base64.
        if (MultiStringData(strings) != value.data) {
            return std::nullopt;
        }
        return Json{{"strings", strings}};
    }
    case REG_DWORD:
        // A REG_DWORD may hold data of any length; what does not read as a four-byte number falls
        // back to base64.
        if (auto dword = LittleEndianValue(value.data, 4)) {
            return Json{{"dword", *dword}};
        }
        return std::nullopt;
    case REG_QWORD:
        if (auto qword = LittleEndianValue(value.data, 8)) {
            return Json{{"qword", *qword}};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Writes the name, the type and exactly one data member: string, strings, dword, qword or base64.
// ValueFromJson relies on finding one of them.
Json ValueToJson(const RegistryValue& value)
{
    Json out = Json::object();
    out["name"] = value.name;
    bool named = false;
    for (const auto& [type, name] : kTypeNames) {
        if (type == value.type) {
            out["type"] = name;
            named = true;
        }
    }
    if (!named) {
        out["type"] = value.type;
    }
    if (auto data = CanonicalData(value)) {
        out.update(*data);
    } else {
        out["base64"] = Base64Encode(value.data);
    }
    return out;
}

// Recurses once per level of sub-keys. The arrays follow the vectors, which is what keeps the
// creation order across a save and a load.
Json KeyToJson(const KeyNode& key)
{
    Json out = Json::object();
    out["name"] = key.name;
    Json values = Json::array();
    for (const auto& value : key.values) {
        values.push_back(ValueToJson(value));
    }
    Json keys = Json::array();
    for (const auto& sub : key.subKeys) {
        keys.push_back(KeyToJson(sub));
    }
    out["values"] = std::move(values);
    out["keys"] = std::move(keys);
    return out;
}

// Accepts a number or a listed name, so 4 and "REG_DWORD" give the same type. A number is not
// checked against the table, which lets unlisted types come back; a name must match in case.
std::optional<DWORD> TypeFromJson(const Json& type)
{
    if (const auto code = JsonAs<DWORD>(type)) {
        return code;
    }
    if (const auto text = JsonAs<std::string>(type)) {
        for (const auto& [code, name] : kTypeNames) {
            if (*text == name) {
                return code;
            }
        }
    }
    return std::nullopt;
}

std::optional<RegistryValue> ValueFromJson(const Json& in)
{
    auto name = JsonMemberAs<std::string>(in, "name");
    const Json* typeMember = JsonMember(in, "type");
    if (!name || !typeMember) {
        return std::nullopt;
    }
    RegistryValue value;
    value.name = std::move(*name);
    const auto type = TypeFromJson(*typeMember);
    if (!type || !IsValidValueName(value.name)) {
        return std::nullopt;
    }
    value.type = *type;

    // Looked at first because it fits every type, and it wins if a readable member is present too.
    // The readable members count only under their own type: a "dword" in a REG_SZ value ends in
    // the last branch and is refused.
    if (const Json* it = JsonMember(in, "base64")) {
        const auto text = JsonAs<std::string>(*it);
        if (!text) {
            return std::nullopt;
        }
        auto bytes = Base64Decode(*text);
        if (!bytes) {
            return std::nullopt;
        }
        value.data = std::move(*bytes);
    } else if (const Json* s = JsonMember(in, "string"); s && (value.type == REG_SZ || value.type == REG_EXPAND_SZ)) {
        const auto text = JsonAs<std::string>(*s);
        if (!text) {
            return std::nullopt;
        }
        value.data = StringData(*text);
    } else if (const Json* m = JsonMember(in, "strings"); m && value.type == REG_MULTI_SZ) {
        if (!m->is_array()) {
            return std::nullopt;
        }
        std::vector<std::string> strings;
        for (const auto& item : *m) {
            auto text = JsonAs<std::string>(item);
            // An empty string would end the list early, as REG_MULTI_SZ marks its end with one.
            if (!text || text->empty()) {
                return std::nullopt;
            }
            strings.push_back(std::move(*text));
        }
        value.data = MultiStringData(strings);
    } else if (const Json* d = JsonMember(in, "dword"); d && value.type == REG_DWORD) {
        const auto dword = JsonAs<DWORD>(*d);
        if (!dword) {
            return std::nullopt;
        }
        // The number 1 becomes the bytes 01 00 00 00.
        value.data = LittleEndianData(*dword, 4);
    } else if (const Json* q = JsonMember(in, "qword"); q && value.type == REG_QWORD) {
        const auto qword = JsonAs<std::uint64_t>(*q);
        if (!qword) {
            return std::nullopt;
        }
        value.data = LittleEndianData(*qword, 8);
    } else {
        return std::nullopt;
    }
    return value;
}

// Fills the values and sub-keys of a key whose name the caller has set. The root has depth 0, so
// 512 levels below it are accepted and the next is refused. A missing "values" or "keys" member
// means none. After false the key may be half filled and must be dropped, as ParseHive does.
bool KeyFromJson(const Json& in, KeyNode& key, std::size_t depth)
{
    if (!in.is_object() || depth > kMaxKeyDepth) {
        return false;
    }
    if (auto values = in.find("values"); values != in.end()) {
        if (!values->is_array()) {
            return false;
        }
        NameSet names;
        for (const auto& item : *values) {
            auto value = ValueFromJson(item);
            // The insert fails for a name already seen in any case, so "Path" and "PATH" in one
            // key refuse the hive. Values and sub-keys have separate sets and may share a name.
            if (!value || !names.insert(value->name).second) {
                return false;
            }
            key.values.push_back(std::move(*value));
        }
    }
    if (auto keys = in.find("keys"); keys != in.end()) {
        if (!keys->is_array()) {
            return false;
        }
        NameSet names;
        for (const auto& item : *keys) {
            auto name = JsonMemberAs<std::string>(item, "name");
            if (!name) {
                return false;
            }
            KeyNode sub;
            sub.name = std::move(*name);
            if (!IsValidKeyName(sub.name) || !names.insert(sub.name).second || !KeyFromJson(item, sub, depth + 1)) {
                return false;
            }
            key.subKeys.push_back(std::move(sub));
        }
    }
    return true;
}

} // namespace

KeyNode* KeyNode::FindSubKey(std::string_view subKey) { return FindByName(subKeys, subKey); }
const KeyNode* KeyNode::FindSubKey(std::string_view subKey) const
{
    // The other overload only reads, so casting const away modifies nothing, and the result is
    // const again.
    return const_cast<KeyNode*>(this)->FindSubKey(subKey);
}
RegistryValue* KeyNode::FindValue(std::string_view value) { return FindByName(values, value); }
const RegistryValue* KeyNode::FindValue(std::string_view value) const
{
    return const_cast<KeyNode*>(this)->FindValue(value);
}

bool IsValidKeyName(std::string_view name)
{
    // The length is counted in UTF-16 units, not bytes: 255 letters "é" take 510 bytes and still
    // fit, while 128 characters outside the basic plane make 256 units and do not.
    return !name.empty() && name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           IsWellFormedUtf8(name) && Utf8ToUtf16(name).size() <= kMaxKeyNameUnits;
}

bool IsValidValueName(std::string_view name)
{
    // Unlike a key name, a value name may be empty or hold backslashes.
    return name.find('\0') == std::string_view::npos && IsWellFormedUtf8(name) &&
           Utf8ToUtf16(name).size() <= kMaxValueNameUnits;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> levels;
    while (!path.empty()) {
        const std::size_t end = path.find('\\');
        const std::string_view level = path.substr(0, end);
        // Without the test for npos, end + 1 would wrap to 0, nothing would be removed and the
        // loop would not end.
        path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
        if (level.empty()) {
            continue;
        }
        if (!IsValidKeyName(level) || levels.size() >= kMaxKeyDepth) {
            return std::nullopt;
        }
        levels.emplace_back(level);
    }
    // For "\Software\\App\" this is Software and App. An empty path gives an empty list, not
    // nullopt, and so names the starting key itself.
    return levels;
}

std::optional<KeyNode> ParseHive(std::string_view json)
{
    const Json document = ParseJsonOrDiscarded<Json>(json, JsonComments::Refused, kMaxHiveNesting);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    const auto format = document.find("format");
    const auto root = document.find("root");
    // JsonAs gives an optional, and an empty one differs from kFormat, so a format that is not an
    // integer is refused here too.
    if (format == document.end() || JsonAs<int>(*format) != kFormat ||
        root == document.end()) {
        return std::nullopt;
    }
    KeyNode node;
    if (!KeyFromJson(*root, node, 0)) {
        return std::nullopt;
    }
    return node;
}

std::string SerializeHive(const KeyNode& root)
{
    Json document = Json::object();
    document["format"] = kFormat;
    Json rootJson = KeyToJson(root);
    // The root has no name of its own, and ParseHive does not look for one.
    rootJson.erase("name");
    document["root"] = std::move(rootJson);
    // With the replace handler, text that is not valid UTF-8 is written with replacement
    // characters; the default handler would throw.
    return document.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

} // namespace Platform::RegistryDetail
