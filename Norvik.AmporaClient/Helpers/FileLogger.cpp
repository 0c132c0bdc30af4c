/*
 * Keeps one logger for the application, created under a lock on first use, and routes messages to
 * it with this class's own counter. A process reset drops the logger and zeroes the counter and
 * the filter, so the next call to Instance creates a new one.
 */
#include "Norvik.AmporaClient/Helpers/FileLogger.h"

#include "Platform/core/ProcessReset.h"

#include <memory>
#include <mutex>

namespace Norvik::AmporaClient::Helpers {

namespace {

struct ApplicationLogger {
    std::mutex mutex;
    std::shared_ptr<FileLogger::Logger> instance;
};

ApplicationLogger& TheLogger()
{
    static ApplicationLogger logger;
    // A static initialiser runs once, so the reset handler is registered a single time however
    // often TheLogger is called.
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        // Declared before the lock, so it is destroyed after the
                                        // unlock and the logger's destructor does not run under
                                        // the mutex.
                                        std::shared_ptr<FileLogger::Logger> dropped;
                                        FileLogger::MessageIndex = 0;
                                        FileLogger::LogLevel = 0;
                                        std::lock_guard lock(logger.mutex);
                                        dropped = std::move(logger.instance);
                                    }),
                                    true);
    (void)registered;
    return logger;
}

} // namespace

FileLogger::Logger& FileLogger::Instance()
{
    auto& logger = TheLogger();
    std::lock_guard lock(logger.mutex);
    if (!logger.instance) {
        logger.instance = Logger::Create(std::string(Prefix));
    }
    return *logger.instance;
}

void FileLogger::Log(std::string_view message, Platform::Tracing::LoggingLevel level)
{
    Instance().LogNumbered(message, level, MessageIndex);
}

void FileLogger::LogWarning(std::string_view message)
{
    if (LogLevel <= 2) {
        Log(message, Platform::Tracing::LoggingLevel::Warning);
    }
}

} // namespace Norvik::AmporaClient::Helpers
