// The display-service driver's road to the service: the control before each
// pipe call, the pipe calls with their attempts, and the service lock.
#include "Vistrel/display/display_service/SMSCDriver.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/devices/ServiceControlManager.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Vistrel/display/SdkDebugLog.h"
#include "Vistrel/display/display_service/DravikPipes.h"

#include <array>
#include <atomic>
#include <string>

namespace {

using namespace Lumira;

constexpr const char* kDriverName = CSMSCDriver::kName;
// Waits fall only between attempts, so ten failures cost nine waits, 90 ms, on top of the time
// spent inside the pipe calls.
constexpr int kAttempts = 10;
constexpr DWORD kAttemptSpacingMs = 10;
constexpr std::size_t kMessageReply = 30;

// Sleeps on the platform clock, so a test clock governs the spacing of the attempts.
void Wait(DWORD milliseconds) { Platform::GetClock().SleepFor(Platform::Milliseconds(milliseconds)); }

// Nested service locks send "GPIO12_0" once, at the outermost Unlock.
std::atomic<int>& LockCounter()
{
    // One count for the whole process: every CSMSCDriver object shares it, so locks taken through
    // different objects nest with each other.
    static std::atomic<int> counter{0};
    // A static initialiser runs once, so the reset callback is registered on the first call only.
    static const bool registered = (Platform::RegisterProcessReset([] { counter = 0; }), true);
    (void)registered;
    return counter;
}

} // namespace

// Returns FALSE only when the manager or the service cannot be opened. The pipe methods ignore the
// result and go by the process id: if it stays empty, CallService refuses whatever serves the
// pipe.
BOOL CSMSCDriver::SignalService(DWORD code, std::optional<std::uint32_t>* servicePid)
{
    // Cleared first, so that the early return below leaves no process id from an earlier call.
    if (servicePid) {
        servicePid->reset();
    }
    SC_HANDLE manager = Platform::OpenSCManager(SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? Platform::OpenService(manager, Dravik::ServiceName,
                                                        SERVICE_USER_DEFINED_CONTROL | SERVICE_QUERY_STATUS)
                                : nullptr;
    if (!service) {
        // The error is read before the manager handle is closed, because closing may set an error
        // of its own.
        SdkDebugLog("[%s][%s] Open SCM failed with error %u", kDriverName, "CSMSCDriver::SignalService",
                    static_cast<unsigned>(Platform::GetLastError()));
        if (manager) {
            Platform::CloseServiceHandle(manager);
        }
        return FALSE;
    }
    SERVICE_STATUS status;
    // A failed control is logged but does not end the call: the process id is still queried and
    // the pipe call still gets its attempts.
    if (!Platform::ControlService(service, code, &status)) {
        SdkDebugLog("[%s][%s] Control Service failed with error %u", kDriverName, "CSMSCDriver::SignalService",
                    static_cast<unsigned>(Platform::GetLastError()));
    }
    if (servicePid) {
        *servicePid = Platform::QueryServiceProcessId(service);
    }
    Platform::CloseServiceHandle(service);
    Platform::CloseServiceHandle(manager);
    return TRUE;
}

// `received` is written only on success; on failure it keeps the caller's value and `retries` is
// 10.
bool CSMSCDriver::CallService(Pipe pipe, std::optional<std::uint32_t> servicePid, std::span<const std::uint8_t> request,
                              std::span<std::uint8_t> reply, std::size_t& received, int& retries)
{
    const std::string_view name = pipe == Pipe::Message ? Dravik::MessagePipe
                                  : pipe == Pipe::Write ? Dravik::WritePipe
                                                        : Dravik::ReadPipe;
    // A wrong server is refused on every attempt but logged once per call, which keeps ten equal
    // lines out of the log.
    bool refusalLogged = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            Wait(kAttemptSpacingMs);
        }
        bool refused = false;
        std::int32_t server = 0;
        std::size_t read = 0;
        // The callback decides from the peer's credentials whether the exchange may go on. It also
        // records the decision in `refused`, so that a refusal can be told from an ordinary pipe
        // failure afterwards.
        const bool answered = Platform::CallNamedPipe(
            name, request, reply, read, Dravik::PipeTimeout, [&](const Platform::PeerCredentials& peer) {
                server = peer.pid;
                // The order matters: an empty servicePid is caught before it is dereferenced, and
                // a pid of zero or less before the cast, which would turn -1 into 4294967295.
                refused = !servicePid || peer.pid <= 0 || static_cast<std::uint32_t>(peer.pid) != *servicePid;
                return !refused;
            });
        if (refused && !refusalLogged) {
            SdkDebugLog("[%s][%s] Pipe served by process %d, not by the service; nothing sent\n", kDriverName,
                        "CSMSCDriver::CallService", static_cast<int>(server));
            refusalLogged = true;
        }
        if (answered) {
            received = read;
            // Counts failures, not tries: an answer on the third try gives 2.
            retries = attempt;
            return true;
        }
    }
    retries = kAttempts;
    return false;
}

