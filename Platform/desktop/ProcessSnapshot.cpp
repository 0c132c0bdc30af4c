/*
 * Gives out snapshots of the known processes and walks them one entry at a time. Creating a
 * snapshot copies the list from KnownProcesses and files it under a new handle, so later changes
 * to the processes do not reach it. Process32FirstW and Process32NextW share Walk, which keeps its
 * place in the snapshot itself, and CloseHandle ends a snapshot through CloseSnapshot. One mutex
 * guards the table of snapshots and the switch that makes creation fail.
 */
#include "Platform/desktop/ProcessSnapshot.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/detail/ProcessTable.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Platform {

namespace {

struct Snapshot {
    std::vector<DesktopDetail::KnownProcess> processes;
    // Index of the entry the next step returns; it belongs to the snapshot, so all users of one
    // handle share it.
    std::size_t next = 0;
};

struct SnapshotTable {
    std::mutex mutex;
    std::map<std::uintptr_t, Snapshot> snapshots;
    std::uintptr_t next = 0x20000000; // apart from process handles
    bool fails = false;
};

SnapshotTable& Table()
{
    static SnapshotTable* table = new SnapshotTable;
    return *table;
}

// Ends every snapshot and the forced failure, but keeps the handle counter, so old handles stay
// unknown.
const bool g_tableReset = (RegisterProcessReset([] {
                               SnapshotTable& table = Table();
                               std::lock_guard lock(table.mutex);
                               table.snapshots.clear();
                               table.fails = false;
                           }),
                           true);

BOOL Walk(HANDLE handle, PROCESSENTRY32W* entry, bool first)
{
    // Checked before the handle, so a wrong dwSize gives ERROR_BAD_LENGTH even for an unknown
    // snapshot.
    if (entry == nullptr || entry->dwSize != sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    SnapshotTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.snapshots.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == table.snapshots.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Snapshot& snapshot = found->second;
    if (first) {
        snapshot.next = 0;
    }
    // The index stays at the end, so further steps keep failing until Process32FirstW rewinds it.
    if (snapshot.next >= snapshot.processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const DesktopDetail::KnownProcess& process = snapshot.processes[snapshot.next++];
    *entry = PROCESSENTRY32W{};
    // Clearing the entry wiped dwSize too; without this, passing the same entry to the next step
    // would fail with ERROR_BAD_LENGTH.
    entry->dwSize = sizeof(PROCESSENTRY32W);
    entry->th32ProcessID = process.id;
    entry->cntThreads = 1;
    // At most 259 of the 260 units are used; the cleared array supplies the closing zero.
    const std::u16string name(TruncateUtf16(Utf8ToUtf16(process.name), std::size(entry->szExeFile) - 1));
    std::copy(name.begin(), name.end(), entry->szExeFile);
    return TRUE;
}

} // namespace

namespace DesktopDetail {

// False tells CloseHandle that the handle is no snapshot either.
bool CloseSnapshot(HANDLE handle)
{
    SnapshotTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.snapshots.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

} // namespace DesktopDetail

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/)
{
    if (flags != TH32CS_SNAPPROCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Taken before this table is locked, as KnownProcesses locks the process table: neither mutex
    // is then held while waiting for the other.
    std::vector<DesktopDetail::KnownProcess> processes = DesktopDetail::KnownProcesses();
    SnapshotTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (table.fails) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    const std::uintptr_t handle = table.next++;
    table.snapshots[handle] = Snapshot{std::move(processes), 0};
    return reinterpret_cast<HANDLE>(handle);
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) { return Walk(snapshot, entry, true); }

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) { return Walk(snapshot, entry, false); }

void SetProcessSnapshotFailsForTest(bool fails)
{
    SnapshotTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.fails = fails;
}

} // namespace Platform
