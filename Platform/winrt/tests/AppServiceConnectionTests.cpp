/*
 * Exercises connections that carry requests and answers between two ends, first as an in-process
 * pair and then over a listener's socket. A handler on the receiving end gets a request object and
 * answers it, which completes the future the sender holds. The tests cover both directions,
 * timeouts, closing and refused opens. The last ones bypass the connection class on one side and
 * write raw JSON frames, to show that malformed input costs a single frame or connection and not
 * the listener. Where a listener is used, Accept runs on its own thread because opening waits for
 * the service's answer.
 */
#include "Platform/core/StateRoot.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/AppServiceChannels.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/PackageIdentity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Platform {
namespace {

// Also written out inside the raw open frames further down. Change both together, or those frames
// would be refused for naming another service and would no longer test the faulty field.
constexpr const char* kService = "NorvikAmporaAppService";

ValueSet Message(std::string request)
{
    ValueSet set;
    set.Insert("request", std::move(request));
    return set;
}

// Answers every request with its "request" text under "response".
void Echo(AppServiceConnection& connection)
{
    // Runs its expectations inside the handler. The second send checks that a request takes one
    // answer: the first succeeds, the repeat reports Failure and must not reach the sender.
    connection.AddRequestReceived([](const std::shared_ptr<AppServiceRequest>& request) {
        ValueSet reply;
        reply.Insert("response", request->Message().TryGetString("request").value_or(""));
        // A boolean beside the string, so that a test can see the type survive the trip and not
        // just the text.
        reply.Insert("qev", false);
        EXPECT_EQ(request->SendResponseAsync(reply).get(), AppServiceResponseStatus::Success);
        EXPECT_EQ(request->SendResponseAsync(reply).get(), AppServiceResponseStatus::Failure);
    });
}

class AppServiceConnectionTest : public Testing::PlatformTest {};

TEST_F(AppServiceConnectionTest, InProcessPairCarriesRequestAndAnswer)
{
    // The first end returned is the host's and the second the caller's. Each one reports the
    // family of its peer, which is why serving answers "Caller.Family" at the end of the test.
    auto [serving, calling] = AppServiceConnection::CreateInProcessPair(kService, "Host.Family", "Caller.Family");
    Echo(*calling);
    const auto response = serving->SendMessageAsync(Message("getKrel")).get();
    EXPECT_EQ(response.Status, AppServiceResponseStatus::Success);
    EXPECT_EQ(response.Message.TryGetString("response"), "getKrel");
    // The optional is compared with false, so a lost key fails too: an empty optional does not
    // equal false.
    EXPECT_EQ(response.Message.TryGetBoolean("qev"), false);
    EXPECT_EQ(serving->CallerPackageFamilyName(), "Caller.Family");
    EXPECT_EQ(calling->CallerPackageFamilyName(), "Host.Family");
}

TEST_F(AppServiceConnectionTest, ARequestBeforeAnyHandlerWaitsForTheFirstOne)
{
    auto [serving, calling] = AppServiceConnection::CreateInProcessPair(kService, "Host.Family", "Caller.Family");
    // Sent while the other end has no handler. The request has to be kept, not failed, so that the
    // handler Echo adds next can still answer it.
    auto response = calling->SendMessageAsync(Message("SetECStartTime"));
    Echo(*serving); // a served task subscribes only once its run has begun
    const auto answer = response.get();
    EXPECT_EQ(answer.Status, AppServiceResponseStatus::Success);
    EXPECT_EQ(answer.Message.TryGetString("response"), "SetECStartTime");
}

TEST_F(AppServiceConnectionTest, AnUnansweredMessageFailsAfterTheBoundedWait)
{
    auto [serving, calling] = AppServiceConnection::CreateInProcessPair(kService, "Host.Family", "Caller.Family");
    // Lets the test clock move by itself, so the response timeout passes in clock time without the
    // test sitting through it.
    TestClock().SetAutoAdvance(true);
    const auto before = TestClock().TickCount64();
    const auto response = serving->SendMessageAsync(Message("getKrel")).get();
    EXPECT_EQ(response.Status, AppServiceResponseStatus::Failure);
    EXPECT_EQ(response.Message.Size(), 0u);
    // Checks the lower bound alone: giving up early would cut off a slow but valid answer.
    EXPECT_GE(TestClock().TickCount64() - before, static_cast<std::uint64_t>(kAppServiceResponseTimeout.count()));
}

TEST_F(AppServiceConnectionTest, ClosingEndsPendingSendsAndTellsTheOtherEnd)
{
    auto [serving, calling] = AppServiceConnection::CreateInProcessPair(kService, "Host.Family", "Caller.Family");
    std::atomic<int> closedSeen{0};
    serving->AddServiceClosed([&](AppServiceClosedStatus) { ++closedSeen; });
    // Keeps the request alive after its handler returns, so it stays unanswered until the other
    // end closes.
    std::shared_ptr<AppServiceRequest> held;
    calling->AddRequestReceived([&](const std::shared_ptr<AppServiceRequest>& request) { held = request; });
    auto pending = serving->SendMessageAsync(Message("getKrel"));
    // Checked straight after sending, without a wait: the in-process pair must have run the
    // handler by the time SendMessageAsync returns.
    ASSERT_TRUE(held);
    // Closes the end that owes the answer. The sender's future must complete with Failure instead
    // of running into the timeout, and the other end must hear of the close exactly once.
    calling->Close();
    EXPECT_EQ(pending.get().Status, AppServiceResponseStatus::Failure);
    EXPECT_EQ(closedSeen.load(), 1);
    // After the close, a late answer and a new request both report Failure through their status;
    // neither may throw or hang.
    EXPECT_EQ(held->SendResponseAsync(Message("late")).get(), AppServiceResponseStatus::Failure);
    EXPECT_EQ(serving->SendMessageAsync(Message("again")).get().Status, AppServiceResponseStatus::Failure);
}

TEST_F(AppServiceConnectionTest, OverTheSocketTheHostLearnsTheCallersFamily)
{
    auto listener = AppServiceListener::Create(kService);
    ASSERT_TRUE(listener);
    std::shared_ptr<AppServiceConnection> hosted;
    // Writes hosted on this thread; the test reads it only after join, which makes the unguarded
    // pointer sound to use.
    std::thread host([&] { hosted = listener->Accept(std::chrono::seconds(5)); });

    AppServiceConnection caller;
    caller.AppServiceName(kService);
    caller.PackageFamilyName(PackageIdentity::FamilyName());
    Echo(caller); // subscribed before opening, as a desktop component does
    ASSERT_EQ(caller.OpenAsync().get(), AppServiceConnectionStatus::Success);
    host.join();
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->CallerPackageFamilyName(), PackageIdentity::FamilyName());

