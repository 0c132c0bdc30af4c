// The process-wide tables of the colour-space sources: the gm file names no
// source has claimed yet, and the PNP codes of the active monitors by adapter
// digit. Each has its own lock, held for one operation, and empties itself
// when a test resets the process state.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

// Fills the list with "gm_1.ini" .. "gm_6.ini" when it is empty; otherwise leaves it.
void BuildGmIniNameList();
std::vector<std::string> UnclaimedGmIniNames();
// Removes the name; whether it was in the list.
bool ClaimGmIniName(const std::string& name);
// Removes and returns the first name; nullopt when the list is empty.
std::optional<std::string> ClaimFirstGmIniName();

inline constexpr int kDisplayPnpCodeSlots = 6;
// Rebuilds the codes from the active, non-mirroring monitors of every adapter; 0.
DWORD SetupDisplayPnpCodes();
// The slot's code ("" when empty, "UNKNOWN" for one of eight or more characters).
std::string DisplayPnpCode(int slot);
// Whether the slot of digit 1 to 5 holds one of the built-in panel ids.
bool IsKnownPanel(int digit);
