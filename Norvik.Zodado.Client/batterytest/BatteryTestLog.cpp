/*
 * Writes battery test log entries: the blocking call runs the asynchronous one on a worker, and
 * that one stamps the message and appends it to the log file.
 */
#include "Norvik.Zodado.Client/batterytest/BatteryTestLog.h"

#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/PackageIdentity.h"

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

namespace {

void AppendEntry(const std::string& message)
{
    const std::string folder =
        Platform::KnownFolderPath(Platform::KnownFolder::PackageLocalCache, Platform::PackageIdentity::FamilyName());
    // The Windows-style folder path is mapped to a usable one and its directories are created for
    // each entry, so a folder deleted between two messages is made again.
    const auto folderPath = Platform::MapWindowsPath(folder);
    if (!folderPath || !Platform::CreateDirectoryChain(*folderPath)) {
        throw BatteryTestLogError("the local cache folder cannot be opened");
    }
    const std::string entry =
        Platform::FormatDateTime(Platform::LocalDateTime::Now(), "yyyy-MM-dd h:mm:ss tt") + ": " + message;
    if (!Platform::AppendToFile(*folderPath / BatteryTestLogFileName, entry)) {
        throw BatteryTestLogError("BatteryTest.log cannot be written");
    }
}

} // namespace

Platform::Task<void> WriteBatteryTestLogAsync(std::string message)
{
    AppendEntry(message);
    co_return;
}

bool WriteBatteryTestLog(std::string_view message)
{
    // The view is copied into a string that the lambda owns, so the worker does not depend on the
    // caller's buffer.
    Detail::RunOnWorkerAndWait([text = std::string(message)] { return WriteBatteryTestLogAsync(text); });
    return true;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
