// ampora-background: the package's background process.
//   ampora-background                 hosts the entry classes: time triggers as
//                                     the clock reaches them, the app service
//                                     "ICSService", the application triggers
//                                     other processes request; prints "ready",
//                                     then "started <task name>" for each run a
//                                     request starts; stops on SIGINT or SIGTERM
//   ampora-background run <entry>     runs one entry class now
//   ampora-background fire <trigger>  fires a trigger as the system would:
//                                     UserPresent, SessionConnected,
//                                     TimeZoneChange, PowerStateChange, time
//                                     (the due time triggers), or a task name
// The one-shot commands print the log lines written and the notifications
// recorded meanwhile; the tasks' console lines go to standard output there,
// and to standard error (the run's log) while hosting.
#include "Norvik.AmporaBackgroundTask/EntryPoints.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/winrt/BackgroundTaskHost.h"
#include "Platform/winrt/NotificationRecord.h"
#include "Platform/winrt/StorageFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace Norvik::AmporaBackgroundTask;
using Platform::Background::BackgroundTaskHost;

constexpr Platform::Milliseconds kRunLimit{120000};

std::map<std::string, std::string> LogFiles()
{
    std::map<std::string, std::string> files;
    const std::filesystem::path folder = Platform::StorageFolder::LocalFolder().Path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".Log") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            files[entry.path().filename().string()] = content.str();
        }
    }
    return files;
}

struct Snapshot {
    std::map<std::string, std::string> logs = LogFiles();
    Platform::Notifications::NotificationRecord notifications = Platform::Notifications::ReadNotificationRecord();
};

void PrintSince(const Snapshot& before)
{
    for (const auto& [name, content] : LogFiles()) {
        const auto old = before.logs.find(name);
        const std::size_t from = old == before.logs.end() ? 0 : std::min(old->second.size(), content.size());
        std::istringstream lines(content.substr(from));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            std::cout << "log " << name << ": " << line << "\n";
        }
    }
    const auto now = Platform::Notifications::ReadNotificationRecord();
    for (std::size_t i = before.notifications.Toasts.size(); i < now.Toasts.size(); ++i) {
        std::cout << "toast: " << now.Toasts[i].Xml << "\n";
    }
    for (const auto& entry : now.ScheduledToasts) {
        bool known = false;
        for (const auto& old : before.notifications.ScheduledToasts) {
            known = known || old.Key == entry.Key;
        }
        if (!known) {
            std::cout << "scheduled toast " << entry.Id << ": " << entry.Xml << "\n";
        }
    }
    std::cout.flush();
}

int WaitFor(const Platform::Background::BackgroundTaskRuns& runs)
{
    int failed = 0;
    for (const auto& run : runs) {
        if (!run) {
            continue;
        }
        if (!run->WaitForCompletion(kRunLimit)) {
            std::cerr << "ampora-background: " << run->EntryPoint() << " did not complete" << std::endl;
            failed = 1;
        }
        if (const auto failure = run->Failure()) {
            std::cerr << "ampora-background: " << run->EntryPoint() << " failed: " << *failure << std::endl;
            failed = 1;
        }
    }
    return failed;
}

int Fire(BackgroundTaskHost& host, const std::string& trigger)
{
    Platform::Background::BackgroundTaskRuns runs;
    if (const auto type = Platform::Background::SystemTriggerTypeFromName(trigger)) {
        runs = host.FireSystemTrigger(*type);
    } else if (trigger == "time") {
        runs = host.RunDueTimeTriggers();
    } else {
        runs = host.FireTask(trigger);
    }
    std::cout << "fired " << trigger << ": " << runs.size() << " run(s)\n";
    return WaitFor(runs);
}

int Serve(BackgroundTaskHost& host)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Standard output only says "ready" and the requested starts; everything else belongs in the log.
    Platform::SetConsoleStream(Platform::ConsoleStream::StandardError);
    if (!host.ServeAppService(std::string(Helpers::ICSConstants::appServiceName),
                              std::string(Helpers::PowerConstants::ICSServiceEntryPoint))) {
        std::cerr << "ampora-background: cannot serve the app service ICSService" << std::endl;
        return 1;
    }
    host.StartTimeTriggerThread();
    std::cout << "ready" << std::endl;
    // After "ready": requests queued while no host ran start now, and say so.
    if (!host.ServeApplicationTriggerRequests([](const Platform::Background::BackgroundTaskRuns& runs) {
            for (const auto& run : runs) {
                std::cout << "started " << run->TaskName() << std::endl;
            }
        })) {
        std::cerr << "ampora-background: cannot take the application-trigger requests" << std::endl;
        return 1;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}

int Usage()
{
    std::cerr << "usage: ampora-background [run <entry point> | fire <trigger>]" << std::endl;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    BackgroundTaskHost host;
    RegisterEntryPoints(host);
    if (argc == 1) {
        return Serve(host);
    }
    const std::string command = argv[1];
    const Snapshot before;
    int result = 0;
    if (command == "run" && argc == 3) {
        const auto run = host.Run(argv[2]);
        if (!run) {
            std::cerr << "ampora-background: no entry class " << argv[2] << std::endl;
            return 1;
        }
        result = WaitFor({run});
    } else if (command == "fire" && argc == 3) {
        result = Fire(host, argv[2]);
    } else {
        return Usage();
    }
    PrintSince(before);
    return result;
}
