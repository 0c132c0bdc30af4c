// The step of every file-reading target: the input written whole as the file
// the reader opens, so it sees exactly the input.
#pragma once

#include <string>
#include <string_view>

namespace Fuzz {

// Writes `bytes` to the file at `windowsPath` (under the fuzz state root),
// making its folder; aborts when it cannot, since no input would then be read.
// Gives `windowsPath` back for the reader.
std::string WriteInputFile(const std::string& windowsPath, std::string_view bytes);

} // namespace Fuzz