BOOL CSMSCDriver::WriteMessageToService(std::string_view text)
{
    // A string_view need not end in a zero, which the %s in the log line needs. The pipe gets the
    // same characters without the terminator.
    const std::string message(text);
    SdkDebugLog("[%s][%s] \"%s\".", kDriverName, "CSMSCDriver::WriteMessageToService", message.c_str());
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::MessageControl, &servicePid);
    // The reply only gives the pipe call somewhere to write; its content is dropped, and success
    // alone is reported.
    std::array<std::uint8_t, kMessageReply> reply{};
    std::size_t received = 0;
    int retries = 0;
    if (CallService(Pipe::Message, servicePid,
                    std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()), reply, received,
                    retries)) {
        SdkDebugLog("[%s][%s] SUCCESS(retry=%d)\n", kDriverName, "CSMSCDriver::WriteMessageToService", retries);
        return TRUE;
    }
    SdkDebugLog("[%s][%s] Writing Message Failed\n.\n", kDriverName, "CSMSCDriver::WriteMessageToService");
    return FALSE;
}

// `*replyLength` is the buffer's capacity on entry and the bytes received on return. It becomes 0
// when the pipe call fails but stays as it was when the arguments are rejected.
BOOL CSMSCDriver::WriteToService(DWORD number, const BYTE* payload, DWORD length, BYTE* reply, DWORD* replyLength)
{
    // A null payload is accepted only with length 0.
    if ((!payload && length > 0) || length > Dravik::MaxPayload || !reply || !replyLength || *replyLength == 0) {
        return FALSE;
    }
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::WriteControl, &servicePid);
    const auto request = Dravik::EncodeWrite(number, std::span<const BYTE>(payload, length));
    std::size_t received = 0;
    int retries = 0;
    if (CallService(Pipe::Write, servicePid, request, std::span<std::uint8_t>(reply, *replyLength), received, retries)) {
        *replyLength = static_cast<DWORD>(received);
        SdkDebugLog("[%s][%s] SUCCESS(retry=%d)\n", kDriverName, "CSMSCDriver::WriteToService", retries);
        return TRUE;
    }
    *replyLength = 0;
    SdkDebugLog("[%s][%s] Failed", kDriverName, "CSMSCDriver::WriteToService");
    return FALSE;
}

// Unlike WriteToService, a failure leaves `*length` at the requested size, so callers must go by
// the return value and not by the length.
BOOL CSMSCDriver::ReadFromService(DWORD number, BYTE* buffer, DWORD* length)
{
    if (!buffer || !length || *length == 0 || *length > Dravik::MaxRead) {
        return FALSE;
    }
    std::optional<std::uint32_t> servicePid;
    SignalService(Dravik::ReadControl, &servicePid);
    const auto request = Dravik::EncodeRead(number, *length);
    std::size_t received = 0;
    int retries = 0;
    if (CallService(Pipe::Read, servicePid, request, std::span<std::uint8_t>(buffer, *length), received, retries)) {
        *length = static_cast<DWORD>(received);
        SdkDebugLog("[%s][%s] SUCCESS(retry=%d)\n", kDriverName, "CSMSCDriver::ReadFromService", retries);
        return TRUE;
    }
    SdkDebugLog("[%s][%s] Failed", kDriverName, "CSMSCDriver::ReadFromService");
    return FALSE;
}

// The count rises before the message is sent and stays raised if sending fails, so a Lock that
// returned FALSE still needs its Unlock. Nested calls each send the message.
BOOL CSMSCDriver::Lock()
{
    const int count = ++LockCounter();
    SdkDebugLog("[%s][%s] %d\n", kDriverName, "CSMSCDriver::Lock", count);
    return WriteMessageToService("Lock");
}

BOOL CSMSCDriver::Unlock()
{
    const int count = --LockCounter();
    SdkDebugLog("[%s][%s] %d\n", kDriverName, "CSMSCDriver::Unlock", count);
    // After two Locks the first Unlock brings the count from 2 to 1 and stops here; the second
    // reaches 0 and goes on.
    if (count >= 1) {
        return TRUE;
    }
    // An Unlock without a Lock brings the count to -1; storing 0 makes the next Lock count as 1
    // again. The message is sent in that case too.
    LockCounter() = 0;
    WriteMessageToService("GPIO12_0");
    // The result of the message is ignored, so Unlock answers TRUE even when the service cannot be
    // reached.
    return TRUE;
}