    // The request travels from the host to the process that opened the connection, so the opener's
    // handler serves it.
    const auto response = hosted->SendMessageAsync(Message("setKrel")).get();
    EXPECT_EQ(response.Status, AppServiceResponseStatus::Success);
    EXPECT_EQ(response.Message.TryGetString("response"), "setKrel");

    std::atomic<bool> closed{false};
    hosted->AddServiceClosed([&](AppServiceClosedStatus) { closed = true; });
    caller.Close();
    // Holds whether the host has already noticed the close or finds out through this send: both
    // must end in Failure.
    EXPECT_EQ(hosted->SendMessageAsync(Message("x")).get().Status, AppServiceResponseStatus::Failure);
}

TEST_F(AppServiceConnectionTest, OpeningWhatNobodyServesSaysWhy)
{
    struct Case {
        const char* family;
        const char* service;
        AppServiceConnectionStatus status;
    };
    auto listener = AppServiceListener::Create(kService);
    ASSERT_TRUE(listener);
    // Kept in a named string because the cases store its c_str pointer, which must stay valid for
    // the whole loop.
    const std::string own = PackageIdentity::FamilyName();
    // Three reasons for failing: a family that is not this package, the right family with a
    // service nobody serves, and "..", which is a step up the folder tree and not a folder of its
    // own. The family is one folder of the socket's path, so the last must not lead anywhere.
    for (const Case& c : {Case{"Other.Family_x", kService, AppServiceConnectionStatus::AppNotInstalled},
                          Case{own.c_str(), "OtherService", AppServiceConnectionStatus::AppServiceUnavailable},
                          Case{"..", kService, AppServiceConnectionStatus::AppServiceUnavailable}}) {
        SCOPED_TRACE(std::string(c.family) + "/" + c.service);
        AppServiceConnection caller;
        caller.AppServiceName(c.service);
        caller.PackageFamilyName(c.family);
        EXPECT_EQ(caller.OpenAsync().get(), c.status);
        // A connection whose open failed must still answer a send with a status.
        EXPECT_EQ(caller.SendMessageAsync(Message("x")).get().Status, AppServiceResponseStatus::Failure);
    }
}

// Rebuilds the path a listener binds: state root, "appservices", family, service. The raw-frame
// tests connect or bind here directly, so it has to follow the layout the connection class uses.
std::filesystem::path OwnServicePath() { return StateRoot() / "appservices" / PackageIdentity::FamilyName() / kService; }

// Any process of the user can connect: an open frame of the wrong shape costs
// that caller its connection, and the listener goes on to the next caller.
TEST_F(AppServiceConnectionTest, ABadOpenFrameCostsOnlyThatCaller)
{
    auto listener = AppServiceListener::Create(kService);
    ASSERT_TRUE(listener);
    std::shared_ptr<AppServiceConnection> hosted;
    // One Accept call spans the whole test. It must outlast every bad caller below and return only
    // for the well-formed one at the end.
    std::thread host([&] { hosted = listener->Accept(std::chrono::seconds(5)); });

    // Faults in turn: op as an object, op as a number, a numeric service, a numeric family, no
    // family, a service other than the listener's, and valid JSON that is a string instead of an
    // object.
    const char* frames[] = {
        R"({"op":{}})",
        R"({"op":1})",
        R"({"op":"open","service":7})",
        R"({"op":"open","service":"NorvikAmporaAppService","family":7})",
        R"({"op":"open","service":"NorvikAmporaAppService"})",
        R"({"op":"open","service":"Other","family":"F"})",
        R"("open")",
    };
    for (const char* frame : frames) {
        SCOPED_TRACE(frame);
        // A new connection for each frame, since the listener is expected to end the one before.
        auto pipe = ConnectSocketPath(OwnServicePath(), PipeMode::Message, std::chrono::seconds(5));
        ASSERT_TRUE(pipe);
        ASSERT_TRUE(pipe->Write(std::string(frame)));
        EXPECT_FALSE(Detail::ReadFrame(*pipe, std::chrono::seconds(5))) << "answered or left open";
    }

    AppServiceConnection caller;
    caller.AppServiceName(kService);
    caller.PackageFamilyName(PackageIdentity::FamilyName());
    // The proof that the listener survived: the same pending Accept now completes with a proper
    // caller.
    EXPECT_EQ(caller.OpenAsync().get(), AppServiceConnectionStatus::Success);
    host.join();
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->CallerPackageFamilyName(), PackageIdentity::FamilyName());
}

