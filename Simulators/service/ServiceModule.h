// One service module: its command handlers by number.
#pragma once

#include "Simulators/service/ServiceTypes.h"

#include <map>
#include <string>

namespace Simulators::Service {

class ServiceModule {
public:
    explicit ServiceModule(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetCommand(std::uint32_t command, CommandHandler handler) { handlers_[command] = std::move(handler); }
    // Null when the module has no such command.
    const CommandHandler* Find(std::uint32_t command) const
    {
        auto it = handlers_.find(command);
        return it == handlers_.end() ? nullptr : &it->second;
    }

private:
    std::string name_;
    std::map<std::uint32_t, CommandHandler> handlers_;
};

} // namespace Simulators::Service
