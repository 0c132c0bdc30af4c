// PNP manufacturer ids of monitor and panel makers with short vendor names.
#pragma once

#include <array>

struct PnpVendorName {
    char id[4];
    char name[20];
};

inline constexpr std::size_t kPnpVendorNameRows = 103;
extern const std::array<PnpVendorName, kPnpVendorNameRows> PnpVendorNames;
