// A folder of numbered pictures served to the pages: "<prefix><digits>.png"
// answers that file of the folder. Nothing else of the folder is served: no
// other name, no "..", no sub-folder, no link leading elsewhere. The program
// says which folder; the host knows nothing of what the pictures show.
#pragma once

#include <filesystem>
#include <string>

namespace Platform {

class HtmlHost;

// "<digits>.png" with 1 to 10 digits and no leading zero (but "0.png").
[[nodiscard]] bool IsNumberedPngName(const std::string& name);

// Before the host starts: "<prefix><digits>.png" serves <folder>/<digits>.png
// when it is a regular file there.
void ServeNumberedPngs(HtmlHost& host, std::string prefix, std::filesystem::path folder);

} // namespace Platform
