// Fixture for tests that load markup: a fresh state root whose package
// content folder the test writes files into.
#pragma once

#include "Platform/testsupport/TempStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Platform::Xaml::Testing {

class PackageContentTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1); }
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    void Write(const std::string& relative, const std::string& text)
    {
        auto path = Root() / "appx" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

} // namespace Platform::Xaml::Testing
