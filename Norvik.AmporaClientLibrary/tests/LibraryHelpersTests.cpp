/*
 * Covers the small helpers: the static logging calls, commands bound to a view model, the version
 * strings of the main executable and the support address. The logging tests work on the shared
 * logger and its static counter, which they expect to start at zero, and they prove what was
 * recorded by reading the saved file. The command tests centre on lifetime, since a command refers
 * to its view model only weakly.
 */
#include "Norvik.AmporaClientLibrary/Helpers/AppVersion.h"
#include "Norvik.AmporaClientLibrary/Helpers/DelegateCommand.h"
#include "Norvik.AmporaClientLibrary/Helpers/FileLogger.h"
#include "Norvik.AmporaClientLibrary/Helpers/SupportPageLink.h"
#include "Platform/files/FileSystem.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/modules/VersionResources.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>


namespace Norvik::AmporaClientLibrary::Testing {
namespace {

using Helpers::DelegateCommand;
using Helpers::FileLogger;
using Platform::Tracing::LoggingLevel;

class LibraryHelpersTest : public Platform::Testing::PlatformTest {
protected:
    // What the library logger's session recorded so far, saved and read back.
    static std::string SavedLog()
    {
        // Saving closes the session, so this belongs after the last message of a test. No file and
        // an unreadable file both give an empty string.
        const auto path = FileLogger::Instance().CloseSessionSaveFinalLogFile().get();
        return path ? Platform::ReadWholeFile(*path).value_or(std::string()) : std::string();
    }
};

TEST_F(LibraryHelpersTest, MessagesAreNumberedFromOneAndWarningsFollowTheLevel)
{
    FileLogger::LogWarning("first"); // makes the logger
    FileLogger::Log("second", LoggingLevel::Error);
    FileLogger::LogLevel = 3;
    // At level 3 a warning is filtered out before it is numbered, so the counter stays at 2 and
    // the log has no gap.
    FileLogger::LogWarning("hidden");
    const std::string log = SavedLog();
    EXPECT_NE(log.find("Message=1: first"), std::string::npos) << log;
    EXPECT_NE(log.find("Message=2: second"), std::string::npos) << log;
    EXPECT_EQ(log.find("hidden"), std::string::npos);
    EXPECT_EQ(FileLogger::MessageIndex, 2);
}

TEST_F(LibraryHelpersTest, AMessageAfterDisposeIsDroppedAndASecondDisposeDoesNothing)
{
    FileLogger::Log("kept", LoggingLevel::Information);
    FileLogger::Instance().Dispose();
    // Instance() goes on returning the disposed logger instead of making a new one, so later
    // messages are dropped without using up a number.
    EXPECT_FALSE(FileLogger::Instance().IsLoggingEnabled());
    FileLogger::Log("dropped", LoggingLevel::Information);
    FileLogger::LogWarning("dropped too");
    EXPECT_EQ(FileLogger::MessageIndex, 1);
    EXPECT_NO_THROW(FileLogger::Instance().Dispose());
    EXPECT_NO_THROW(FileLogger::Instance().Dispose(true));
}

TEST_F(LibraryHelpersTest, DisposingWithoutReleaseKeepsTheSessionButDropsMessages)
{
    FileLogger::Log("kept", LoggingLevel::Information);
    FileLogger::Instance().Dispose(false);
    // The session is still there, yet the logger counts as disposed: the enabled state alone does
    // not tell whether a message will be recorded.
    EXPECT_TRUE(FileLogger::Instance().IsLoggingEnabled());
    FileLogger::Log("dropped", LoggingLevel::Information);
    EXPECT_EQ(FileLogger::MessageIndex, 1);
}

// The smallest view model a command can hold: it counts the runs it is given.
struct CountingViewModel {
    explicit CountingViewModel(int& runs) : runs(runs) {}
    void Apply() { ++runs; }
    // Refers to a counter owned by the test, so the runs can still be read after the model is
    // destroyed.
    int& runs;
};

TEST_F(LibraryHelpersTest, ACommandAlwaysRunsItsHandlerAndRaisesOnlyToSubscribers)
{
    int runs = 0;
    const auto model = std::make_shared<CountingViewModel>(runs);
    DelegateCommand command{std::weak_ptr(model), &CountingViewModel::Apply};
    EXPECT_TRUE(command.IsEnabled());
    EXPECT_TRUE(command.CanExecute());
    EXPECT_TRUE(command.CanExecute(std::any(42)));
    command.Execute();
    // The argument is accepted and ignored, whatever its type; the handler takes none.
    command.Execute(std::any(std::string("ignored")));
    EXPECT_EQ(runs, 2);
    command.OnCanExecuteChanged(); // nobody listens: nothing happens
    const DelegateCommand* sender = nullptr;
    {
        // The subscription ends with this token at the closing brace, which is why the later raise
        // leaves the sender null.
        const auto token = command.AddCanExecuteChanged([&](const DelegateCommand& s) { sender = &s; });
        command.OnCanExecuteChanged();
        EXPECT_EQ(sender, &command);
    }
    sender = nullptr;
    command.OnCanExecuteChanged();
    EXPECT_EQ(sender, nullptr);
}

TEST_F(LibraryHelpersTest, ACommandOfADestroyedViewModelDoesNothingAndCannotExecute)
{
    int runs = 0;
    auto model = std::make_shared<CountingViewModel>(runs);
    const DelegateCommand byMember{std::weak_ptr(model), &CountingViewModel::Apply};
    // Both ways of binding, by member function and by callable, have to check the weak reference
    // before they run.
    const DelegateCommand byCallable{std::weak_ptr(model), [](CountingViewModel& target) { target.Apply(); }};
    // The commands alone do not keep their view model alive.
    const std::weak_ptr<CountingViewModel> watch = model;
    model.reset();
    ASSERT_TRUE(watch.expired());
    for (const DelegateCommand* command : {&byMember, &byCallable}) {
        EXPECT_FALSE(command->CanExecute());
        // Called although CanExecute said no, because Execute has to check for itself: the model
        // may vanish between the two calls.
        command->Execute();
    }
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing

namespace Norvik::AmporaClientLibrary::Testing {
namespace {

TEST_F(LibraryHelpersTest, CompanyAndCopyrightComeFromTheMainExecutablesVersionResource)
{
    using Helpers::AppVersion;
    EXPECT_EQ(AppVersion::MainExecutablePath(),
              "C:\\Program Files\\WindowsApps\\ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd\\Ampora.exe");
    EXPECT_EQ(AppVersion::GetAppCompany(), ""); // no version resource
    Platform::FileVersionInfo info;
    info.Strings = {{"CompanyName", "Norvik Inc."}, {"LegalCopyright", "(c) Norvik"}, {"FileDescription", "Ampora"}};
    // Registered in a different letter case than the path above, to show that the lookup ignores
    // case as Windows paths do.
    Platform::SetFileVersionInfo("c:\\program files\\windowsapps\\zk4m9t3p.norvikampora_q7m2xk8rtb3wd\\AMPORA.EXE", info);
    EXPECT_EQ(AppVersion::GetAppCompany(), "Norvik Inc.");
    EXPECT_EQ(AppVersion::GetAppCopyright(), "(c) Norvik");
}

TEST_F(LibraryHelpersTest, TheSupportAddressTakesOnlyAWebSiteFromItsSetting)
{
    using Helpers::SupportPageLink;
    auto settings = Platform::ApplicationData::LocalSettings();
    // Only http and https with a host are taken; other schemes and a bare scheme fall back to the
    // default. The scheme is compared without regard to case but kept as written, and a trailing
    // slash is not doubled.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "https://support.norvik.example/in-en"},
        {"https://help.norvik.example/", "https://help.norvik.example/in-en"},
        {"HTTP://help.norvik.example", "HTTP://help.norvik.example/in-en"},
        {"file:///etc/passwd", "https://support.norvik.example/in-en"},
        {"ms-settings:", "https://support.norvik.example/in-en"},
        {"https://", "https://support.norvik.example/in-en"},
    };
    for (const auto& [site, address] : cases) {
        // The case without a setting has to come first, since each later entry stays in the
        // settings until the next one overwrites it.
        if (site) {
            settings.Insert(SupportPageLink::SettingKey, std::string(site));
        }
        EXPECT_EQ(SupportPageLink::NorvikSupportPageLink(), address) << (site ? site : "none");
    }
}

} // namespace
} // namespace Norvik::AmporaClientLibrary::Testing
