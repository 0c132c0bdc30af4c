// An emitter that writes each message to the console and acknowledges it.
#pragma once

#include "Norvik.Analytics/Emitters/AbstractDataEmitter.h"

namespace Norvik::Analytics {

class ConsoleDataEmitter final : public AbstractDataEmitter {
public:
    std::int32_t Open() override { return 0; }
    std::int32_t Close() override { return 0; }
    std::string Send(const std::string& message, std::int32_t& status) override;
};

} // namespace Norvik::Analytics
