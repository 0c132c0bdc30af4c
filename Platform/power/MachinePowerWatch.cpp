/*
 * Watches the state root with inotify and turns a change of machine.json into power notifications.
 * Construction takes the first snapshot, Start opens the descriptors and runs Loop on a thread,
 * and Loop calls Refresh when an event names the file. Refresh compares the new reading with the
 * snapshot and raises what differs. Stop wakes the same poll through a pipe and joins.
 */
#include "Platform/power/MachinePowerWatch.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/StateRoot.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/power/AggregateBattery.h"
#include "Platform/power/EnergySaver.h"
#include "Platform/power/PowerState.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace Platform::Power {

struct MachinePowerWatch::Impl {
    std::mutex mutex; // guards `last`
    MachinePower last;
    int inotify = -1;
    int stopPipe[2] = {-1, -1};
    std::thread thread;

    // The thread's lambda shares ownership of this object, so the descriptors stay open while Loop
    // runs.
    ~Impl()
    {
        for (int fd : {inotify, stopPipe[0], stopPipe[1]})
            if (fd >= 0)
                ::close(fd);
    }

    void Refresh()
    {
        ResetCurrentMachine();
        const MachinePower now = CurrentMachine()->power;
        bool saverChanged = false;
        bool reportChanged = false;
        {
            // Comparing and replacing the snapshot is one step, so two concurrent Refresh calls do
            // not both report the same change. The lock ends before the raises, whose handlers may
            // call Refresh themselves.
            std::lock_guard lock(mutex);
            saverChanged = now.energySaver != last.energySaver;
            reportChanged = now.supply != last.supply || now.battery != last.battery;
            last = now;
        }
        // The record is updated before the raise, so a handler asking for the report gets the new
        // values. This also replaces a supply or report set by a test.
        if (reportChanged) {
            // Taken from the machine again on the next read.
            Detail::WithPowerState([](Detail::PowerState& state) { Detail::ReadMachinePower(state); });
            RaiseAggregateBatteryReportUpdated();
        }
        if (saverChanged)
            RaiseEnergySaverStatusChanged();
    }

    // True when the events name the machine's file.
    static bool NamesMachineFile(const char* buffer, ssize_t length)
    {
        const std::string_view file = "machine.json";
        // Records vary in length: a 16-byte header, then `len` bytes of null-padded name. For
        // machine.json `len` is 16, so the next record starts 32 bytes on, and strnlen cuts the
        // name back to 12 characters.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const ssize_t next = at + static_cast<ssize_t>(sizeof event) + event.len;
            if (next > length)
                break;
            if (event.len > 0) {
                const char* name = buffer + at + sizeof event;
                if (std::string_view(name, ::strnlen(name, event.len)) == file)
                    return true;
            }
            at = next;
        }
        return false;
    }

    void Loop()
    {
        for (;;) {
            pollfd fds[2] = {{inotify, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Looked at before the file events, so a change still pending when Stop is called
            // raises nothing.
            if (fds[1].revents != 0)
                return;
            alignas(inotify_event) char buffer[4096];
            bool changed = false;
            // Reads until the non-blocking descriptor is empty, so several events from one save
            // can end in a single Refresh.
            for (ssize_t length; (length = ::read(inotify, buffer, sizeof buffer)) > 0;)
                changed = NamesMachineFile(buffer, length) || changed;
            if (!changed)
                continue;
            // An exception leaving the thread would end the process. If the reading fails, the
            // snapshot stays and the next change is compared with it.
            try {
                Refresh();
            } catch (...) {
                LogCaughtException("Machine power watch: reading the machine again");
            }
        }
    }
};

MachinePowerWatch::MachinePowerWatch() : impl_(std::make_shared<Impl>())
{
    impl_->last = CurrentMachine()->power;
}

MachinePowerWatch::~MachinePowerWatch() { Stop(); }

bool MachinePowerWatch::Start()
{
    if (impl_->thread.joinable())
        return true;
    impl_->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The directory is watched, not the file, so a new file renamed over the old one is noticed as
    // well as a write in place.
    if (impl_->inotify < 0 || ::pipe2(impl_->stopPipe, O_CLOEXEC) != 0 ||
        ::inotify_add_watch(impl_->inotify, StateRoot().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        return false;
    impl_->thread = std::thread([impl = impl_] { impl->Loop(); });
    return true;
}

// Not to be called from a handler the watch's thread is raising: that thread waits for the
// handler, and the join waits for the thread.
void MachinePowerWatch::Stop()
{
    if (!impl_->thread.joinable())
        return;
    const char stop = 1;
    (void)!::write(impl_->stopPipe[1], &stop, 1);
    impl_->thread.join();
}

void MachinePowerWatch::Refresh() { impl_->Refresh(); }

} // namespace Platform::Power
