// The package's version as text, "major.minor.build.revision". Outside a
// package it throws the platform's failure.
#pragma once

#include <string>

namespace Norvik::AmporaClientLibrary::Helpers {

class AppVersion {
public:
    static std::string GetAppVersion();
};

} // namespace Norvik::AmporaClientLibrary::Helpers
