// Numbers and words of page arguments read by a scan format: for any text the
// reader stores exactly what the C library's own scan stores with the same
// format, and never more conversions than the format has. The first byte
// picks the format, the rest is the text.
#include "Platform/core/ScanNumbers.h"

#include "fuzz/support/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// What the library's scan stored; each word buffer holds any word of the text.
struct LibraryScan {
    explicit LibraryScan(std::size_t textSize) : word(textSize + 1, '\0'), secondWord(textSize + 1, '\0') {}
    int count = 0;
    std::uint32_t numbers[4] = {};
    std::string word;
    std::string secondWord;
};

// The formats the pages' commands are read with, and a few more; each with the
// library's own scan (its literal checked by the compiler) and how many of its
// conversions are numbers and words.
constexpr struct {
    const char* text;
    std::size_t numbers;
    std::size_t words;
    void (*library)(const char* text, LibraryScan& out);
} Formats[] = {
    {"%d,%d,%u,%u", 4, 0,
     [](const char* t, LibraryScan& o) {
         o.count = std::sscanf(t, "%d,%d,%u,%u", &o.numbers[0], &o.numbers[1], &o.numbers[2], &o.numbers[3]);
     }},
    {"%u,%u", 2, 0, [](const char* t, LibraryScan& o) { o.count = std::sscanf(t, "%u,%u", &o.numbers[0], &o.numbers[1]); }},
    {"%d,%d,%d,%d", 4, 0,
     [](const char* t, LibraryScan& o) {
         o.count = std::sscanf(t, "%d,%d,%d,%d", &o.numbers[0], &o.numbers[1], &o.numbers[2], &o.numbers[3]);
     }},
    {"%u %d;%u", 3, 0,
     [](const char* t, LibraryScan& o) {
         o.count = std::sscanf(t, "%u %d;%u", &o.numbers[0], &o.numbers[1], &o.numbers[2]);
     }},
    {"%u,%u,%u", 3, 0,
     [](const char* t, LibraryScan& o) {
         o.count = std::sscanf(t, "%u,%u,%u", &o.numbers[0], &o.numbers[1], &o.numbers[2]);
     }},
    {"%u,%u,%u,%s", 3, 1,
     [](const char* t, LibraryScan& o) {
         o.count = std::sscanf(t, "%u,%u,%u,%s", &o.numbers[0], &o.numbers[1], &o.numbers[2], o.word.data());
     }},
    {"%s %d,%s", 1, 2,
     [](const char* t, LibraryScan& o) {
         o.count = std::sscanf(t, "%s %d,%s", o.word.data(), &o.numbers[0], o.secondWord.data());
     }},
};

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    const auto& format = Formats[input.Byte() % std::size(Formats)];
    const std::string text(input.Rest());

    const Platform::ScannedNumbers scanned = Platform::ScanNumbers(text, format.text);
    Check(scanned.stored.size() <= format.numbers && scanned.words.size() <= format.words);

    // The library reads the text up to its first zero byte; so does the reader.
    LibraryScan library(text.size());
    format.library(text.c_str(), library);
    Check(scanned.Count() == static_cast<std::size_t>(library.count < 0 ? 0 : library.count));
    for (std::size_t i = 0; i < scanned.stored.size(); ++i) {
        Check(scanned.stored[i] == library.numbers[i]);
    }
    const std::string* const buffers[] = {&library.word, &library.secondWord};
    for (std::size_t i = 0; i < scanned.words.size(); ++i) {
        Check(scanned.words[i] == buffers[i]->c_str());
    }
    const Platform::ScannedNumbers again = Platform::ScanNumbers(text.c_str(), format.text);
    Check(again.stored == scanned.stored && again.words == scanned.words);
    return 0;
}
