// The DDC plug-in's thread-side interface: what jobs running on its worker
// thread call. Every operation answers false off that thread, while the
// plug-in is not ready, or for a display that does not speak DDC/CI; display 0
// is the current display. Otherwise each answers what the display's channel did.
#pragma once

#include <cstdint>

namespace Lumira {

class IMccs {
public:
    virtual ~IMccs() = default;

    [[nodiscard]] virtual bool Acquire(std::uint32_t display) = 0;
    [[nodiscard]] virtual bool Release(std::uint32_t display) = 0;
    [[nodiscard]] virtual bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value) = 0;
    [[nodiscard]] virtual bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                      std::int32_t& maximum, std::int32_t& current) = 0;
    [[nodiscard]] virtual bool GetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second) = 0;
    [[nodiscard]] virtual bool SetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second) = 0;
    [[nodiscard]] virtual bool SetSettleTime(std::uint32_t display, std::int32_t milliseconds) = 0;
};

} // namespace Lumira
