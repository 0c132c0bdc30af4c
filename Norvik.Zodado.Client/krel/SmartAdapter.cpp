/*
 * Reads the adapter status as one firmware word through the shared reader, which turns exceptions
 * into false.
 */
#include "Norvik.Zodado.Client/krel/SmartAdapter.h"

#include "Norvik.Zodado.Client/krel/WordFeature.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

bool SmartAdapter::GetStatus(std::uint64_t& ulStatus) const
{
    return Helper::Detail::ReadWordFeature(Helper::CommandTypes::SmartAdapterStatus, ulStatus);
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
