// Power-control XML documents as the service or a caller hands them in: the
// first byte picks the record type, the rest is the text. A record that reads
// must write to a text that reads again and writes the same.
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "fuzz/support/FuzzInput.h"

#include <cstdlib>
#include <string>

namespace {

using namespace Norvik::AmporaClientLibrary::Helpers;

template <class T>
void ReadWriteRead(std::string_view text, bool declareKrelNamespace)
{
    std::optional<T> record;
    try {
        record = XmlHelper::DeserializeFromXmlString<T>(text);
    } catch (const XmlHelperError&) {
        return; // what the reader promises for text it refuses
    }
    if (!record)
        return;
    const std::string written = XmlHelper::SerializeToXmlString(*record, TextEncoding::Utf8, declareKrelNamespace);
    std::optional<T> again;
    try {
        again = XmlHelper::DeserializeFromXmlString<T>(written);
    } catch (const XmlHelperError&) {
        std::abort();
    }
    if (!again || XmlHelper::SerializeToXmlString(*again, TextEncoding::Utf8, declareKrelNamespace) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t type = input.Byte();
    const bool declareKrelNamespace = (type & 0x80) != 0;
    const std::string_view text = input.Rest();
    switch (type % 8) {
    case 0: ReadWriteRead<PowerControl::SetPeakShiftTimesInput>(text, declareKrelNamespace); break;
    case 1: ReadWriteRead<PowerControl::GetPeakShiftTimesOutput>(text, declareKrelNamespace); break;
    case 2: ReadWriteRead<PowerControl::GetPeakShiftTimesOutputKrel>(text, declareKrelNamespace); break;
    case 3: ReadWriteRead<PowerControl::GetBatteryInfoOutputBraxis>(text, declareKrelNamespace); break;
    case 4: ReadWriteRead<PowerControlICS::SetIntelligentSchedulerTimesInput>(text, declareKrelNamespace); break;
    case 5: ReadWriteRead<PowerControlICS::SetIntelligentHibernateTimesInput>(text, declareKrelNamespace); break;
    case 6: ReadWriteRead<PowerControlICS::GetIntelligentChargeSchedulerOutput>(text, declareKrelNamespace); break;
    default: ReadWriteRead<PowerControlICS::GetIntelligentHibernateTimesOutput>(text, declareKrelNamespace); break;
    }
    return 0;
}
