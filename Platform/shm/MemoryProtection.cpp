/*
 * Scrambles and restores buffers in place, 16 bytes at a time. Both public calls go through Apply,
 * which checks the arguments, then the failure knob, then fetches a key: one drawn once per
 * process, or one read from a file under the state root. Transform runs the same rounds forward to
 * scramble and backward to restore, so data comes back only with the same key and with each block
 * at the same position in the buffer. The two calls are also registered with the module loader,
 * for callers that look them up by name.
 */
#include "Platform/shm/MemoryProtection.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/modules/ModuleLoader.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr std::size_t kKeyBytes = 32;
// Each round uses its own word of the key, so this must not exceed the four words of Key.
constexpr int kRounds = 4;
using Key = std::array<std::uint64_t, 4>;

std::atomic<bool> g_fails{false};
// The comma expression makes the registration run while globals are initialised; the bool only
// gives it a place to stand.
const bool g_failsReset = (RegisterProcessReset([] { g_fails = false; }), true);

bool RandomBytes(std::uint8_t* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what it has.
        const ssize_t got = ::getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Reads kKeyBytes bytes, lowest byte first: bytes 0 to 7 form word 0. The order is fixed here, not
// taken from the machine, so a key file gives the same key on any host.
Key KeyFromBytes(const std::uint8_t* bytes)
{
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        for (int b = 0; b < 8; ++b) {
            key[i] |= static_cast<std::uint64_t>(bytes[i * 8 + b]) << (8 * b);
        }
    }
    return key;
}

std::optional<Key> ProcessKey()
{
    // Drawn on first use and kept, since data scrambled earlier needs the same key later. A failed
    // draw is kept too: later calls get nullopt without another try.
    static const std::optional<Key> key = [] () -> std::optional<Key> {
        std::uint8_t bytes[kKeyBytes];
        if (!RandomBytes(bytes, sizeof bytes)) {
            return std::nullopt;
        }
        return KeyFromBytes(bytes);
    }();
    return key;
}

bool ReadExactly(int fd, std::uint8_t* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file before `size` bytes counts as failure, so a short key is not used.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Made in a temporary file and linked into place, so two processes that start
// at once end up with the one key that was linked first.
bool MakeSharedKey(const std::filesystem::path& path)
{
    if (!CreateDirectoryChain(path.parent_path())) {
        return false;
    }
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    std::uint8_t bytes[kKeyBytes];
    // The bytes are flushed before the link below gives them their final name, so other processes
    // do not find a half-written key there. A short write counts as failure.
    bool ok = ::fchmod(fd, 0600) == 0 && RandomBytes(bytes, sizeof bytes) &&
              ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) && ::fsync(fd) == 0;
    ::close(fd);
    std::memset(bytes, 0, sizeof bytes);
    if (ok && ::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        ok = false;
    }
    ::unlink(temporary.c_str());
    return ok;
}

std::optional<Key> SharedKey()
{
    const std::filesystem::path path = StateRoot() / "shm" / "key";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Only a missing file leads to a new key. One that exists but cannot be opened is left alone,
    // as replacing it would make data scrambled with it unreadable.
    if (fd < 0 && errno == ENOENT) {
        if (!MakeSharedKey(path)) {
            return std::nullopt;
        }
        // Opened by its final name, because the key in place may be the one another process linked
        // first.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info{};
    std::uint8_t bytes[kKeyBytes];
    // Anything but a regular file of exactly 32 bytes is refused.
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(kKeyBytes) &&
                    ReadExactly(fd, bytes, sizeof bytes);
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return KeyFromBytes(bytes);
}

// Spreads each input bit over the whole word. Nothing has to invert it, as the rounds only XOR its
// result into the other half.
std::uint64_t Mix(std::uint64_t z)
{
    z ^= z >> 30;
    z *= 0xbf58476d1ce4e5b9ull;
    z ^= z >> 27;
    z *= 0x94d049bb133111ebull;
    z ^= z >> 31;
    return z;
}

std::uint64_t Round(std::uint64_t half, const Key& key, int round, std::uint64_t block)
{
    // Block number and round both enter the input, so equal halves at different positions or in
    // different rounds are mixed differently. Changing this breaks data still scrambled by another
    // process.
    return Mix(half ^ key[static_cast<std::size_t>(round)] ^ (block * 0x9E3779B97F4A7C15ull) ^
               (static_cast<std::uint64_t>(round + 1) * 0xD1B54A32D192ED03ull));
}

std::uint64_t Load(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int b = 0; b < 8; ++b) {
        v |= static_cast<std::uint64_t>(p[b]) << (8 * b);
    }
    return v;
}

void Store(std::uint8_t* p, std::uint64_t v)
{
    for (int b = 0; b < 8; ++b) {
        p[b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
}

// A keyed Feistel permutation of each 16-byte block, its position mixed in.
void Transform(std::uint8_t* data, DWORD size, const Key& key, bool forward)
{
    for (std::uint64_t block = 0; block < size / CRYPTPROTECTMEMORY_BLOCK_SIZE; ++block) {
        std::uint8_t* p = data + block * CRYPTPROTECTMEMORY_BLOCK_SIZE;
        std::uint64_t left = Load(p);
        std::uint64_t right = Load(p + 8);
        if (forward) {
            for (int r = 0; r < kRounds; ++r) {
                // One round turns (L, R) into (R, L ^ F(R)), where F is Round. R survives
                // unchanged, which is what lets the other direction compute F(R) again.
                left ^= Round(right, key, r, block);
                std::swap(left, right);
            }
        } else {
            // Undoes the rounds last to first: swapping (R, L ^ F(R)) gives (L ^ F(R), R), and the
            // XOR leaves (L, R).
            for (int r = kRounds - 1; r >= 0; --r) {
                std::swap(left, right);
                left ^= Round(right, key, r, block);
            }
        }
        Store(p, left);
        Store(p + 8, right);
    }
}

BOOL Apply(void* data, DWORD size, DWORD flags, bool forward)
{
    // A size of 0 with a non-null pointer passes: it still needs a key, then succeeds without
    // changing anything.
    if (!data || size % CRYPTPROTECTMEMORY_BLOCK_SIZE != 0 ||
        (flags != CRYPTPROTECTMEMORY_SAME_PROCESS && flags != CRYPTPROTECTMEMORY_CROSS_PROCESS &&
         flags != CRYPTPROTECTMEMORY_SAME_LOGON)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_fails) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    const std::optional<Key> key = flags == CRYPTPROTECTMEMORY_SAME_PROCESS ? ProcessKey() : SharedKey();
    if (!key) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Transform(static_cast<std::uint8_t*>(data), size, *key, forward);
    return TRUE;
}

} // namespace

BOOL CryptProtectMemory(void* data, DWORD size, DWORD flags) { return Apply(data, size, flags, true); }

BOOL CryptUnprotectMemory(void* data, DWORD size, DWORD flags) { return Apply(data, size, flags, false); }

void InstallCrypt32Module()
{
    if (IsModuleRegistered("Crypt32.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"Crypt32.dll",
                                   LoadScope::SystemFolder,
                                   {{"CryptProtectMemory", ToFarProc(&CryptProtectMemory)},
                                    {"CryptUnprotectMemory", ToFarProc(&CryptUnprotectMemory)}},
                                   {}});
}

void SetMemoryProtectionKnobForTest(MemoryProtectionKnob knob)
{
    // Each call sets both effects, so Normal clears whatever an earlier call left.
    SetModuleAbsentForTest("Crypt32.dll", knob == MemoryProtectionKnob::Missing);
    g_fails = knob == MemoryProtectionKnob::Fails;
}

} // namespace Platform
