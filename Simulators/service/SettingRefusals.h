// The BIOS settings a simulated firmware refuses to change, each with the
// non-zero code it answers (a test's knob: a firmware that keeps its value).
// Names compare without regard to case, as the settings' own do. Not
// thread-safe by itself: the firmware keeps it under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Simulators::Service {

class SettingRefusals {
public:
    // Throws std::invalid_argument for the code 0, which is no refusal.
    void Refuse(std::string name, std::int32_t code);
    void Allow(std::string_view name);
    // The code a change of `name` is refused with; none when it is taken.
    std::optional<std::int32_t> CodeFor(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::int32_t>> refused_;
};

} // namespace Simulators::Service
