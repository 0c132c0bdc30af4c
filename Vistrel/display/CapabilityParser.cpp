#include "Vistrel/display/CapabilityParser.h"

#include <algorithm>
#include <cstring>

namespace {

// The longest decimal length of a "bin" block that is read; it only moves the
// resume point, which never passes the end of the text.
constexpr std::size_t kMaxBinLength = 100000;
// Each side of a skipped "bin" block keeps at most this much.
constexpr std::size_t kBinSideLimit = 512;
// Characters the VCP scan may pass over without using them.
constexpr int kMaxSkips = 255;
constexpr std::size_t kUsualEntries = 32;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Monitors' lists are read by character order, not by digit: a code starts, and
// a value's second character belongs to it, anywhere from '0' to 'F', so the
// punctuation between '9' and 'A' counts as a digit worth 0.
bool InDigitRange(char c) { return c >= '0' && c <= 'F'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// "bin(N(...": the text before "bin", then from N + 10 characters after its start.
std::string SkipBinaryBlock(std::string_view text)
{
    const auto bin = text.find("bin");
    if (bin == std::string_view::npos) {
        return std::string(text);
    }
    std::size_t n = 0;
    for (std::size_t i = bin + 4; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < kMaxBinLength; ++i) {
        n = n * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    const std::size_t resume = std::min(text.size(), bin + n + 10);
    return std::string(text.substr(0, std::min(bin, kBinSideLimit))) +
           std::string(text.substr(resume, kBinSideLimit));
}

// Appends the ")" a text lacks; false when it has more ")" than "(".
bool BalanceParentheses(std::string& text)
{
    long balance = 0;
    for (const char c : text) {
        balance += c == '(' ? 1 : (c == ')' ? -1 : 0);
    }
    if (balance > 0) {
        text.append(static_cast<std::size_t>(balance), ')');
    }
    return balance >= 0;
}

// The value of `key(...)`: from the first occurrence up to the next ")".
std::optional<std::string> FieldValue(std::string_view text, std::string_view key)
{
    const auto at = text.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    auto start = at + key.size();
    if (start < text.size() && text[start] == '(') {
        ++start;
    }
    const auto end = text.find(')', start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void ReadTextFields(std::string_view text, ParsedCapabilities& parsed)
{
    parsed.protocol = FieldValue(text, "prot");
    if (!parsed.protocol) {
        parsed.protocol = FieldValue(text, "port");
    }
    parsed.model = FieldValue(text, "model");
    parsed.type = FieldValue(text, "type");
    parsed.mccsVersion = FieldValue(text, "mccs_ver").value_or("n/a");
    parsed.mpuVersion = FieldValue(text, "mpu_ver").value_or("n/a");
    parsed.assetEeprom = FieldValue(text, "asset_eep").value_or("n/a");
    parsed.whql = FieldValue(text, "mswhql");
}

// Walks the VCP section one code at a time. Past the end every character reads '\0'.
class VcpScanner {
public:
    VcpScanner(std::string_view text, std::size_t start, ParsedCapabilities& parsed)
        : text_(text), pos_(start), parsed_(parsed)
    {
    }

    void Run()
    {
        int depth = 1;
        int skips = 0;
        while (depth != 0 && skips < kMaxSkips && pos_ < text_.size()) {
            bool consumed = false;
            if (At(pos_) == '(') {
                ++depth;
                ++pos_;
                consumed = true;
            }
            if (At(pos_) == ')') {
                // The pass that closes the list still reads on: a code right after it is listed.
                --depth;
                ++pos_;
                consumed = true;
            }
            if (At(pos_) == ' ') {
                ++pos_;
                consumed = true;
            }
            if (InDigitRange(At(pos_))) {
                ReadCode();
                consumed = true;
            }
            if (!consumed) {
                ++skips;
                ++pos_;
            }
        }
    }

private:
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

    // Two characters of code, then its value list when one follows.
    void ReadCode()
    {
        VcpEntry entry;
        entry.code = static_cast<std::uint32_t>(ParseHexPair(At(pos_), At(pos_ + 1)));
        pos_ += 2;
        if (At(pos_) == '(') {
            ++pos_;
            ReadValues(entry);
            Keep(parsed_.discrete, entry);
        } else if (entry.code != 0) {
            entry.continuous = 1;
            Keep(parsed_.continuous, entry);
        } else {
            parsed_.codeZero = true;
        }
    }

    // Up to the next ")": a value starts on a hex digit and takes the next
    // character too when that one is in the digit range.
    void ReadValues(VcpEntry& entry)
    {
        std::size_t count = 0;
        while (pos_ < text_.size() && At(pos_) != ')') {
            if (!IsHexDigit(At(pos_))) {
                ++pos_;
                continue;
            }
            int value = HexValue(At(pos_));
            if (InDigitRange(At(pos_ + 1))) {
                value = ParseHexPair(At(pos_), At(pos_ + 1));
                ++pos_;
            }
            ++pos_;
            if (count < ParsedCapabilities::kMaxValues) {
                entry.values[count++] = value;
            }
        }
        if (At(pos_) == ')') {
            ++pos_;
        }
    }

    static void Keep(std::vector<VcpEntry>& list, const VcpEntry& entry)
    {
        if (list.size() < ParsedCapabilities::kMaxEntries) {
            list.push_back(entry);
        }
    }

    std::string_view text_;
    std::size_t pos_;
    ParsedCapabilities& parsed_;
};

void ReadVcpLists(std::string_view text, ParsedCapabilities& parsed)
{
    auto key = text.find("vcp");
    if (key == std::string_view::npos) {
        key = text.find("VCP");
    }
    if (key == std::string_view::npos) {
        return;
    }
    std::size_t start = key + 3;
    if (start < text.size() && text[start] == '(') {
        ++start;
    }
    // Room for a monitor's usual lists, so they are not grown entry by entry.
    parsed.continuous.reserve(kUsualEntries);
    parsed.discrete.reserve(kUsualEntries);
    VcpScanner(text, start, parsed).Run();
}

} // namespace

int ParseHexPair(char high, char low) { return HexValue(high) * 16 + HexValue(low); }

ParsedCapabilities ParseCapabilities(std::string_view text)
{
    ParsedCapabilities parsed;
    std::string working = SkipBinaryBlock(text);
    parsed.missingOpenBraces = !BalanceParentheses(working);
    ReadTextFields(working, parsed);
    ReadVcpLists(working, parsed);
    return parsed;
}
