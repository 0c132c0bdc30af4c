/*
 * Records one logging channel into .etl files and carries the on/off state across suspension and
 * restart through the local settings. Create subscribes the logger to the platform and resumes
 * logging; StartLogging then opens a session, and each file it fills, or saves when closed, goes
 * through MoveIntoLogFolder. Suspending closes the session and stores the enabled flag and the
 * last path, which resuming reads back. sessionMutex_ guards the session pointer, logMutex_ the
 * message numbering and disposal; where both are held, logMutex_ is taken first.
 */
#include "Norvik.AmporaClientLibrary/Helpers/FileLogger.h"

#include "Platform/async/FireAndForget.h"
#include "Platform/core/ObjectDisposedError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/ApplicationDataContainer.h"
#include "Platform/winrt/LocalDateTime.h"
#include "Platform/winrt/StorageFolder.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace Norvik::AmporaClientLibrary::Helpers {

namespace {

using Type = LoggingScenarioEventType;

// Enough for every file of one millisecond; beyond it the move fails.
constexpr int kMaxNameSuffix = 1000;

struct LibraryLogger {
    std::mutex mutex;
    std::shared_ptr<FileLogger> instance;
};

// A function-local static is built on first call, so the mutex exists even when another file's
// static initialization asks for the logger.
LibraryLogger& Library()
{
    static LibraryLogger logger;
    return logger;
}

// The comma expression makes the registration part of a constant's initializer, so it runs during
// static initialization without a call from elsewhere.
const bool g_libraryLoggerReset = (Platform::RegisterProcessReset([] {
                                       // Declared outside the lock's block: the logger is
                                       // destroyed after the mutex is released, so its teardown
                                       // never runs under the lock Instance takes. The next
                                       // Instance call finds a null pointer and makes a new
                                       // logger.
                                       std::shared_ptr<FileLogger> dropped;
                                       FileLogger::MessageIndex = 0;
                                       FileLogger::LogLevel = 0;
                                       {
                                           std::lock_guard lock(Library().mutex);
                                           dropped = std::move(Library().instance);
                                       }
                                   }),
                                   true);

// The error_code overload does not throw; a path that cannot be examined counts as absent, which
// leaves the decision to the move itself.
bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

// CHANNEL_NAME reads prefix_, so prefix_ must stay declared before channel_ in the class.
FileLogger::FileLogger(std::string prefix)
    : prefix_(std::move(prefix)), channel_(std::make_shared<Platform::Tracing::LoggingChannel>(CHANNEL_NAME()))
{
}

// Subscribing needs weak_from_this, which is empty until a shared_ptr owns the object, so it
// cannot move into the constructor. That constructor is private, hence new instead of make_shared.
std::shared_ptr<FileLogger> FileLogger::Create(std::string prefix)
{
    std::shared_ptr<FileLogger> logger(new FileLogger(std::move(prefix)));
    logger->Subscribe();
    logger->ResumeLoggingIfApplicable();
    return logger;
}

FileLogger& FileLogger::Instance()
{
    auto& library = Library();
    std::lock_guard lock(library.mutex);
    if (!library.instance) {
        library.instance = Create(std::string(LibraryPrefix));
    }
    return *library.instance;
}

FileLogger::~FileLogger()
{
    channelEnabledToken_.Reset();
    suspendingToken_.Reset();
    resumingToken_.Reset();
}

void FileLogger::Subscribe()
{
    // Handlers capture a weak pointer: a strong one would let the logger's own channel and the
    // platform keep it alive for good.
    const std::weak_ptr<FileLogger> weak = weak_from_this();
    channelEnabledToken_ = channel_->AddLoggingEnabled([weak](bool enabled, Platform::Tracing::LoggingLevel level) {
        if (const auto self = weak.lock()) {
            self->OnChannelLoggingEnabled(enabled, level);
        }
    });
    suspendingToken_ = Platform::AppLifecycle::AddSuspending(
        [weak](const std::shared_ptr<Platform::SuspendingOperation>& operation) {
            if (const auto self = weak.lock()) {
                self->OnAppSuspending(operation);
            }
        });
    resumingToken_ = Platform::AppLifecycle::AddResuming([weak] {
        if (const auto self = weak.lock()) {
            try {
                self->OnAppResuming();
            } catch (...) {
                // A disposed logger stays off; the application resumes regardless.
            }
        }
    });
}

// The year is taken from 2000 and Ticks / 10,000 gives the last three digits: 5 March 2024,
// 14:07:09 with 1,234,567 ticks becomes "240305-140709123". That is 16 characters, well within the
// buffer.
std::string FileLogger::GetTimeStamp()
{
    const auto now = Platform::LocalDateTime::Now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d-%02d%02d%02d%03d", now.Year - 2000, now.Month, now.Day, now.Hour,
                  now.Minute, now.Second, now.Ticks / 10'000);
    return text;
}

void FileLogger::CheckDisposed() const
{
    if (isDisposed_) {
        throw Platform::ObjectDisposedError("LoggingScenario");
    }
}

void FileLogger::Dispose() { Dispose(true); }

// Holding logMutex_ lets a LogNumbered call under way finish before the channel closes. A call
// with false only sets the flag, and a later Dispose() then returns early, leaving channel and
// session to the destructor.
void FileLogger::Dispose(bool disposing)
{
    std::lock_guard lock(logMutex_);
    // exchange returns the old value, so of several callers just one goes on to close.
    if (isDisposed_.exchange(true)) {
        return;
    }
    if (disposing) {
        channel_->Close();
        DropSession();
    }
}

void FileLogger::Log(std::string_view message, Platform::Tracing::LoggingLevel level)
{
    Instance().LogNumbered(message, level, MessageIndex);
}

void FileLogger::LogNumbered(std::string_view message, Platform::Tracing::LoggingLevel level,
                             std::atomic<std::int32_t>& messageIndex)
{
    // Checked and numbered under one lock, so a message racing Dispose is
    // either written with its number or dropped without one.
    std::lock_guard lock(logMutex_);
    if (isDisposed_) {
        return;
    }
    const std::int32_t index = ++messageIndex;
    channel_->LogMessage("Message=" + std::to_string(index) + ": " + std::string(message), level);
}

// With LogLevel 2 a warning still passes, with 3 it is dropped before the library logger is even
// made.
void FileLogger::LogWarning(std::string_view message)
{
    if (LogLevel <= 2) {
        Log(message, Platform::Tracing::LoggingLevel::Warning);
    }
}

// Hands out a shared copy, so a caller can await on the session while another call drops it from
// the logger.
std::shared_ptr<FileLogger::Session> FileLogger::CurrentSession() const
{
    std::lock_guard lock(sessionMutex_);
    return session_;
}

// The pointer is moved out under the lock and released after it, so ending a session never happens
// while sessionMutex_ is held. A caller still holding a copy delays that end.
void FileLogger::DropSession()
{
    std::shared_ptr<Session> dropped;
    {
        std::lock_guard lock(sessionMutex_);
        dropped = std::move(session_);
    }
}

bool FileLogger::IsLoggingEnabled() const { return CurrentSession() != nullptr; }

void FileLogger::RaiseStatus(const LoggingScenarioEventArgs& args) const
{
    if (statusChanged_.HasHandlers()) {
        statusChanged_.Raise(*this, args);
    }
}

Platform::EventToken FileLogger::AddStatusChanged(StatusHandler handler) { return statusChanged_.Add(std::move(handler)); }

// The value is stored before the event, so a handler that asks IsBusy() sees the new state.
void FileLogger::IsBusy(bool value)
{
    isBusy_ = value;
    RaiseStatus(LoggingScenarioEventArgs(Type::BusyStatusChanged));
}

// Opens a session only if there is none, then adds the channel to whichever session is current.
// The check and the assignment share one lock, so two simultaneous callers end up with the same
// session.
void FileLogger::StartLogging()
{
    CheckDisposed();
    std::shared_ptr<Session> current;
    {
        std::lock_guard lock(sessionMutex_);
        if (!session_) {
            auto made = std::make_shared<Session>();
            made->session = std::make_unique<Platform::Tracing::FileLoggingSession>(SESSION_NAME());
            const std::weak_ptr<FileLogger> weak = weak_from_this();
            made->logFileGenerated = made->session->AddLogFileGenerated([weak](const std::filesystem::path& file) {
                if (const auto self = weak.lock()) {
                    self->LogFileGeneratedHandler(file);
                }
            });
            // Published only once its handler is attached; if a step above throws, session_ stays
            // null and a later call can try again.
            session_ = std::move(made);
        }
        current = session_;
    }
    current->session->AddLoggingChannel(channel_, Platform::Tracing::LoggingLevel::Verbose);
}

void FileLogger::ResumeLoggingIfApplicable()
{
    CheckDisposed();
    auto settings = Platform::ApplicationData::LocalSettings();
    auto enabled = settings.Lookup(LOGGING_ENABLED_SETTING_KEY_NAME());
    // On the first run the key is missing: logging defaults to on and the choice is stored. A
    // stored value that is not a bool starts nothing.
    if (!enabled) {
        settings.Insert(LOGGING_ENABLED_SETTING_KEY_NAME(), true);
        enabled = Platform::ApplicationDataValue(true);
    }
    if (std::holds_alternative<bool>(*enabled) && std::get<bool>(*enabled)) {
        StartLogging();
    }
    const auto saved = settings.Lookup(LOGFILEGEN_BEFORE_SUSPEND_SETTING_KEY_NAME());
    if (saved && std::holds_alternative<std::string>(*saved)) {
        RaiseStatus(LoggingScenarioEventArgs(Type::LogFileGeneratedAtSuspend, std::get<std::string>(*saved)));
        settings.Remove(LOGFILEGEN_BEFORE_SUSPEND_SETTING_KEY_NAME());
    }
}

// Takes the time stamp once and varies only the suffix: if "Log-240305-140709123.etl" exists,
// "Log-240305-140709123-1.etl" is tried next. Suffixes run from 0 to 1000, so 1001 names are tried
// before it throws.
Platform::Task<std::string> FileLogger::MoveIntoLogFolder(std::filesystem::path file)
{
    const auto folder = co_await Platform::StorageFolder::LocalFolder().CreateFolderAsync(
        OUR_SAMPLE_APP_LOG_FILE_FOLDER_NAME(), Platform::CreationCollisionOption::OpenIfExists);
    Platform::StorageFile moving(std::move(file));
    const std::string stem = "Log-" + GetTimeStamp();
    for (int suffix = 0; suffix <= kMaxNameSuffix; ++suffix) {
        const std::string name = stem + (suffix == 0 ? std::string() : "-" + std::to_string(suffix)) + ".etl";
        const std::filesystem::path target = std::filesystem::path(folder.Path()) / name;
        if (Exists(target)) {
            continue;
        }
        try {
            co_await moving.MoveAsync(folder, name);
            co_return target.string();
        } catch (...) {
            // Taken meanwhile: try the next name; any other failure ends the move.
            if (!Exists(target)) {
                throw;
            }
        }
    }
    throw std::runtime_error("file logger: every name for the log file is taken");
}

// The shared pointer passed on keeps the logger alive until the move ends, since the handler
// returns before that.
void FileLogger::LogFileGeneratedHandler(const std::filesystem::path& file)
{
    if (const auto self = weak_from_this().lock()) {
        Platform::FireAndForget(MoveGeneratedFile(self, file), "FileLogger.LogFileGeneratedHandler");
    }
}

// The path is taken by value because the coroutine outlives the caller's reference. The count
// rises before the move, so it includes files whose move fails.
Platform::Task<void> FileLogger::MoveGeneratedFile(std::shared_ptr<FileLogger> self, std::filesystem::path file)
{
    try {
        ++self->logFileGeneratedCount_;
        const std::string moved = co_await self->MoveIntoLogFolder(std::move(file));
        // While a suspension is being prepared the file is still moved, but no status is raised
        // for it.
        if (!self->IsPreparingForSuspend()) {
            self->RaiseStatus(LoggingScenarioEventArgs(Type::LogFileGenerated, moved));
        }
    } catch (...) {
        // The file stays where the session left it; logging goes on.
    }
}

// Gives none both without a session and when the session saved no file. It leaves session_ in
// place, so callers follow it with DropSession.
Platform::Task<std::optional<std::string>> FileLogger::CloseSessionSaveFinalLogFile()
{
    const auto current = CurrentSession();
    if (!current) {
        co_return std::nullopt;
    }
    const auto saved = co_await current->session->CloseAndSaveToFileAsync();
    if (!saved) {
        co_return std::nullopt;
    }
    ++logFileGeneratedCount_;
    co_return co_await MoveIntoLogFolder(*saved);
}

// Without a session it stores "off" and clears the old path, so the next start reports no outdated
// file. With one, it saves the last file, drops the session and stores "on", which makes resuming
// open a new session.
Platform::Task<void> FileLogger::PrepareToSuspendAsync()
{
    CheckDisposed();
    auto settings = Platform::ApplicationData::LocalSettings();
    if (!CurrentSession()) {
        settings.Insert(LOGGING_ENABLED_SETTING_KEY_NAME(), false);
        settings.Remove(LOGFILEGEN_BEFORE_SUSPEND_SETTING_KEY_NAME());
        co_return;
    }
    IsPreparingForSuspend(true);
    try {
        const auto path = co_await CloseSessionSaveFinalLogFile();
        DropSession();
        settings.Insert(LOGGING_ENABLED_SETTING_KEY_NAME(), true);
        if (path) {
            settings.Insert(LOGFILEGEN_BEFORE_SUSPEND_SETTING_KEY_NAME(), *path);
        } else {
            settings.Remove(LOGFILEGEN_BEFORE_SUSPEND_SETTING_KEY_NAME());
        }
    } catch (...) {
        // Cleared on failure too; left set, it would silence the report of every later file.
        IsPreparingForSuspend(false);
        throw;
    }
    IsPreparingForSuspend(false);
}

void FileLogger::OnAppSuspending(const std::shared_ptr<Platform::SuspendingOperation>& operation)
{
    // Taken before any asynchronous work starts, so the platform waits for it; each branch below
    // leads to Complete.
    auto deferral = operation->GetDeferral();
    if (const auto self = weak_from_this().lock()) {
        Platform::FireAndForget(SuspendAndComplete(self, deferral), "FileLogger.OnAppSuspending");
    } else {
        deferral->Complete();
    }
}

Platform::Task<void> FileLogger::SuspendAndComplete(std::shared_ptr<FileLogger> self,
                                                    std::shared_ptr<Platform::SuspendingDeferral> deferral)
{
    try {
        co_await self->PrepareToSuspendAsync();
    } catch (...) {
        // Suspension goes on; the next start finds the flag as it was.
    }
    // Outside the try block, so it is reached after success and failure alike, including the error
    // a disposed logger throws.
    deferral->Complete();
}

void FileLogger::OnAppResuming() { ResumeLoggingIfApplicable(); }

// Returns the new state. Switching off raises busy, the saved file (its path may be none), the new
// state, then busy again; switching on skips the file report.
Platform::Task<bool> FileLogger::ToggleLoggingEnabledDisabledAsync()
{
    CheckDisposed();
    IsBusy(true);
    bool enabled = false;
    try {
        auto settings = Platform::ApplicationData::LocalSettings();
        if (CurrentSession()) {
            const auto path = co_await CloseSessionSaveFinalLogFile();
            DropSession();
            RaiseStatus(LoggingScenarioEventArgs(Type::LogFileGeneratedAtDisable, path));
            settings.Insert(LOGGING_ENABLED_SETTING_KEY_NAME(), false);
            enabled = false;
        } else {
            StartLogging();
            settings.Insert(LOGGING_ENABLED_SETTING_KEY_NAME(), true);
            enabled = true;
        }
        RaiseStatus(LoggingScenarioEventArgs(enabled));
    } catch (...) {
        // Ends the busy state before the failure reaches the caller, who would otherwise see the
        // logger busy forever.
        IsBusy(false);
        throw;
    }
    IsBusy(false);
    co_return enabled;
}

void FileLogger::OnChannelLoggingEnabled(bool enabled, Platform::Tracing::LoggingLevel level)
{
    isChannelEnabled_ = enabled;
    channelLoggingLevel_ = level;
}

} // namespace Norvik::AmporaClientLibrary::Helpers
