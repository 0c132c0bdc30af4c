/*
 * Checks the client's small helpers: the version text in the digits of the UI language, the layout
 * direction, resource texts with a fallback, and commands bound to weakly held objects. The
 * language, package version and resource folder are state of the whole process, so the tests set
 * them through test hooks or the environment before they call a helper.
 */
#include "Norvik.AmporaClient/Helpers/AppVersion.h"
#include "Norvik.AmporaClient/Helpers/CommandHandler.h"
#include "Norvik.AmporaClient/Helpers/DelegateCommand.h"
#include "Norvik.AmporaClient/Helpers/ResourceHandler.h"
#include "Platform/core/ProjectVersion.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/ApplicationLanguages.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Platform/winrt/ResourceLoader.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Norvik::AmporaClient::Testing {
namespace {

using Helpers::AppVersion;
using Helpers::ResourceHandler;

class HelpersTest : public Platform::Testing::PlatformTest {
protected:
    // The variable belongs to the process: left set, it would point later tests at this test's
    // resource folder.
    void TearDown() override { ::unsetenv("NORVIK_PACKAGE_CONTENT"); }

    static void UiLanguage(std::string language)
    {
        Platform::WinRT::SetPreferredLanguagesForTest({std::move(language)});
        // Reset after the new list is in place, so that values worked out for an earlier language
        // are not kept.
        Platform::WinRT::ResourceContext::ResetGlobalQualifierValues();
    }
};

TEST_F(HelpersTest, TheVersionIsWrittenInTheDigitsOfTheUiLanguage)
{
    Platform::SetPackageVersionForTest({3, 1, 23, 0});
    struct Case {
        const char* language;
        const char* text;
    };
    for (const Case& c : {Case{"ar-SA", "\u06F3.\u06F1.\u06F2\u06F3.\u06F0"}, Case{"ar", "\u06F3.\u06F1.\u06F2\u06F3.\u06F0"},
                          Case{"he-IL", "3.1.23.0"}, Case{"en-US", "3.1.23.0"}}) {
        SCOPED_TRACE(c.language);
        UiLanguage(c.language);
        EXPECT_EQ(AppVersion::GetAppVersion(), c.text);
    }
    UiLanguage("ar-EG");
    // Each digit becomes U+06F0 plus its value, so 9 gives U+06F9; letters, hyphen and space pass
    // through.
    EXPECT_EQ(AppVersion::ConvertToArabic("v0-9 x"), "v\u06F0-\u06F9 x");
}

TEST_F(HelpersTest, ThePackageCarriesTheSystemsVersion)
{
    Platform::ResetPackageIdentityForTest();
    EXPECT_EQ(AppVersion::GetAppVersion(), Platform::ProjectVersion);
}

TEST_F(HelpersTest, OnlyALeftToRightQualifierGivesLeftToRight)
{
    UiLanguage("en-US");
    EXPECT_EQ(ResourceHandler::Instance().GetLayoutDirection(), Platform::Xaml::FlowDirection::LeftToRight);
    UiLanguage("ar-SA");
    EXPECT_EQ(ResourceHandler::Instance().GetLayoutDirection(), Platform::Xaml::FlowDirection::RightToLeft);
}

TEST_F(HelpersTest, AnEmptyResourceTextGivesTheFallback)
{
    const auto folder = Root() / "appx" / "Strings" / "en-US";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Resources.resw") << R"(<root><data name="CloseText"><value></value></data>)"
                                                R"(<data name="txt_Peak_KrelSignError"><value>Not signed</value></data></root>)";
    ::setenv("NORVIK_PACKAGE_CONTENT", (Root() / "appx").c_str(), 1);
    const auto& resources = ResourceHandler::Instance();
    // An entry with an empty value and a missing key give the same result: the fallback, or an
    // empty string without one.
    EXPECT_EQ(resources.ResourceText("CloseText", "Close"), "Close");
    EXPECT_EQ(resources.ResourceText("NoSuchKey", "Close"), "Close");
    EXPECT_EQ(resources.ResourceText("NoSuchKey"), "");
    EXPECT_EQ(resources.ResourceText("txt_Peak_KrelSignError", "Close"), "Not signed");
}

TEST_F(HelpersTest, CommandsRunOnALivingTargetOnly)
{
    struct Model {
        int runs = 0;
        std::any last;
        void Apply() { ++runs; }
    };
    // The commands get weak pointers, so this shared pointer alone keeps the model alive.
    auto model = std::make_shared<Model>();
    Helpers::DelegateCommand apply(std::weak_ptr<Model>(model), &Model::Apply);
    Helpers::CommandHandler take(std::weak_ptr<Model>(model), [](Model& m, const std::any& parameter) {
        ++m.runs;
        m.last = parameter;
    });
    EXPECT_TRUE(apply.IsEnabled());
    EXPECT_TRUE(apply.CanExecute(std::string("ignored")));
    // The bound method takes no argument, so 42 is dropped; the run still counts.
    apply.Execute(42);
    take.Execute(std::string("row 3"));
    EXPECT_EQ(model->runs, 2);
    EXPECT_EQ(std::any_cast<std::string>(model->last), "row 3");

    int changed = 0;
    const auto token = take.AddCanExecuteChanged([&](const Helpers::CommandHandler&) { ++changed; });
    take.OnCanExecuteChanged();
    EXPECT_EQ(changed, 1);

    model.reset();
    EXPECT_FALSE(apply.CanExecute());
    EXPECT_FALSE(take.CanExecute());
    // Executing without a target must return quietly; the model is gone, so the check is that
    // nothing crashes.
    apply.Execute();
    take.Execute(std::string("gone"));
}

} // namespace
} // namespace Norvik::AmporaClient::Testing
