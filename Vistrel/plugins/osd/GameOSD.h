// Game-mode menu keys of the on-screen-display plug-in: while the game mode
// is on, four keys go straight to the product display's monitor as 0xE1.
#pragma once

#include <cstdint>

namespace Lumira {

class IDdc;
class IProduct;

class GameOSD {
public:
    static constexpr std::int32_t Off = 0;
    static constexpr std::int32_t GameMode = 2;

    explicit GameOSD(IProduct* product) : product_(product) {}
    virtual ~GameOSD() = default;

    void SetMode(std::int32_t mode) { mode_ = mode; }
    std::int32_t Mode() const { return mode_; }

    // True when the key went to the monitor; the plug-in handles it otherwise.
    bool HandleKey(std::uint32_t key, std::uint32_t repeat);
    bool SendDirectKey(std::uint32_t key);
    void ResetKeys();
    void Refresh() {}

    // The value written to 0xE1 for a forwarded key; 0 for any other.
    static std::uint16_t ForwardedValue(std::uint32_t key);

private:
    IDdc* Ddc();

    IProduct* product_;
    IDdc* ddc_ = nullptr;
    std::int32_t mode_ = Off;
};

} // namespace Lumira