// The caller reads the service's answer to its open frame: one of another
// shape is an app that is not there, never an exception out of OpenAsync.
TEST_F(AppServiceConnectionTest, ABadOpenedAnswerIsAnUnavailableApp)
{
    // The test binds the socket itself in place of a listener, so it also has to make the folder
    // the socket lies in.
    std::filesystem::create_directories(OwnServicePath().parent_path());
    auto server = NamedPipeServer::CreateAtPath(OwnServicePath(), PipeMode::Message);
    ASSERT_TRUE(server);
    // An op of the wrong type twice, a valid op that is not the expected one, no op at all, and an
    // array where an object belongs.
    for (const char* answer : {R"({"op":7})", R"({"op":{}})", R"({"op":"closed"})", R"({})", R"([1])"}) {
        SCOPED_TRACE(answer);
        // Takes the open frame before answering, as a service would. The lambda refers to the
        // loop's variables, so the join below must come before the next round.
        std::thread service([&] {
            auto pipe = server->Accept(std::chrono::seconds(5));
            ASSERT_TRUE(pipe);
            ASSERT_TRUE(Detail::ReadFrame(*pipe, std::chrono::seconds(5)));
            EXPECT_TRUE(pipe->Write(std::string(answer)));
        });
        AppServiceConnection caller;
        caller.AppServiceName(kService);
        caller.PackageFamilyName(PackageIdentity::FamilyName());
        EXPECT_EQ(caller.OpenAsync().get(), AppServiceConnectionStatus::AppUnavailable);
        service.join();
    }
}

// Requests of the wrong shape are dropped; a handler that throws ends that
// connection, not the process, and both ends learn it is closed.
TEST_F(AppServiceConnectionTest, ARequestThatBreaksItsHandlerEndsThatConnectionOnly)
{
    auto listener = AppServiceListener::Create(kService);
    ASSERT_TRUE(listener);
    std::shared_ptr<AppServiceConnection> hosted;
    std::thread host([&] { hosted = listener->Accept(std::chrono::seconds(5)); });
    auto pipe = ConnectSocketPath(OwnServicePath(), PipeMode::Message, std::chrono::seconds(5));
    ASSERT_TRUE(pipe);
    // Opens by hand what AppServiceConnection would open, to keep the raw pipe for malformed
    // requests. The answer is read off at once; left in the pipe, it would be mistaken for the
    // first reply later on.
    ASSERT_TRUE(Detail::WriteFrame(
        *pipe, nlohmann::json{{"op", "open"}, {"service", kService}, {"family", PackageIdentity::FamilyName()}}));
    ASSERT_TRUE(Detail::ReadFrame(*pipe, std::chrono::seconds(5)));
    host.join();
    ASSERT_TRUE(hosted);
    std::atomic<int> handled{0};
    // Echoes the message back, or throws on "break". The counter rises first, so a request that
    // makes it throw is counted too.
    hosted->AddRequestReceived([&](const std::shared_ptr<AppServiceRequest>& request) {
        ++handled;
        if (request->Message().TryGetString("request") == "break")
            throw std::runtime_error("handler broken");
        (void)request->SendResponseAsync(request->Message());
    });
    // A negative id, a fractional id, a number outside the value types, an array as message, and a
    // numeric op. No reply is read after them here; the next check covers that.
    for (const char* frame : {R"({"op":"request","id":-1,"message":{}})", R"({"op":"request","id":1.5,"message":{}})",
                              R"({"op":"request","id":1,"message":{"n":1e300}})",
                              R"({"op":"request","id":1,"message":[]})", R"({"op":7,"id":1,"message":{}})"}) {
        ASSERT_TRUE(pipe->Write(std::string(frame))) << frame;
    }
    ASSERT_TRUE(pipe->Write(std::string(R"({"op":"request","id":2,"message":{"request":"ok"}})")));
    // The pipe keeps its order, so an answer to one of the malformed frames would be read here
    // first. Getting id 2 together with a count of 1 shows that they were dropped and that the
    // connection outlived them.
    const auto answer = Detail::ReadFrame(*pipe, std::chrono::seconds(5));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["id"], 2);
    EXPECT_EQ(handled, 1) << "a frame of the wrong shape reached the handler";

    ASSERT_TRUE(pipe->Write(std::string(R"({"op":"request","id":3,"message":{"request":"break"}})")));
    // The throw leaves request 3 unanswered and ends the connection, which both the raw end and
    // the hosted end have to show.
    EXPECT_FALSE(Detail::ReadFrame(*pipe, std::chrono::seconds(5))) << "the connection stayed open";
    EXPECT_FALSE(hosted->IsOpen());
}

} // namespace
} // namespace Platform
