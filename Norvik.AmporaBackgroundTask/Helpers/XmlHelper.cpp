/*
 * Binds each reply type to the library's template readers. The library hands back an optional
 * record, and Required turns it into a plain value or an exception, so callers never have to test
 * for an empty result.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/XmlHelper.h"

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

// A root marked nil gives no record; here that is a reply without content.
template <class T>
T Required(std::optional<T> record)
{
    // Tested before the dereference below, which would be undefined on an empty optional.
    if (!record) {
        throw XmlHelperError("the document holds no record");
    }
    return std::move(*record);
}

} // namespace

// The readers for strings take the same argument and differ only in their return type, which C++
// cannot overload on, hence the suffixes in the names.
PowerControlICS::GetIntelligentChargeSchedulerOutput XmlHelper::DeserializeFromXmlStringForICS(std::string_view xml)
{
    return Required(Library::DeserializeFromXmlString<PowerControlICS::GetIntelligentChargeSchedulerOutput>(xml));
}

PowerControlICS::GetIntelligentHibernateTimesOutput XmlHelper::DeserializeFromXmlStringForIHS(std::string_view xml)
{
    return Required(Library::DeserializeFromXmlString<PowerControlICS::GetIntelligentHibernateTimesOutput>(xml));
}

PowerControl::GetPeakShiftTimesOutput XmlHelper::DeserializeFromXmlString(std::string_view xml)
{
    return Required(Library::DeserializeFromXmlString<PowerControl::GetPeakShiftTimesOutput>(xml));
}

// The file readers go through Required too, so a nil root fails in the same way whether the text
// came from memory or from disk.
PowerControlICS::GetIntelligentChargeSchedulerOutput XmlHelper::DeserializeFromXmlFileForICS(
    const std::filesystem::path& path)
{
    return Required(Library::DeserializeFromXmlFile<PowerControlICS::GetIntelligentChargeSchedulerOutput>(path));
}

PowerControlICS::GetIntelligentHibernateTimesOutput XmlHelper::DeserializeFromXmlFileForIHS(
    const std::filesystem::path& path)
{
    return Required(Library::DeserializeFromXmlFile<PowerControlICS::GetIntelligentHibernateTimesOutput>(path));
}

PowerControl::GetPeakShiftTimesOutput XmlHelper::DeserializeFromXmlFile(const std::filesystem::path& path)
{
    return Required(Library::DeserializeFromXmlFile<PowerControl::GetPeakShiftTimesOutput>(path));
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
