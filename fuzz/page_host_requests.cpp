// What any local process can send to the page host's port, read as the
// host's connections read it: in pieces (the first byte sets their size),
// each request's header looked at and admitted or refused before its body,
// the requests that follow one another on the connection read in turn. The
// header read never holds more than its limit and a read never takes more
// than it was offered.
#include "Platform/htmlhost/HostLimits.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/RequestAdmission.h"
#include "Platform/htmlhost/RequestReader.h"
#include "Platform/htmlhost/RequestTarget.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Token = "0123456789abcdef0123456789abcdef";
constexpr int Port = 8080;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64 * 97;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::optional<Platform::RequestReader> reader;
    reader.emplace();
    std::string buffer;
    std::size_t headerBytes = 0;
    bool inHeader = true;
    for (std::size_t at = 0; at < input.size();) {
        const std::string_view next = input.substr(at, piece);
        at += next.size();
        buffer.append(next);
        for (bool again = true; again;) {
            again = false;
            const std::size_t used = reader->Read(buffer);
            if (used > buffer.size())
                std::abort();
            buffer.erase(0, used);
            if (inHeader)
                headerBytes += used;
            switch (reader->Current()) {
            case Platform::RequestReader::Step::More:
                // A header still coming holds its limit and one piece at most.
                if (inHeader && headerBytes + buffer.size() > Platform::HostLimits::MaxHeaderBytes + piece)
                    std::abort();
                break;
            case Platform::RequestReader::Step::Failed: {
                const unsigned status = reader->FailureStatus();
                if (status != 400 && status != 413 && status != 431)
                    std::abort();
                return 0;
            }
            case Platform::RequestReader::Step::HeaderRead: {
                if (headerBytes > Platform::HostLimits::MaxHeaderBytes)
                    std::abort();
                inHeader = false;
                const auto& header = reader->Request();
                static_cast<void>(Platform::ReadRequestTarget(header.target()));
                const unsigned refused =
                    Platform::AdmissionStatus(header, Token, Port, Platform::HtmlHost::MaxBodyBytes);
                if (refused != 0 && refused != 403 && refused != 411 && refused != 413)
                    std::abort();
                // A refused request's connection ends: nothing after its header is read.
                if (refused != 0)
                    return 0;
                reader->ReadBody(Platform::HtmlHost::MaxBodyBytes);
                again = true;
                break;
            }
            case Platform::RequestReader::Step::Done: {
                const auto request = reader->Release();
                if (request.body().size() > Platform::HtmlHost::MaxBodyBytes)
                    std::abort();
                reader.emplace();
                headerBytes = 0;
                inHeader = true;
                again = !buffer.empty();
                break;
            }
            }
        }
    }
    return 0;
}
