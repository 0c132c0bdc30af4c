/*
 * Creates folders, moves files and raises the suspend and resume events of the app. The storage
 * calls return operations whose get() delivers the result or throws the failure. The lifecycle
 * part registers handlers and raises events by hand, so their effects can be checked straight
 * after the raise.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppLifecycle.h"
#include "Platform/winrt/StorageFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Platform {
namespace {

class StorageLifecycleTests : public Testing::PlatformTest {
protected:
    // The stream is a temporary that closes at the end of its statement, so the content is on disk
    // before the StorageFile is made.
    StorageFile MakeFile(const std::string& name, const char* content)
    {
        const auto path = Root() / name;
        std::ofstream(path) << content;
        return StorageFile(path);
    }
};

TEST_F(StorageLifecycleTests, CreateFolderOpensAnExistingOne)
{
    const auto local = StorageFolder::LocalFolder();
    const auto made = local.CreateFolderAsync("AmporaCLientLibrary_LogFiles", CreationCollisionOption::OpenIfExists).get();
    const auto again = local.CreateFolderAsync("AmporaCLientLibrary_LogFiles", CreationCollisionOption::OpenIfExists).get();
    EXPECT_EQ(made.Path(), again.Path());
    EXPECT_TRUE(std::filesystem::is_directory(made.Path()));
    // The folder exists by now, so the same name fails once the option forbids opening it.
    EXPECT_THROW(local.CreateFolderAsync("AmporaCLientLibrary_LogFiles", CreationCollisionOption::FailIfExists).get(),
                 std::runtime_error);
    // A name that climbs out of the parent folder is refused, even with the lenient option.
    EXPECT_THROW(local.CreateFolderAsync("../out", CreationCollisionOption::OpenIfExists).get(), std::runtime_error);
}

TEST_F(StorageLifecycleTests, MoveNeverReplacesAnExistingFile)
{
    const auto folder = StorageFolder::LocalFolder().CreateFolderAsync("logs", CreationCollisionOption::OpenIfExists).get();
    auto first = MakeFile("a.etl", "first");
    first.MoveAsync(folder, "Log-1.etl").get();
    // A successful move also updates the StorageFile, whose path now names the new place.
    EXPECT_EQ(first.Path(), (std::filesystem::path(folder.Path()) / "Log-1.etl").string());

    auto second = MakeFile("b.etl", "second");
    // The target name is taken, so the move must fail and leave both files alone: the old content
    // under the target name and the second file at its source.
    EXPECT_THROW(second.MoveAsync(folder, "Log-1.etl").get(), std::runtime_error);
    std::ifstream kept(first.Path());
    std::string text;
    // Reading with >> stops at white space, which is enough for the single word stored.
    kept >> text;
    EXPECT_EQ(text, "first");
    EXPECT_TRUE(std::filesystem::exists(second.Path()));
}

TEST_F(StorageLifecycleTests, MoveFaultFailsTheMove)
{
    const auto folder = StorageFolder::LocalFolder();
    auto file = MakeFile("c.etl", "x");
    SetStorageMoveFaultForTest(true);
    EXPECT_THROW(file.MoveAsync(folder, "c.etl").get(), std::runtime_error);
}

TEST_F(StorageLifecycleTests, SuspendingCompletesOnlyWhenEveryDeferralIs)
{
    std::shared_ptr<SuspendingDeferral> kept;
    // The handler returns while its deferral is still held in "kept", which is what keeps the
    // operation incomplete after RaiseSuspending.
    auto token = AppLifecycle::AddSuspending([&](const std::shared_ptr<SuspendingOperation>& operation) {
        kept = operation->GetDeferral();
    });
    const auto operation = AppLifecycle::RaiseSuspending();
    EXPECT_FALSE(operation->IsComplete());
    kept->Complete();
    // Completing the same deferral again must do no harm; the operation still ends up complete.
    kept->Complete();
    EXPECT_TRUE(operation->IsComplete());

    int resumed = 0;
    auto resuming = AppLifecycle::AddResuming([&] { ++resumed; });
    AppLifecycle::RaiseResuming();
    // Reset ends the registration, so the second raise does not reach the handler and the count
    // stays at 1.
    resuming.Reset();
    AppLifecycle::RaiseResuming();
    EXPECT_EQ(resumed, 1);
}

} // namespace
} // namespace Platform
