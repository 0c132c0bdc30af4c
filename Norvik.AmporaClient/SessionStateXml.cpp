/*
 * Turns a session state into XML text and back, keeping the type of each value in an attribute
 * beside it. WriteEntries and WriteValue call each other for nested dictionaries, and ReadEntries
 * and ReadValue mirror them, so a type added to SessionValue needs a branch on both sides. Reading
 * is strict: the first thing that does not fit throws SessionStateFormatError, and no partly read
 * state is returned.
 */
#include "Norvik.AmporaClient/SessionStateXml.h"

#include "Platform/xml/XmlNesting.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace Norvik::AmporaClient {

namespace {

// Serves as the root element's name and also as the type name of a nested dictionary, in writing
// and reading alike.
constexpr const char* kRoot = "ArrayOfKeyValueOfstringanyType";
constexpr const char* kEntry = "KeyValueOfstringanyType";
constexpr const char* kInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

[[noreturn]] void Damaged(const std::string& what) { throw SessionStateFormatError("session state: " + what); }

// Drops a namespace prefix, so "d3p1:int" becomes "int" and a name without a colon stays whole.
// Prefixes are not resolved to their namespaces, so documents with other prefixes read the same.
std::string_view LocalName(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child element of that local name.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == name) {
            return child;
        }
    }
    return {};
}

// Accepts only a prefixed attribute such as i:type and returns its value without the prefix; a
// bare "type" attribute does not count.
std::string TypeOf(pugi::xml_node value)
{
    for (pugi::xml_attribute attribute : value.attributes()) {
        const std::string_view name = attribute.name();
        if (name != "type" && LocalName(name) == "type" && name.find(':') != std::string_view::npos) {
            return std::string(LocalName(attribute.value()));
        }
    }
    Damaged("a value without its type");
}

// Joins all direct text and CDATA parts, since a comment or CDATA section can split one value into
// several nodes. An element without text gives an empty string.
std::string TextOf(pugi::xml_node node)
{
    std::string text;
    for (pugi::xml_node part : node.children()) {
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) {
            text += part.value();
        }
    }
    return text;
}

// The whole text must be the number: "12a", " 12" and the empty text are refused. So is a value
// too large for T, such as "2147483648" read as a 32-bit int.
template <class T>
T Integer(const std::string& text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Damaged("a number that does not read: \"" + text + "\"");
    }
    return value;
}

// The three special spellings match those DoubleText writes; other text must be consumed
// completely, as in Integer.
double Double(const std::string& text)
{
    if (text == "INF") {
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-INF") {
        return -std::numeric_limits<double>::infinity();
    }
    if (text == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Damaged("a number that does not read: \"" + text + "\"");
    }
    return value;
}

SessionStateMap ReadEntries(pugi::xml_node dictionary);

SessionValue ReadValue(pugi::xml_node value)
{
    const std::string type = TypeOf(value);
    if (type == "string") {
        return {TextOf(value)};
    }
    if (type == "int") {
        return {Integer<std::int32_t>(TextOf(value))};
    }
    if (type == "long") {
        return {Integer<std::int64_t>(TextOf(value))};
    }
    if (type == "boolean") {
        const std::string text = TextOf(value);
        // Both XML spellings of a Boolean are read, though WriteValue produces only the words.
        if (text == "true" || text == "1") {
            return {true};
        }
        if (text == "false" || text == "0") {
            return {false};
        }
        Damaged("a Boolean that does not read: \"" + text + "\"");
    }
    if (type == "double") {
        return {Double(TextOf(value))};
    }
    if (type == kRoot) {
        // Each nested dictionary gets a new map, so one map shared by two entries when written
        // comes back as two separate ones.
        return {std::make_shared<SessionStateMap>(ReadEntries(value))};
    }
    Damaged("a value of an unknown type \"" + type + "\"");
}

