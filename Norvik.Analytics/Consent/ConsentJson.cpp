/*
 * Builds flat JSON objects as text and reads typed members out of parsed ones. The writer gathers
 * comma-separated members in body_ and adds the braces only in Text(). The reader hands back one
 * value per call and notes a type mismatch in its shared ok flag, so callers read everything first
 * and check ok once.
 */
#include "Norvik.Analytics/Consent/ConsentJson.h"

#include "Platform/json/JsonRead.h"

namespace Norvik::Analytics::Consent {

namespace {

std::string Quoted(std::string_view text)
{
    const std::string dumped =
        nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size());
    for (const char c : dumped) {
        // The dump leaves "/" bare, so a/b comes out as "a\/b", which parses back to the same
        // text.
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

void ConsentJsonWriter::Add(std::string_view name, std::optional<std::string_view> text)
{
    if (!body_.empty())
        body_ += ',';
    body_ += '"';
    // The name goes in unescaped, so it must need no JSON escaping.
    body_ += name;
    body_ += "\":";
    body_ += text ? Quoted(*text) : std::string("null");
}

std::string ConsentJsonWriter::Text() const
{
    return "{" + body_ + "}";
}

std::optional<std::string> MemberReader::Text(const char* name, bool nullIsAbsent)
{
    auto it = object.find(name);
    if (it == object.end())
        return std::nullopt;
    if (it->is_null() && nullIsAbsent)
        return std::nullopt;
    auto text = ::Platform::JsonAs<std::string>(*it);
    if (!text)
        ok = false;
    return text;
}

std::optional<bool> MemberReader::Boolean(const char* name)
{
    auto it = object.find(name);
    if (it == object.end())
        return std::nullopt;
    const auto flag = ::Platform::JsonAs<bool>(*it);
    if (!flag)
        ok = false;
    return flag;
}

const nlohmann::json* MemberReader::Object(const char* name)
{
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_object()) {
        ok = false;
        return nullptr;
    }
    // Points into the parsed document and is valid only while that document lives.
    return &*it;
}

} // namespace Norvik::Analytics::Consent
