// Firmware features whose reply or request is one 32-bit word, little-endian
// (hot keys, scan code, smart adapter, battery charge control and its override).
#pragma once

#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"

#include <cstdint>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

// Every failure answers false.
bool ReadWordFeature(CommandTypes type, std::uint64_t& word);

// False, word unchanged, for a refusal or fewer than four bytes; a failure of
// the service reaches the caller.
bool ReadWord(CommandTypes type, std::uint64_t& word);
// Sends the low 32 bits; true when the firmware took them. A failure of the
// service reaches the caller.
bool WriteWord(CommandTypes type, std::uint64_t word);

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
