/*
 * Turns a monitor's capability string into a table of control codes with their values, plus the
 * model name. ParseCapabilityList finds the two sections independently, so either may be absent or
 * come first. The vcp section is consumed from the front, one token at a time, and finished codes
 * go into the list through Store.
 */
#include "Vistrel/plugins/ddc/CapabilityList.h"

#include <cstring>

namespace Lumira {

namespace {

// Characters that are no hexadecimal digits are skipped, so " 14" and "0x14" both give 20. A token
// without digits gives 0.
std::int32_t TokenNumber(std::string_view token)
{
    std::uint32_t number = 0;
    for (const char c : token) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            continue;
        }
        number = (number << 4) | digit; // unsigned: a long token wraps, it never overflows
    }
    return static_cast<std::int32_t>(number);
}

// A code listed twice keeps the values of its last entry.
void Store(CapabilityList& list, std::int32_t code, std::vector<std::int32_t> values)
{
    auto& entry = list.codes[code];
    entry.code = code;
    entry.readable = true;
    entry.values = std::move(values);
}

// In "14(05 08) DF)" the first parenthesis fixes code 20, the list collects 5 and 8, and its
// closing parenthesis stores them. DF is then stored without values by the final parenthesis,
// which ends the section. Code 0 means no code and is never stored.
void ParseVcpSection(std::string_view working, CapabilityList& list)
{
    std::int32_t code = 0;
    std::vector<std::int32_t> values;
    bool inList = false;
    bool tokenStarted = false;
    std::size_t i = 0;
    while (i < working.size()) {
        const char c = working[i];
        const std::string_view token = working.substr(0, i);
        if (c == '(') {
            // In "14 (05)" the space has already stored code 20, so the code is kept here and the
            // list then replaces the empty entry.
            if (tokenStarted) {
                code = TokenNumber(token);
                tokenStarted = false;
            }
            inList = true;
        } else if (c == ' ') {
            if (!tokenStarted) {
                ++i;
                continue;
            }
            if (inList) {
                values.push_back(TokenNumber(token));
            } else {
                code = TokenNumber(token);
                if (code != 0) {
                    Store(list, code, {});
                }
            }
            tokenStarted = false;
        } else if (c == ')' && inList) {
            if (tokenStarted) {
                values.push_back(TokenNumber(token));
            }
            if (code != 0) {
                Store(list, code, values);
            }
            code = 0;
            values.clear();
            inList = false;
            tokenStarted = false;
        } else if (c == ')') {
            code = TokenNumber(token);
            if (code != 0) {
                Store(list, code, {});
            }
            return;
        } else {
            tokenStarted = true;
            ++i;
            continue;
        }
        // Drops the token and its delimiter, so the next token again starts at the front of the
        // view.
        working.remove_prefix(i + 1);
        i = 0;
    }
}

} // namespace

CapabilityList ParseCapabilityList(std::string_view text)
{
    CapabilityList list;
    if (const auto vcp = text.find("vcp("); vcp != std::string_view::npos) {
        ParseVcpSection(text.substr(vcp + 4), list);
    }
    if (const auto model = text.find("model("); model != std::string_view::npos) {
        const std::string_view rest = text.substr(model + 6);
        // Without a closing parenthesis the name runs to the end of the text.
        list.model = std::string(rest.substr(0, rest.find(')')));
    }
    return list;
}

// The view points into the caller's buffer, which must outlive it. A null pointer gives an empty
// view.
std::string_view TerminatedText(const char* text, std::size_t size)
{
    if (text == nullptr) {
        return {};
    }
    const void* end = std::memchr(text, '\0', size);
    return std::string_view(text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : size);
}

} // namespace Lumira
