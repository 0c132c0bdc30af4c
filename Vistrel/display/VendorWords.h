// The words that name a graphics vendor in an adapter's device string, in the
// order that decides which word counts when several occur.
#pragma once

#include "Vistrel/display/CardInfo.h"

#include <array>
#include <string>

struct VendorWord {
    const char* word;
    DWORD vendorBit;
    std::string baseName;
};

inline const std::array<VendorWord, 9>& VendorWords()
{
    static const std::array<VendorWord, 9> words = {{
        {"nvidia", kKindNvidia, "nvidia"}, {"geforce", kKindNvidia, "nvidia"}, {"quadro", kKindNvidia, "nvidia"},
        {"amd", kKindAmd, "amd"},          {"ati", kKindAmd, "amd"},           {"radeon", kKindAmd, "amd"},
        {"firegl", kKindAmd, "amd"},       {"firepro", kKindAmd, "amd"},       {"intel", kKindIntelCui, "intel"},
    }};
    return words;
}
