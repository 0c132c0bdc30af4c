// App-service frames as another process of the user sends them, through the
// real listener and connections over their sockets. The first byte picks the
// road, the rest is one frame:
//   0: the open frame that AppServiceListener::Accept reads. It yields a
//      connection exactly when the frame opens this service, and the caller
//      is answered "opened" then, or dropped.
//   1: a frame on an opened connection. A request is answered with the very
//      message it carried, any other object is dropped, and the connection
//      serves on; a text that is no JSON object ends it, as the peer sees.
//   2: the service's answer to a caller's open frame, as OpenAsync reads it:
//      success exactly for "opened", never an exception.
#include "Platform/core/StateRoot.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/winrt/AppServiceChannels.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Platform/winrt/ValueSet.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace Platform;
using Json = nlohmann::json;

// Short names: the fuzzer's state root may sit deep, and a socket path holds
// little more than 100 bytes.
constexpr const char* kFamily = "F";
constexpr const char* kService = "S";
constexpr const char* kAnsweringService = "A";
constexpr Milliseconds kWait = std::chrono::seconds(5);

std::filesystem::path ServicePath(const char* service)
{
    return StateRoot() / "appservices" / PackageIdentity::FamilyName() / service;
}

std::unique_ptr<PipeConnection> Connect()
{
    auto pipe = ConnectSocketPath(ServicePath(kService), PipeMode::Message, kWait);
    if (!pipe)
        std::abort();
    return pipe;
}

void WriteOrAbort(PipeConnection& pipe, const Json& frame)
{
    if (!Detail::WriteFrame(pipe, frame))
        std::abort();
}

Json OpenFrame()
{
    return {{"op", "open"}, {"service", kService}, {"family", "Fuzz.Caller"}};
}

AppServiceListener& Listener()
{
    static AppServiceListener* listener = [] {
        Fuzz::FuzzStateRoot();
        SetPackageFamilyNameForTest(kFamily);
        auto made = AppServiceListener::Create(kService);
        if (!made)
            std::abort();
        return made.release();
    }();
    return *listener;
}

bool OpensTheService(std::string_view text)
{
    const Json frame = ParseJsonOrDiscarded<Json>(text);
    return JsonMemberAs<std::string>(frame, "op") == "open" &&
           JsonMemberAs<std::string>(frame, "service") == kService && JsonMemberAs<std::string>(frame, "family");
}

