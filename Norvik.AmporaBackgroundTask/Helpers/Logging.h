// The background tasks' log: one line per call, appended to
// "<kind>_<yyyyMMddHHmmss>.Log" in the package's local folder, so each second
// of writing has its own file. A line is "dd-MM-yyyy HH:mm:ss.ff " (the
// culture's time separator, hundredths truncated) and the message formatted
// from numbered placeholders, ended by CR LF, UTF-8 without byte-order mark.
//
// Every failure (a malformed format or a placeholder without its argument, an
// unavailable folder, a file another writer holds beyond the brief retry) is
// swallowed: the line is lost and the caller never sees an error. Appends of
// one process are serialised, so concurrent writers lose no line; the file
// is held exclusively while a line is appended, as another process's writer
// may hold it too. The line is on disk when the call returns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Norvik::AmporaBackgroundTask::Helpers {

class Logging {
public:
    static void WriteDebugLog(std::string_view format, const std::vector<std::string>& arguments = {});
    static void WriteSystemLog(std::string_view format, const std::vector<std::string>& arguments = {});
    static void WriteLog(std::string_view kind, std::string_view format, const std::vector<std::string>& arguments);
    // Appends `line` and CR LF to `fileName` in the local folder.
    static void StorageData(const std::string& line, const std::string& fileName);

    // The file name and the line of the latest call; only mirrors.
    static std::string strLogFile();
    static void strLogFile(std::string value);
    static std::string strLogData();
    static void strLogData(std::string value);
};

} // namespace Norvik::AmporaBackgroundTask::Helpers
