/*
 * Turns a Windows language id into a code by searching one of three fixed tables. The public
 * functions share one search and differ only in the table, so one id can have several codes:
 * 0x0416 gives "pt", "pt_BR" or "PTG". Row order matters, because the first row wins when only the
 * primary language matches.
 */
#include "Vistrel/core/system/LanguageTables.h"

#include <span>

namespace Lumira {

namespace {

struct LanguageEntry {
    WORD id;
    std::string_view code;
};

// The last entry (id 0) is the default.
constexpr LanguageEntry UiLanguageTable[] = {
    {0x0804, "zh_CN"}, {0x1004, "zh_CN"}, {0x0C04, "zh_TW"}, {0x1404, "zh_TW"}, {0x0404, "zh_TW"},
    {0x0405, "cs"},    {0x0C07, "de"},    {0x0409, "en"},    {0x0C0A, "es"},    {0x0403, "es"},
    {0x0456, "es"},    {0x042D, "es"},    {0x0429, "fa"},    {0x0C0C, "fr"},    {0x040C, "fr"},
    {0x041A, "hr"},    {0x101A, "hr"},    {0x040E, "hu"},    {0x0421, "id"},    {0x0410, "it"},
    {0x0411, "ja"},    {0x0412, "ko"},    {0x0413, "nl"},    {0x0813, "nl"},    {0x0415, "pl"},
    {0x0416, "pt"},    {0x0816, "pt"},    {0x0418, "ro"},    {0x0419, "ru"},    {0x0422, "ru"},
    {0x041E, "th"},    {0x041F, "tr"},    {0x0000, "en"},
};

// Covers other languages than the table above: 0x0405 is "cs" there but falls to "en" here, while
// 0x0406 is "da" here and "en" there.
constexpr LanguageEntry OverrideLanguageTable[] = {
    {0x0804, "zh_CN"}, {0x1004, "zh_CN"}, {0x0C04, "zh_TW"}, {0x1404, "zh_TW"}, {0x0404, "zh_TW"},
    {0x0406, "da"},    {0x0C07, "de"},    {0x0409, "en"},    {0x0C0A, "es"},    {0x0403, "es"},
    {0x0456, "es"},    {0x042D, "es"},    {0x0C0C, "fr"},    {0x040C, "fr"},    {0x0410, "it"},
    {0x0411, "ja"},    {0x0412, "ko"},    {0x0813, "nl"},    {0x0413, "nl"},    {0x0415, "pl"},
    {0x0416, "pt_BR"}, {0x0816, "pt_PT"}, {0x0419, "ru"},    {0x0422, "ru"},    {0x0000, "en"},
};

constexpr LanguageEntry ProductLanguageTable[] = {
    {0x0804, "CHS"}, {0x1004, "CHS"}, {0x0C04, "CHT"}, {0x1404, "CHT"}, {0x0404, "CHT"}, {0x0405, "CSY"},
    {0x0406, "DAN"}, {0x0C07, "DEU"}, {0x0408, "ELL"}, {0x0409, "ENU"}, {0x0C0A, "ESN"}, {0x0403, "ESN"},
    {0x0456, "ESN"}, {0x042D, "ESN"}, {0x040B, "FIN"}, {0x0C0C, "FRA"}, {0x040C, "FRA"}, {0x040E, "HUN"},
    {0x0410, "ITA"}, {0x0411, "JPN"}, {0x0412, "KOR"}, {0x0813, "NLD"}, {0x0414, "NOR"}, {0x0415, "PLK"},
    {0x0416, "PTG"}, {0x0816, "PTG"}, {0x0419, "RUS"}, {0x0422, "RUS"}, {0x041B, "SKY"}, {0x041D, "SVE"},
    {0x041F, "TRK"}, {0x0000, "ENU"},
};

std::string_view Lookup(std::span<const LanguageEntry> table, WORD id)
{
    // Exact ids are tried over the whole table first, because a relative may stand earlier: 0x0404
    // must reach "zh_TW" although 0x0804, with the same low byte, comes first. The last row is
    // left out as the default.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i].id == id) {
            return table[i].code;
        }
    }
    // 0x0407 has no row of its own, but its low byte 07 matches 0x0C07 and gives "de".
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if ((table[i].id & 0xFF) == (id & 0xFF)) {
            return table[i].code;
        }
    }
    // Needs a table with at least one row, its last being the default.
    return table.back().code;
}

} // namespace

std::string_view UiLanguageCode(WORD id) { return Lookup(UiLanguageTable, id); }
std::string_view OverrideLanguageCode(WORD id) { return Lookup(OverrideLanguageTable, id); }
std::string_view ProductLanguageCode(WORD id) { return Lookup(ProductLanguageTable, id); }

} // namespace Lumira