void OpenFrameToTheListener(std::string_view text)
{
    AppServiceListener& listener = Listener();
    auto fuzzed = Connect();
    if (!fuzzed->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return; // larger than the socket holds: no frame was sent
    // A sound caller queued behind, so a dropped frame ends Accept at once.
    auto sound = Connect();
    WriteOrAbort(*sound, OpenFrame());
    const auto first = listener.Accept(kWait);
    if (!first)
        std::abort();
    if (OpensTheService(text)) {
        const auto answer = Detail::ReadFrame(*fuzzed, kWait);
        if (!answer || JsonMemberAs<std::string>(*answer, "op") != "opened")
            std::abort();
        if (!listener.Accept(kWait)) // the sound caller's turn
            std::abort();
    } else if (Detail::ReadFrame(*fuzzed, kWait)) {
        std::abort(); // a caller that did not open was answered
    }
}

// One served connection, echoing every request; a new one after a frame that
// ended it.
struct Served {
    std::shared_ptr<AppServiceConnection> hosted;
    std::unique_ptr<PipeConnection> peer;
};

std::unique_ptr<Served> Serve()
{
    auto made = std::make_unique<Served>();
    AppServiceListener& listener = Listener();
    made->peer = Connect();
    WriteOrAbort(*made->peer, OpenFrame());
    made->hosted = listener.Accept(kWait);
    if (!made->hosted || !Detail::ReadFrame(*made->peer, kWait))
        std::abort();
    made->hosted->AddRequestReceived([](const std::shared_ptr<AppServiceRequest>& request) {
        (void)request->SendResponseAsync(request->Message());
    });
    return made;
}

void FrameOnAConnection(std::string_view text)
{
    static std::unique_ptr<Served> served;
    static std::uint64_t nextSentinel = std::uint64_t(1) << 62;
    if (!served)
        served = Serve();
    const Json sent = ParseJsonOrDiscarded<Json>(text);
    const auto sentId = JsonMemberAs<std::uint64_t>(sent, "id");
    if (sentId && *sentId >= nextSentinel)
        return; // its answer could not be told from the sentinel's
    const Json* asked = JsonMember(sent, "message");
    const auto askedSet = asked ? ValueSet::FromJson(*asked) : std::nullopt;
    const bool isRequest = JsonMemberAs<std::string>(sent, "op") == "request" && sentId && askedSet;
    if (!served->peer->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return;
    if (!sent.is_object()) {
        // No frame at all: the connection ends, and the peer sees it end.
        if (Detail::ReadFrame(*served->peer, kWait) || served->hosted->IsOpen())
            std::abort();
        served.reset();
        return;
    }
    // A request of our own behind it: its answer comes after the fuzzed one's.
    const std::uint64_t sentinel = nextSentinel++;
    WriteOrAbort(*served->peer, {{"op", "request"}, {"id", sentinel}, {"message", {{"s", "sentinel"}}}});
    bool answered = false;
    for (;;) {
        const auto answer = Detail::ReadFrame(*served->peer, kWait);
        if (!answer || JsonMemberAs<std::string>(*answer, "op") != "response")
            std::abort(); // the connection ended or answered with something else
        const auto id = JsonMemberAs<std::uint64_t>(*answer, "id");
        const Json* message = JsonMember(*answer, "message");
        if (!id || !message)
            std::abort();
        if (*id == sentinel)
            break;
        // Only the fuzzed frame can be answered here, once: it must have been
        // a request with this id, answered with the property set it carried.
        const auto answeredSet = ValueSet::FromJson(*message);
        if (!isRequest || answered || sentId != id || !answeredSet || *askedSet != *answeredSet)
            std::abort();
        answered = true;
    }
    if (answered != isRequest || !served->hosted->IsOpen())
        std::abort();
}

// A service that answers each caller's open frame with the answer of the moment.
struct Answering {
    std::mutex mutex;
    std::string answer;
};

Answering& AnsweringService()
{
    static Answering* answering = [] {
        Fuzz::FuzzStateRoot();
        SetPackageFamilyNameForTest(kFamily);
        auto* made = new Answering;
        std::filesystem::create_directories(ServicePath(kAnsweringService).parent_path());
        std::shared_ptr<NamedPipeServer> server(
            NamedPipeServer::CreateAtPath(ServicePath(kAnsweringService), PipeMode::Message));
        if (!server)
            std::abort();
        std::thread([made, server] {
            for (;;) {
                auto pipe = server->Accept(kPipeWaitForever);
                if (!pipe || !Detail::ReadFrame(*pipe, kWait))
                    continue;
                std::lock_guard lock(made->mutex);
                (void)pipe->Write(made->answer);
            }
        }).detach();
        return made;
    }();
    return *answering;
}

void OpenedAnswerToTheCaller(std::string_view text)
{
    Answering& service = AnsweringService();
    if (text.size() > 64 * 1024)
        return; // the answer must fit the socket whole, or the caller waits out its time
    {
        std::lock_guard lock(service.mutex);
        service.answer = std::string(text);
    }
    AppServiceConnection caller;
    caller.AppServiceName(kAnsweringService);
    caller.PackageFamilyName(PackageIdentity::FamilyName());
    const auto status = caller.OpenAsync().get();
    const bool opened = JsonMemberAs<std::string>(ParseJsonOrDiscarded<Json>(text), "op") == "opened";
    const auto expected = opened ? AppServiceConnectionStatus::Success : AppServiceConnectionStatus::AppUnavailable;
    if (status != expected)
        std::abort();
    caller.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t road = input.Byte();
    const std::string_view frame = input.Rest();
    switch (road % 3) {
    case 0:
        OpenFrameToTheListener(frame);
        break;
    case 1:
        FrameOnAConnection(frame);
        break;
    default:
        OpenedAnswerToTheCaller(frame);
        break;
    }
    return 0;
}
