// The logging interface that the service client and every typed client hold.
#pragma once

#include <string>
#include <string_view>

namespace Norvik::Zodado::Logging {

class IZirEventSource {
public:
    virtual ~IZirEventSource() = default;

    // The running package's family name, carried by every event.
    virtual std::string ClientId() = 0;
    // Each writes one line when a trace session listens; nothing is reported back.
    virtual void Info(std::string_view message) = 0;
    virtual void Warn(std::string_view message) = 0;
    virtual void Error(std::string_view message) = 0;
};

} // namespace Norvik::Zodado::Logging
