// Where the evidence shared by Vistrel's platform detection and Tarnel lives:
// the BIOS feature-byte file and the test marker folder.
#pragma once

#include <cstddef>
#include <string_view>

namespace Tarnel {

inline constexpr std::string_view kFeatureByteFile = "C:\\Norvik\\BIN\\qtarn_bbv2.ini";
inline constexpr std::string_view kFeatureByteSection = "BIOS Strings";
inline constexpr std::string_view kFeatureByteKey = "FeatureByte";
// Read into 1024 UTF-16 units, so a value is cut to 1023.
inline constexpr std::size_t kFeatureByteBufferUnits = 1024;

// A folder of this name in the common application-data folder; a file of the
// same name does not count.
inline constexpr std::string_view kTestMarkerFolderName = "NorvikVistrel.test";

} // namespace Tarnel
