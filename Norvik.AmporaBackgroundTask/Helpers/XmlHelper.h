// The background tasks' XML helper: a thin form of the library's, with one
// reader per reply root and no file writer. Requests are written with the
// XML declaration naming "utf-8", no byte-order mark, two-space indents and,
// with the flag, only the default namespace "schemas-norvik-com.krel" on the
// root. Every failure (text that is not well-formed, another root or
// namespace, a missing file) throws to the caller.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/PowerControlRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

using Norvik::AmporaClientLibrary::Helpers::TextEncoding;
using Norvik::AmporaClientLibrary::Helpers::XmlHelperError;

class XmlHelper {
public:
    template <class T>
    static std::string SerializeToXmlString(const T& record, TextEncoding encoding, bool declareKrelNamespace)
    {
        return Library::SerializeToXmlString(record, encoding, declareKrelNamespace);
    }

    static PowerControlICS::GetIntelligentChargeSchedulerOutput DeserializeFromXmlStringForICS(std::string_view xml);
    static PowerControlICS::GetIntelligentHibernateTimesOutput DeserializeFromXmlStringForIHS(std::string_view xml);
    static PowerControl::GetPeakShiftTimesOutput DeserializeFromXmlString(std::string_view xml);

    static PowerControlICS::GetIntelligentChargeSchedulerOutput DeserializeFromXmlFileForICS(
        const std::filesystem::path& path);
    static PowerControlICS::GetIntelligentHibernateTimesOutput DeserializeFromXmlFileForIHS(
        const std::filesystem::path& path);
    static PowerControl::GetPeakShiftTimesOutput DeserializeFromXmlFile(const std::filesystem::path& path);

private:
    using Library = Norvik::AmporaClientLibrary::Helpers::XmlHelper;
};

} // namespace Norvik::AmporaBackgroundTask::Helpers
