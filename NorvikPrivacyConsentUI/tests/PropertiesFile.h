// Writes the package's local "properties.json", which can force a language.
#pragma once

#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace NorvikPrivacyConsentUI::Testing {

inline void WriteProperties(const std::string& text)
{
    auto folder = *Platform::MapWindowsPath(Platform::KnownFolderPath(Platform::KnownFolder::PackageLocal));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "properties.json") << text;
}

} // namespace NorvikPrivacyConsentUI::Testing
