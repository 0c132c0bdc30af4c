/*
 * Draws whole numbers from one engine shared by the whole process. A draw, a test's seeding and
 * the process reset each hold the same mutex while they touch it.
 */
#include "Platform/core/RandomNumber.h"

#include "Platform/core/ProcessReset.h"

#include <mutex>
#include <random>
#include <stdexcept>

namespace Platform {

namespace {

struct Source {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
};

Source& TheSource()
{
    static Source source;
    // A static's initializer runs once, on the first call, so the reset is registered a single
    // time. The lambda needs no capture because the source is static too.
    static const bool registered = (RegisterProcessReset([] {
                                        std::lock_guard lock(source.mutex);
                                        source.engine.seed(std::random_device{}());
                                    }),
                                    true);
    (void)registered;
    return source;
}

} // namespace

std::int32_t NextRandom(std::int32_t minimum, std::int32_t maximum)
{
    if (minimum > maximum) {
        throw std::invalid_argument("the random range is empty");
    }
    auto& source = TheSource();
    std::lock_guard lock(source.mutex);
    return std::uniform_int_distribution<std::int32_t>(minimum, maximum)(source.engine);
}

void SeedRandomForTest(std::uint32_t seed)
{
    auto& source = TheSource();
    std::lock_guard lock(source.mutex);
    source.engine.seed(seed);
}

} // namespace Platform
