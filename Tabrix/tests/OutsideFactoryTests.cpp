/*
 * Tests how the library finds and keeps factories of classes outside it, and how the RPC client's
 * answers shape a read. A fake client replaces Sorvith.RpcClient and takes its status, reply or
 * error from state in the fixture, where it also counts its factories and calls. Those counts show
 * whether a factory was kept between reads or obtained again. The last test uses no fake and
 * follows the search for a library in the program's folder.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibrary.h"
#include "Tabrix/OutsideFactories.h"
#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Tabrix {
namespace {

using namespace Tabrix::Testing;
using Platform::Sorvith::IRpcClientStatics;
using Platform::WinRT::IAgileObject;
using Platform::WinRT::IInspectable;
using Platform::WinRT::MakeObject;
using Platform::WinRT::RuntimeClass;

// How the stand-in RPC client answers, and how many of its factories exist.
struct FakeRpcClientState {
    std::int32_t status = 0;
    std::u16string reply = u"{\"result\":\"AQI=\"}";
    HRESULT raise = S_OK;
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> calls{0};
};

// `Extra` decides whether the fake is agile: with IAgileObject its factory may be kept between
// reads, with nothing it is obtained each time.
template <class... Extra>
class FakeRpcClient final
    : public RuntimeClass<FakeRpcClient<Extra...>, IActivationFactory, IRpcClientStatics, Extra...> {
public:
    explicit FakeRpcClient(FakeRpcClientState& state) : state_(state) { ++state_.created; }
    ~FakeRpcClient() override { ++state_.destroyed; }

    std::u16string GetRuntimeClassName() override { return u"Sorvith.RpcClient"; }
    ComPtr<IInspectable> ActivateInstance() override { Platform::WinRT::ThrowHResult(E_NOTIMPL, "none"); }

    std::int32_t ExecuteCommandWithEndpoint(const std::u16string&, const std::u16string&, std::uint32_t,
                                            const std::u16string&, std::u16string& resultMessage) override
    {
        ++state_.calls;
        // The call is counted first and the error raised before the reply is written, as when no
        // answer came.
        if (FAILED(state_.raise))
            Platform::WinRT::ThrowHResult(state_.raise, "The RPC server is unavailable.");
        // The reply is filled in whatever the status is, so a test can pair a good reply with a
        // failed status.
        resultMessage = state_.reply;
        return state_.status;
    }

private:
    FakeRpcClientState& state_;
};

class OutsideFactoryTest : public Platform::Testing::PlatformTest {
protected:
    // A kept fake would outlive the state it counts into.
    ~OutsideFactoryTest() override { ReleaseOutsideRpcClientStatics(); }

    template <class... Extra>
    void UseFake()
    {
        // The lambda builds a new fake on each request to the platform, so `created` equals the
        // number of requests.
        Platform::WinRT::ReplacePlatformClassForTest(u"Sorvith.RpcClient", [this] {
            return ComPtr<IActivationFactory>(MakeObject<FakeRpcClient<Extra...>>(fake));
        });
    }

    // Members outlive the destructor's body, so the counters still exist when the kept factory is
    // released there.
    FakeRpcClientState fake;
};

TEST_F(OutsideFactoryTest, ErrorRaisedByTheRpcClientEndsTheRead)
{
    UseFake<IAgileObject>();
    fake.raise = MakeHResult(0x800706BAu);
    auto failure = FailureOf([] { Statics()->ReadRawData(); });
    EXPECT_EQ(failure.code, MakeHResult(0x800706BAu));
    EXPECT_EQ(failure.message, "The RPC server is unavailable.");
    EXPECT_EQ(FailureOf([] { Statics()->ReadQWord(1, 2); }).code, MakeHResult(0x800706BAu));
}

TEST_F(OutsideFactoryTest, StatusOtherThanZeroGivesAnEmptyListWhateverTheReply)
{
    UseFake<IAgileObject>();
    fake.status = 1;
    EXPECT_EQ(Statics()->ReadRawData()->Size(), 0u);
    // A well-formed reply with one member, 5. It is ignored under status 1 and read under status
    // 0, so the status alone makes the difference.
    fake.reply = u"{\"result\":{\"instance\":1,\"1\":5}}";
    EXPECT_EQ(Statics()->ReadWord(1, 2)->Size(), 0u);
    fake.status = 0;
    EXPECT_EQ(Items(Statics()->ReadWord(1, 2)), std::vector<std::uint16_t>{5});
}

TEST_F(OutsideFactoryTest, AgileFactoryIsKeptUntilTheLibraryMayUnload)
{
    UseFake<IAgileObject>();
    EXPECT_EQ(Statics()->ReadRawData()->Size(), 2u);
    EXPECT_EQ(Statics()->ReadRawData()->Size(), 2u);
    // Two reads, one factory: the second read used the kept one.
    EXPECT_EQ(fake.created, 1);
    EXPECT_EQ(fake.destroyed, 0);

    // The lists above were temporaries, so no object is left. The call does more than answer: it
    // also releases the kept factory, and the next read has to obtain another.
    EXPECT_EQ(CanUnloadNow(), S_OK);
    EXPECT_EQ(fake.destroyed, 1) << "released when no object of the library lives";

    EXPECT_EQ(Statics()->ReadRawData()->Size(), 2u);
    EXPECT_EQ(fake.created, 2);
}

TEST_F(OutsideFactoryTest, FactoryThatIsNotAgileIsObtainedForEveryRead)
{
    UseFake<>();
    auto statics = Statics();
    statics->ReadRawData();
    statics->ReadRawData();
    EXPECT_EQ(fake.created, 2);
    EXPECT_EQ(fake.destroyed, 2);
    EXPECT_EQ(fake.calls, 2);
}

TEST_F(OutsideFactoryTest, FallbackLoadsOnlyFromTheProgramsOwnFolder)
{
    namespace fs = std::filesystem;
    const fs::path programFolder = Root() / "program";
    fs::create_directories(programFolder);
    Platform::WinRT::SetProgramFolderForTest(programFolder);

    // Not registered anywhere and no "libTabrix.so" in the program's folder: the
    // runtime's own error, even though the library lies in the build tree.
    auto failure = FailureOf([] { ActivateOutsideFactory<IActivationFactory>(u"Tabrix.SMBiosBytes"); });
    EXPECT_EQ(failure.code, REGDB_E_CLASSNOTREG);
    EXPECT_NE(failure.message.find("Tabrix.SMBiosBytes"), std::string::npos) << failure.message;

    // The file takes its name from the class name up to the last dot: "Tabrix.SMBiosBytes" leads
    // to libTabrix.so.
    fs::copy_file(TABRIX_LIBRARY_PATH, programFolder / "libTabrix.so");
    auto factory = ActivateOutsideFactory<IActivationFactory>(u"Tabrix.SMBiosBytes");
    EXPECT_EQ(factory->GetRuntimeClassName(), u"Tabrix.SMBiosBytes");

    // Each shorter prefix is tried; a library that refuses the name gives the first error.
    EXPECT_EQ(FailureOf([] { ActivateOutsideFactory<IActivationFactory>(u"Tabrix.Extra.SMBiosBytes"); }).code,
              REGDB_E_CLASSNOTREG);
}

} // namespace
} // namespace Tabrix
