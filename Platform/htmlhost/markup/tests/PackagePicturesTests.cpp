/*
 * Checks which paths resolve to a picture of the package, using a real folder with links that lead
 * within it, out of it and to markup.
 */
#include "Platform/htmlhost/markup/PackagePictures.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace Platform {
namespace {

class PackagePicturesTest : public Testing::PlatformTest {
protected:
    void SetUp() override
    {
        ::setenv("NORVIK_PACKAGE_CONTENT", package.c_str(), 1);
        std::filesystem::create_directories(package / "Assets");
        std::filesystem::create_directories(Root() / "outside");
        for (const char* name : {"Assets/Logo.png", "Assets/Photo.JPG", "Page.xaml"})
            std::ofstream(package / name) << name;
        std::ofstream(Root() / "outside" / "secret.png") << "secret";
        std::filesystem::create_symlink(Root() / "outside" / "secret.png", package / "Assets" / "Away.png");
        std::filesystem::create_symlink(package / "Assets" / "Logo.png", package / "Assets" / "Alias.png");
        std::filesystem::create_symlink(package / "Page.xaml", package / "Assets" / "Markup.png");
    }
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    // Resolved because the paths found have their links followed: a test root that itself lies
    // behind a link would make the same file compare unequal. Only Root() is resolved, since
    // canonical fails on a path that does not exist, and SetUp creates appx later.
    std::filesystem::path package = std::filesystem::canonical(Root()) / "appx";
};

TEST_F(PackagePicturesTest, OnlyPicturesThatLieInsideThePackageAreServed)
{
    struct Case {
        const char* path;
        std::optional<std::filesystem::path> file;
    };
    // The expected path is spelled as on disk, not as asked: Assets/photo.jpg gives
    // Assets/Photo.JPG. A link gives the file it leads to, so Alias.png gives Logo.png.
    const Case cases[] = {
        {"Assets/Logo.png", package / "Assets" / "Logo.png"},
        {"assets/LOGO.PNG", package / "Assets" / "Logo.png"},
        {"Assets/photo.jpg", package / "Assets" / "Photo.JPG"},
        {"Assets/Alias.png", package / "Assets" / "Logo.png"}, // a link within the package
        {"Assets/Away.png", std::nullopt},                     // a link out of it
        {"Assets/Markup.png", std::nullopt},                   // a picture's name on markup
        {"Page.xaml", std::nullopt},
        {"Assets", std::nullopt},
        {"Assets/Missing.png", std::nullopt},
        {"../outside/secret.png", std::nullopt},
        {"Assets//Logo.png", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackagePicturePath(c.path), c.file) << c.path;
}

} // namespace
} // namespace Platform
