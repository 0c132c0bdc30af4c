// Reads a firmware feature whose reply holds one 32-bit word (hot keys, scan
// code, smart adapter); every failure answers false.
#pragma once

#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

bool ReadWordFeature(CommandTypes type, std::uint64_t& word);

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
