/*
 * Checks the product with and without its WinRT extension library. One test copies the library
 * into the simulated program folder before the product starts, drives the startup preference, then
 * reads back the record the library keeps of the calls made to it. The other leaves the library
 * out and expects a normal start.
 */
#include "Vistrel/core/plugins/IPreference.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/shell/tests/ShellFixture.h"
#include "Vistrel/core/system/WRTExtension.h"

#include "Platform/files/WindowsPath.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using RecordProc = const char* (*)();

// Lumira's extension library laid into the program folder, as `make run` does.
class ExtensionTest : public Testing::ShellTest {
protected:
    void LayExtension()
    {
        // The Windows path is mapped to the place on disk that stands for it, so the product can
        // load the library by its usual path. This must be done before Init.
        const auto folder = *Platform::MapWindowsPath("C:\\Program Files\\Norvik Vistrel");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(WRTEXTENSION_LIBRARY, folder / "WRTExtension.dll");
    }

    static std::string Record()
    {
        // The function is looked up by name and cast, so the compiler cannot check RecordProc
        // against the library; the two must be kept in step by hand.
        auto record = reinterpret_cast<RecordProc>(Platform::GetProcAddress(GetWRTExtension(), "WRTExtensionRecord"));
        return record != nullptr ? std::string(record()) : std::string("no record");
    }
};

TEST_F(ExtensionTest, TheProductSetsUpVoiceCommandsAndThePreferenceTheStartupTask)
{
    LayExtension();
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    ASSERT_NE(GetWRTExtension(), nullptr);
    auto* preferences = dynamic_cast<IPreference*>(app.GetProduct()->GetPlugin(PluginIds::Preferences));
    ASSERT_NE(preferences, nullptr);
    preferences->SetRunAtStartup(false);
    // The record is compared whole, so it also proves the order and that no further call was made.
    // The 0 is the false passed to SetRunAtStartup.
    EXPECT_EQ(Record(), "InitVoiceCommand VistrelVoiceCommands.xml\nEnableStartupTask 0 VistrelStartupTask\n");
    EXPECT_EQ(UserAppKey()->GetString("run_at_startup"), "0");
    // The all-in-one line writes no Run value.
    EXPECT_FALSE(Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
    app.Exit();
}

TEST_F(ExtensionTest, WithoutTheLibraryTheProductStartsAllTheSame)
{
    App app([](App& a) { return std::make_unique<Product>(&a); });
    app.Init();
    EXPECT_EQ(GetWRTExtension(), nullptr);
    // The missing library is tolerated: the handle stays null and the product still reaches
    // Running.
    EXPECT_EQ(app.GetProduct()->GetRunState(), IProduct::Running);
    app.Exit();
}

} // namespace
} // namespace Lumira
