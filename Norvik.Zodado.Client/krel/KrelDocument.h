// Building and reading KREL documents: the declaration, the root in the KREL
// namespace, "Output" and "Data" in none, serialised without any whitespace.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

inline constexpr const char* KrelNamespace = "schemas-norvik-com.krel";

class KrelOutputDocument {
public:
    explicit KrelOutputDocument(const char* rootName);
    KrelOutputDocument(const KrelOutputDocument&) = delete;
    KrelOutputDocument& operator=(const KrelOutputDocument&) = delete;

    pugi::xml_node Data() const { return data_; }
    std::string ToString() const;

private:
    pugi::xml_document doc_;
    pugi::xml_node data_;
};

pugi::xml_node AppendElement(pugi::xml_node parent, const char* name);
pugi::xml_node AppendTextElement(pugi::xml_node parent, const char* name, std::string_view text);

// The root element of a well-formed document with exactly one, nested no deeper
// than Platform::MaxXmlNesting; nullopt otherwise.
std::optional<pugi::xml_node> LoadRoot(pugi::xml_document& doc, std::string_view text);

// All text below the node, in document order.
std::string InnerText(pugi::xml_node node);

// A decimal 32-bit integer: white space around it and one leading sign allowed.
std::optional<std::int32_t> ParseInt32(std::string_view text);

std::vector<std::string_view> Split(std::string_view text, char separator);

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