// Nesting is bounded by the document check, so this recursion is too.
SessionStateMap ReadEntries(pugi::xml_node dictionary)
{
    SessionStateMap entries;
    for (pugi::xml_node entry : dictionary.children()) {
        // Blanks and comments between entries are skipped; only a foreign element counts as
        // damage.
        if (entry.type() != pugi::node_element) {
            continue;
        }
        if (LocalName(entry.name()) != kEntry) {
            Damaged("an element that is no entry");
        }
        const pugi::xml_node key = Child(entry, "Key");
        const pugi::xml_node value = Child(entry, "Value");
        if (!key || !value) {
            Damaged("an entry without its key or value");
        }
        // A repeated key is refused rather than letting the first or last value win silently.
        if (!entries.emplace(TextOf(key), ReadValue(value)).second) {
            Damaged("a key twice in one dictionary");
        }
    }
    return entries;
}

// Without a precision argument, to_chars writes the shortest text that reads back as the same
// double, 0.1 as "0.1" for instance, which fits easily in the buffer.
std::string DoubleText(double value)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void WriteEntries(pugi::xml_node parent, const SessionStateMap& state, std::size_t depth);

void WriteValue(pugi::xml_node value, const SessionValue& entry, std::size_t depth)
{
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) {
                value.append_attribute("i:type") = "d3p1:string";
                value.text() = held.c_str();
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                value.append_attribute("i:type") = "d3p1:int";
                value.text() = std::to_string(held).c_str();
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                value.append_attribute("i:type") = "d3p1:long";
                value.text() = std::to_string(held).c_str();
            } else if constexpr (std::is_same_v<T, bool>) {
                value.append_attribute("i:type") = "d3p1:boolean";
                value.text() = held ? "true" : "false";
            } else if constexpr (std::is_same_v<T, double>) {
                value.append_attribute("i:type") = "d3p1:double";
                value.text() = DoubleText(held).c_str();
            } else {
                // The type name carries no prefix here because the dictionary element is itself
                // written without a namespace.
                value.append_attribute("i:type") = kRoot;
                // A null dictionary is written without entries and therefore reads back as an
                // empty map, not as null.
                if (held) {
                    WriteEntries(value, *held, depth + 1);
                }
            }
        },
        entry.Value);
}

// Depth is 0 for the root dictionary and grows by one per nested one, so depth 3 needs 3 * 2 + 2 =
// 8 levels. The check also ends the recursion if shared dictionaries contain each other.
void WriteEntries(pugi::xml_node parent, const SessionStateMap& state, std::size_t depth)
{
    // Each dictionary costs two levels of nesting; a reader refuses more than the limit.
    if (depth * 2 + 2 > Platform::MaxXmlNesting) {
        throw SessionStateFormatError("session state: dictionaries nested too deeply to write");
    }
    for (const auto& [key, entry] : state) {
        pugi::xml_node node = parent.append_child(kEntry);
        node.append_child("Key").text() = key.c_str();
        pugi::xml_node value = node.append_child("Value");
        // Declares the prefix that WriteValue uses in the type of simple values; without it those
        // names would be unbound.
        value.append_attribute("xmlns:d3p1") = "http://www.w3.org/2001/XMLSchema";
        WriteValue(value, entry, depth);
    }
}

} // namespace

std::string SerializeSessionState(const SessionStateMap& state)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child(kRoot);
    root.append_attribute("xmlns:i") = kInstanceNamespace;
    WriteEntries(root, state, 0);
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so the text holds no blanks beyond those in
    // the values.
    document.save(out, "", pugi::format_raw);
    return out.str();
}

SessionStateMap DeserializeSessionState(std::string_view xml)
{
    pugi::xml_document document;
    // Line ends and lone blanks are kept as written: a text value is what it was.
    constexpr unsigned kParse = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    if (!document.load_buffer(xml.data(), xml.size(), kParse)) {
        Damaged("the file is not well-formed");
    }
    // Has to pass before ReadEntries runs, because the recursive reader keeps no depth count of
    // its own.
    if (!Platform::XmlNestingWithin(document)) {
        Damaged("the file nests too deeply");
    }
    const pugi::xml_node root = document.document_element();
    if (LocalName(root.name()) != kRoot) {
        Damaged("the file's root is not a session state");
    }
    return ReadEntries(root);
}

} // namespace Norvik::AmporaClient
