// The package's version as text, "major.minor.build.revision" (outside a
// package it throws the platform's failure), and the company name and legal
// copyright of the package's main executable, Ampora.exe in the
// installed package folder, read from its version resource ("" when it has
// none).
#pragma once

#include <string>

namespace Norvik::AmporaClientLibrary::Helpers {

class AppVersion {
public:
    static std::string GetAppVersion();
    static std::string GetAppCompany();
    static std::string GetAppCopyright();
    // The Windows path of the package's main executable.
    static std::string MainExecutablePath();
};

} // namespace Norvik::AmporaClientLibrary::Helpers
