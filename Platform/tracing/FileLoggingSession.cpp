/*
 * Gathers the lines of the added channels in a shared SessionSink and writes them out as numbered
 * files. Channels hold the sink weakly and append to it under its mutex; saving swaps the lines
 * out, so each file holds only what came after the previous one. Closing marks the sink first and
 * then tells the channels, which report their new state to their handlers. The sink's mutex and
 * channelsMutex_ are never held together.
 */
#include "Platform/tracing/FileLoggingSession.h"

#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace Platform::Tracing {

namespace {

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 200) {
        return false;
    }
    return name.find_first_of("/\\", 0) == std::string::npos && name.find('\0') == std::string::npos;
}

std::filesystem::path NextFilePath(const std::string& sessionName)
{
    static std::atomic<unsigned> counter{0};
    // A name that cannot be a single path component is replaced: "a/b" as the first file of the
    // process gives "session-1.etl". The shared counter keeps names apart even when sessions have
    // the same name.
    const std::string stem = IsPlainName(sessionName) ? sessionName : "session";
    return StateRoot() / "tracing" / "sessions" / (stem + "-" + std::to_string(++counter) + ".etl");
}

} // namespace

FileLoggingSession::FileLoggingSession(std::string name)
    : name_(std::move(name)), sink_(std::make_shared<Detail::SessionSink>())
{
}

FileLoggingSession::~FileLoggingSession()
{
    Close();
}

void FileLoggingSession::AddLoggingChannel(const std::shared_ptr<LoggingChannel>& channel, LoggingLevel level)
{
    if (!channel) {
        throw std::invalid_argument("no channel");
    }
    {
        std::lock_guard lock(channelsMutex_);
        channels_.push_back(channel);
    }
    // Called after channelsMutex_ is released, because Attach runs the channel's handlers.
    channel->Attach(sink_, level);
}

std::optional<std::filesystem::path> FileLoggingSession::SaveRecorded()
{
    std::vector<std::string> lines;
    {
        std::lock_guard lock(sink_->mutex);
        // The swap empties the sink in one step, so logging threads wait only for this and not for
        // the file write.
        lines.swap(sink_->lines);
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    const auto path = NextFilePath(name_);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    // Whole or not at all: a reader never finds half a log file.
    if (!WriteFileAtomic(path, text)) {
        throw std::runtime_error("the log file cannot be written");
    }
    return path;
}

void FileLoggingSession::Close()
{
    {
        std::lock_guard lock(sink_->mutex);
        // The destructor closes again after CloseAndSaveToFileAsync; this return keeps the
        // channels from being told twice.
        if (sink_->closed) {
            return;
        }
        sink_->closed = true;
    }
    std::vector<std::weak_ptr<LoggingChannel>> channels;
    {
        std::lock_guard lock(channelsMutex_);
        channels.swap(channels_);
    }
    for (const auto& weak : channels) {
        // The session does not keep its channels alive, so one that is already gone is skipped.
        if (auto channel = weak.lock()) {
            channel->SinkClosed();
        }
    }
}

Task<std::optional<std::filesystem::path>> FileLoggingSession::CloseAndSaveToFileAsync()
{
    // Closing first fixes the content: LogMessage checks the closed flag under the sink's mutex,
    // so no line can arrive after the save.
    Close();
    co_return SaveRecorded();
}

EventToken FileLoggingSession::AddLogFileGenerated(std::function<void(const std::filesystem::path&)> handler)
{
    return logFileGenerated_.Add(std::move(handler));
}

void FileLoggingSession::RaiseLogFileGeneratedForTest()
{
    if (auto path = SaveRecorded()) {
        logFileGenerated_.Raise(*path);
    }
}

} // namespace Platform::Tracing
