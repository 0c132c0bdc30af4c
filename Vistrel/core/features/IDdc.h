// What the shell asks of the DDC plug-in (plug-in 2). Every query answers
// false unless the plug-in is ready; display 0 is the current display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class IDdc {
public:
    virtual ~IDdc() = default;

    // Whether the monitor's capabilities list the control code.
    virtual bool GetSupportedValues(std::uint32_t display, std::uint8_t code, std::vector<std::uint16_t>* values) = 0;
    virtual bool IsValueSupported(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    virtual bool GetVCP(std::uint32_t display, std::uint8_t code, std::uint8_t& type, std::uint16_t& maximum,
                        std::uint16_t& current) = 0;
    // Queues the write; the caller does not wait for the monitor.
    virtual bool SetVCP(std::uint32_t display, std::uint8_t code, std::uint16_t value) = 0;
    // The cached value; a code not read yet is read when the monitor lists it.
    virtual bool GetCachedVCP(std::uint32_t display, std::uint8_t code, std::uint16_t& minimum, std::uint16_t& maximum,
                              std::uint16_t& current) = 0;
    // The model text of the monitor's capabilities.
    virtual bool GetModel(std::uint32_t display, std::string& model) = 0;
};

} // namespace Lumira
