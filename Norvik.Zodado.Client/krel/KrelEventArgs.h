// The arguments a KREL event hands its subscribers.
#pragma once

#include <utility>

namespace Norvik::Zodado::Client::SDKs::KrelSDK {

template <class T>
class KrelEventArgs {
public:
    explicit KrelEventArgs(T tData) : Data(std::move(tData)) {}

    T Data;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK
