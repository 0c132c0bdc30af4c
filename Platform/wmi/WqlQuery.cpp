/*
 * Splits a query into tokens and accepts it only if they form a single SELECT over one class. The
 * tokens are views into the caller's text, and the names are copied into the result, which may
 * therefore outlive the query.
 */
#include "Platform/wmi/WqlQuery.h"

#include "Platform/core/Text.h"

namespace Platform {

namespace {

enum class TokenKind { Name, Star, Comma };

struct Token {
    TokenKind kind;
    std::string_view text;
};

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A character that can start no token, such as '=', a quote or a digit, refuses the whole query.
// Blanks only separate tokens, so "A,B" and "A , B" give the same list.
std::optional<std::vector<Token>> Tokenise(std::string_view query)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < query.size()) {
        const char c = query[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '*') {
            tokens.push_back({TokenKind::Star, query.substr(i, 1)});
            ++i;
        } else if (c == ',') {
            tokens.push_back({TokenKind::Comma, query.substr(i, 1)});
            ++i;
        } else if (IsNameStart(c)) {
            const std::size_t start = i;
            while (i < query.size() && IsNameChar(query[i])) {
                ++i;
            }
            tokens.push_back({TokenKind::Name, query.substr(start, i - start)});
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

bool IsKeyword(const Token& token, std::string_view keyword)
{
    return token.kind == TokenKind::Name && EqualsIgnoreCase(token.text, keyword);
}

// Keeps the two keywords from passing as names, so "SELECT A, FROM C" fails at FROM instead of
// taking it for a property.
bool IsPlainName(const Token& token)
{
    return token.kind == TokenKind::Name && !IsKeyword(token, "SELECT") && !IsKeyword(token, "FROM");
}

} // namespace

std::optional<WqlSelect> ParseWqlSelect(std::string_view query)
{
    const auto tokens = Tokenise(query);
    if (!tokens || tokens->empty() || !IsKeyword(tokens->front(), "SELECT")) {
        return std::nullopt;
    }
    WqlSelect select;
    std::size_t i = 1;
    if (i < tokens->size() && (*tokens)[i].kind == TokenKind::Star) {
        ++i;
    } else {
        while (true) {
            if (i >= tokens->size() || !IsPlainName((*tokens)[i])) {
                return std::nullopt;
            }
            select.properties.emplace_back((*tokens)[i].text);
            ++i;
            if (i < tokens->size() && (*tokens)[i].kind == TokenKind::Comma) {
                ++i;
                continue;
            }
            break;
        }
    }
    // Exactly FROM and one name must be left. "SELECT A, B FROM C" has 6 tokens and i is 4 here,
    // so 4 + 2 fits; a WHERE or a second class makes the count too large.
    if (i + 2 != tokens->size() || !IsKeyword((*tokens)[i], "FROM") || !IsPlainName((*tokens)[i + 1])) {
        return std::nullopt;
    }
    select.className = std::string((*tokens)[i + 1].text);
    return select;
}

} // namespace Platform
