// Fixture of the application's page tests: a fresh package folder holding
// the application's built markup and a small English string table, so each
// page loads as in the package and its texts are known to the test, and no
// page's readings left running when a test ends. This thread is the window's
// UI thread.
#pragma once

#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "Norvik.AmporaClient/tests/PumpUiUntil.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/xaml/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

namespace Norvik::AmporaClient::Testing {

template <class Base>
class PageFixture : public Base {
protected:
    using Base::Root;

    void SetUp() override
    {
        Base::SetUp();
        const auto appx = Root() / "appx";
        std::filesystem::create_directories(appx);
        std::filesystem::copy(PACKAGE_MARKUP_DIR, appx, std::filesystem::copy_options::recursive);
        ::setenv("NORVIK_PACKAGE_CONTENT", appx.c_str(), 1);
        Strings({});
        Platform::Xaml::Window::Dispatcher();
        Reset();
    }
    void TearDown() override
    {
        // A page's readings run on after the page went, on this test's state.
        EXPECT_TRUE(EndRunningPageWork()) << "a page's background work still runs";
        Reset();
        ::unsetenv("NORVIK_PACKAGE_CONTENT");
        Base::TearDown();
    }

    // The application's state and the client library's, which a test binary
    // may link without the files that register their process resets.
    static void Reset()
    {
        AppState::ResetForTest();
        AmporaClientLibrary::ViewModel::CommonViewModel::ResetSharedStateForTest();
    }

    // The package's English texts: the loading texts, the menu's headers and `more`.
    void Strings(std::initializer_list<std::pair<const char*, const char*>> more)
    {
        const auto folder = Root() / "appx" / "Strings" / "en-US";
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / "Resources.resw");
        out << "<root>";
        auto entry = [&out](const char* key, const char* value) {
            out << "<data name=\"" << key << "\"><value>" << value << "</value></data>";
        };
        entry("txtLoading", "Loading");
        entry("txt_LoadingString", "Still loading");
        entry("txtSystemControls", "System Controls");
        for (const auto& [key, value] : more)
            entry(key, value);
        out << "</root>";
    }

    static void PumpUiThread() { Platform::Xaml::Window::Dispatcher()->RunPending(); }

    // Counts the loading notices, so a test can wait until each one opened has closed.
    struct LoadingNotices {
        int opened = 0;
        int closed = 0;
        Platform::EventToken open = ViewModel::CommonViewModel::LoadingBarActivated.Add([this] { ++opened; });
        Platform::EventToken close = ViewModel::CommonViewModel::LoadingBarDeactivated.Add([this] { ++closed; });
        bool Settled(int atLeast = 1) const { return opened >= atLeast && opened == closed; }
    };
};

using PageTest = PageFixture<Platform::Testing::PlatformTest>;

} // namespace Norvik::AmporaClient::Testing
