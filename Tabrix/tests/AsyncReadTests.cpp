/*
 * Checks that an asynchronous read has already ended when its operation is returned and that it
 * carries what the synchronous read gives, whether list or failure. The fixture puts a simulated
 * service behind the RPC client; the failure tests then take the client class away or install a
 * scripted server instead. No test waits or polls, because status, results and handler are all
 * settled on the calling thread.
 */
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibrary.h"
#include "Simulators/service/ServiceRpcServer.h"
#include "Simulators/service/SimulatedService.h"
#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

namespace Tabrix {
namespace {

using namespace Tabrix::Testing;
using Platform::WinRT::AsyncStatus;

class AsyncReadTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { Simulators::Service::InstallServiceInProcess(service); }

    template <class List>
    ComPtr<List> ResultOf(const ComPtr<ListOperation<List>>& operation)
    {
        // These checks do not stop the test, since gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_EQ(operation->Status(), AsyncStatus::Completed);
        EXPECT_EQ(operation->ErrorCode(), S_OK);
        return operation->GetResults();
    }

    Simulators::Service::SimulatedService service;
};

TEST_F(AsyncReadTest, AsynchronousFormsHaveEndedWithTheSynchronousResult)
{
    auto statics = Statics();
    // Each side is a read of its own with its own list object, so contents are compared and not
    // pointers.
    EXPECT_EQ(Items(ResultOf(statics->ReadRawData_Async())), Items(statics->ReadRawData()));
    EXPECT_EQ(StructureBytes(ResultOf(statics->ReadType_Async(2))), StructureBytes(statics->ReadType(2)));
    EXPECT_EQ(Items(ResultOf(statics->ReadString_Async(2, 5))), Items(statics->ReadString(2, 5)));
    EXPECT_EQ(Items(ResultOf(statics->ReadByte_Async(0, 20))), Items(statics->ReadByte(0, 20)));
    EXPECT_EQ(Items(ResultOf(statics->ReadWord_Async(2, 11))), Items(statics->ReadWord(2, 11)));
    EXPECT_EQ(Items(ResultOf(statics->ReadDWord_Async(0, 10))), Items(statics->ReadDWord(0, 10)));
    EXPECT_EQ(Items(ResultOf(statics->ReadQWord_Async(0, 10))), Items(statics->ReadQWord(0, 10)));

    auto operation = statics->ReadWord_Async(2, 11);
    auto first = operation->GetResults();
    EXPECT_EQ(operation->GetResults().Get(), first.Get()) << "one list, built once";
    operation->Cancel();
    EXPECT_EQ(operation->Status(), AsyncStatus::Completed) << "cancelling an ended operation changes nothing";
}

TEST_F(AsyncReadTest, FailedReadEndsTheOperationInTheErrorState)
{
    // No RPC client class anywhere: not on the platform, nothing in the program's folder.
    Platform::WinRT::RevokePlatformClassForTest(u"Sorvith.RpcClient");
    Platform::WinRT::SetProgramFolderForTest(Root());
    // Getting the factory needs no RPC client; the missing class shows only when a read asks for
    // it.
    auto statics = Statics();

    const auto syncFailure = FailureOf([&] { statics->ReadType(2); });
    EXPECT_EQ(syncFailure.code, REGDB_E_CLASSNOTREG);

    ComPtr<ListOperation<StructureList>> operation;
    // FailureOf gives S_OK when nothing is raised. ASSERT is used because the lines below
    // dereference the operation.
    ASSERT_EQ(FailureOf([&] { operation = statics->ReadType_Async(2); }).code, S_OK) << "the call itself succeeds";
    EXPECT_EQ(operation->Status(), AsyncStatus::Error);
    EXPECT_EQ(operation->ErrorCode(), REGDB_E_CLASSNOTREG);
    const auto resultFailure = FailureOf([&] { operation->GetResults(); });
    EXPECT_EQ(resultFailure.code, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(resultFailure.message, syncFailure.message);

    int calls = 0;
    // Capturing locals by reference works because the handler runs inside this call, while they
    // exist.
    operation->Completed([&](const ComPtr<ListOperation<StructureList>>& sender, AsyncStatus status) {
        ++calls;
        EXPECT_EQ(sender.Get(), operation.Get());
        EXPECT_EQ(status, AsyncStatus::Error);
    });
    EXPECT_EQ(calls, 1) << "the handler runs as soon as it is attached";
}

TEST_F(AsyncReadTest, OperationCarriesTheReadsOwnCode)
{
    auto scripted = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
    // The reply is valid JSON, so it passes the parse, but a single Base64 character carries only
    // 6 bits and cannot make a byte; the failure comes from the decoding step.
    scripted->ScriptCommand("NorvikSysInfoRpcEndpoint", "SMBiosService", 1, std::nullopt,
                            Platform::Rpc::CommandScript::Reply(R"({"result":"A"})"));
    Platform::Rpc::InstallInProcessServer(scripted);
    auto operation = Statics()->ReadRawData_Async();
    EXPECT_EQ(operation->ErrorCode(), E_INVALIDARG);
    EXPECT_EQ(FailureOf([&] { operation->GetResults(); }).message, "Base64Decode failed.");
}

} // namespace
} // namespace Tabrix
