// The page host through its real sockets on loopback, the host in a process
// of its own (forked before anything else runs) so that its memory is read
// apart from the clients'. A page is an open event stream and a connection
// for its calls; each figure is the 99th percentile of a batch's call times:
//   one page alone, quiet;
//   64 pages open, calling one after the other (what the open streams cost);
//   64 pages open, all calling at once (the host under its widest load);
//   one page while 200 peers trickle their headers in, a line every 2 s.
// Memory: the host's growth per open page, and its peak's growth while one
// request's header line runs to 300 MB.
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/testing/PageTab.h"
#include "benchmarks/BenchStateRoot.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Testing::HttpClient;
using Platform::Testing::HttpHeaders;
using Platform::Testing::Tab;

constexpr int CallsPerBatch = 256;
constexpr int BatchCount = 100;
constexpr int ManyPages = 64;
constexpr int SlowPeers = 200;
constexpr auto SlowLineEvery = std::chrono::seconds(2);
constexpr std::size_t OversizedHeaderBytes = std::size_t{300} << 20;

// The host, in a child process: a page call answers its method; a line on
// its control pipe (or the pipe's end) stops it.
class HostProcess {
public:
    HostProcess()
    {
        int ready[2];
        int control[2];
        if (::pipe(ready) != 0 || ::pipe(control) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(control[1]);
            Serve(ready[1], control[0]);
        }
        ::close(ready[1]);
        ::close(control[0]);
        control_ = control[1];
        char text[128] = {};
        const ssize_t got = ::read(ready[0], text, sizeof text - 1);
        ::close(ready[0]);
        if (got > 0) {
            const std::string line(text, static_cast<std::size_t>(got));
            port_ = std::stoi(line.substr(0, line.find(' ')));
            token_ = line.substr(line.find(' ') + 1);
        }
    }
    ~HostProcess()
    {
        if (pid_ > 0) {
            ::close(control_);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    int Port() const { return port_; }
    const std::string& Token() const { return token_; }
    bool Running() const { return port_ > 0; }

    // The host's resident memory now, and its peak, in KiB (/proc/<pid>/status).
    double ResidentKiB() const { return StatusKiB("VmRSS:"); }
    double PeakKiB() const { return StatusKiB("VmHWM:"); }

    // The page's stream path's counterpart of HtmlHost::AddressOf.
    std::string StreamTarget(int page) const
    {
        return "/events?page=page" + std::to_string(page) + ".html&token=" + token_;
    }

private:
    [[noreturn]] static void Serve(int ready, int control)
    {
        Norvik::Benchmarks::BenchStateRoot root;
        Platform::HtmlHost host;
        host.SetPageHandlers({},
                             [](std::uint64_t, const std::string& method, const std::vector<std::string>&) {
                                 return "\"" + method + "\"";
                             },
                             {});
        if (host.Start({}, [](const std::string&, const std::vector<std::string>&) { return std::string("null"); })) {
            const std::string line = std::to_string(host.Port()) + " " + host.Token();
            static_cast<void>(::write(ready, line.data(), line.size()));
            char byte = 0;
            static_cast<void>(::read(control, &byte, 1));
            host.Stop();
        }
        ::_exit(0);
    }

    double StatusKiB(const std::string& field) const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with(field))
                return std::stod(line.substr(field.size()));
        }
        return 0;
    }

    pid_t pid_ = -1;
    int control_ = -1;
    int port_ = 0;
    std::string token_;
};

HostProcess* g_host = nullptr;

// A page as the browser holds it: its stream, and a connection for its calls.
struct Page {
    Page(const HostProcess& host, int number) : client(host.Port())
    {
        stream = Platform::Testing::ConnectToHost(host.Port(), 600);
        const std::string request = "GET " + host.StreamTarget(number) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    std::to_string(host.Port()) + "\r\n\r\n";
        if (stream >= 0 && Platform::Testing::SendAll(stream, request)) {
            // The id comes first, once the host opened the page.
            std::string received;
            char text[512];
            while (received.find("}\n\n") == std::string::npos && received.size() < 4096) {
                const ssize_t got = ::recv(stream, text, sizeof text, 0);
                if (got <= 0)
                    break;
                received.append(text, static_cast<std::size_t>(got));
            }
            const auto at = received.find("{\"page\":");
            if (at != std::string::npos)
                id = std::to_string(std::stoull(received.substr(at + 8)));
        }
        headers = {{"X-Host-Token", host.Token()}, {"X-Page-Id", id}};
    }
    ~Page()
    {
        if (stream >= 0)
            ::close(stream);
    }

    // One call's time in seconds; none when it was not answered.
    std::optional<double> Call()
    {
        const auto start = Clock::now();
        auto answer = client.Post("/call", headers, R"({"method":"getData","args":["this.zoom"]})", "application/json");
        if (!answer || answer->status != 200)
            return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    int stream = -1;
    std::string id;
    HttpClient client;
    HttpHeaders headers;
};

double Percentile99(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

// Each iteration is a batch of calls; its time is the batch's 99th
// percentile, and the calls per second are those of every batch together.
class Batches {
public:
    explicit Batches(benchmark::State& state) : state_(state) {}
    ~Batches()
    {
        if (seconds_ > 0)
            state_.counters["calls_per_s"] = static_cast<double>(calls_) / seconds_;
    }
    void Add(const std::vector<double>& times, double seconds)
    {
        state_.SetIterationTime(Percentile99(times));
        calls_ += times.size();
        seconds_ += seconds;
    }

private:
    benchmark::State& state_;
    std::size_t calls_ = 0;
    double seconds_ = 0;
};

void CallsInTurn(benchmark::State& state, std::vector<std::unique_ptr<Page>>& pages)
{
    for (auto& page : pages) {
        if (page->id.empty()) {
            state.SkipWithError("a page got no id");
            return;
        }
    }
    Batches batches(state);
    for (auto _ : state) {
        std::vector<double> times;
        const auto start = Clock::now();
        for (int i = 0; i < CallsPerBatch; ++i) {
            auto time = pages[static_cast<std::size_t>(i) % pages.size()]->Call();
            if (!time) {
                state.SkipWithError("a call was not answered");
                return;
            }
            times.push_back(*time);
        }
        batches.Add(times, std::chrono::duration<double>(Clock::now() - start).count());
    }
}

std::vector<std::unique_ptr<Page>> OpenPages(int count)
{
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back(std::make_unique<Page>(*g_host, i));
    return pages;
}

void BM_OnePage(benchmark::State& state)
{
    auto pages = OpenPages(1);
    CallsInTurn(state, pages);
}
BENCHMARK(BM_OnePage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BatchCount);

void BM_SixtyFourPagesInTurn(benchmark::State& state)
{
    auto pages = OpenPages(ManyPages);
    CallsInTurn(state, pages);
}
BENCHMARK(BM_SixtyFourPagesInTurn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BatchCount);

void BM_SixtyFourPagesAtOnce(benchmark::State& state)
{
    auto pages = OpenPages(ManyPages);
    Batches batches(state);
    for (auto _ : state) {
        std::vector<std::vector<double>> each(pages.size());
        std::atomic<bool> failed{false};
        const auto start = Clock::now();
        std::vector<std::thread> callers;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            callers.emplace_back([&, p] {
                for (int i = 0; i < CallsPerBatch / ManyPages * 4; ++i) {
                    auto time = pages[p]->Call();
                    if (!time)
                        failed = true;
                    else
                        each[p].push_back(*time);
                }
            });
        }
        for (auto& caller : callers)
            caller.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed) {
            state.SkipWithError("a call was not answered");
            return;
        }
        std::vector<double> times;
        for (const auto& page : each)
            times.insert(times.end(), page.begin(), page.end());
        batches.Add(times, seconds);
    }
}
BENCHMARK(BM_SixtyFourPagesAtOnce)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BatchCount);

// Peers that open a request and send one more header line every 2 s; one
// the host answered 408 is opened again, so that all of them stay.
class SlowPeerLoad {
public:
    SlowPeerLoad() : sockets_(SlowPeers, -1)
    {
        for (int& socket : sockets_)
            socket = Open();
        thread_ = std::thread([this] {
            auto next = Clock::now();
            while (!stop_) {
                next += SlowLineEvery;
                while (!stop_ && Clock::now() < next)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                for (int& socket : sockets_) {
                    if (::send(socket, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT) != 11) {
                        ::close(socket);
                        socket = Open();
                    }
                }
            }
        });
    }
    ~SlowPeerLoad()
    {
        stop_ = true;
        thread_.join();
        for (int socket : sockets_)
            ::close(socket);
    }

private:
    static int Open()
    {
        const int socket = Platform::Testing::ConnectToHost(g_host->Port());
        const std::string line = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(g_host->Port()) + "\r\n";
        static_cast<void>(Platform::Testing::SendAll(socket, line));
        return socket;
    }

    std::vector<int> sockets_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_OnePageBesideSlowPeers(benchmark::State& state)
{
    SlowPeerLoad load;
    auto pages = OpenPages(1);
    CallsInTurn(state, pages);
}
// Long enough for the peers to send several lines and be answered 408 a few times.
BENCHMARK(BM_OnePageBesideSlowPeers)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4 * BatchCount);

// Figures of memory, printed after the ratios of time.
double g_perPageKiB = -1;
double g_oversizedGrowthKiB = -1;
std::size_t g_oversizedSent = 0;

void MeasurePerPage()
{
    // One page first: what any page costs once (the call threads' first
    // allocations) is not a page's own.
    auto first = OpenPages(1);
    static_cast<void>(first.front()->Call());
    const double before = g_host->ResidentKiB();
    auto pages = OpenPages(ManyPages);
    for (auto& page : pages)
        static_cast<void>(page->Call());
    g_perPageKiB = (g_host->ResidentKiB() - before) / ManyPages;
}

void MeasureOversizedHeader()
{
    const double before = g_host->PeakKiB();
    const int socket = Platform::Testing::ConnectToHost(g_host->Port());
    std::string head = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(g_host->Port()) + "\r\nX-Long: ";
    static_cast<void>(Platform::Testing::SendAll(socket, head));
    const std::string chunk(std::size_t{1} << 20, 'x');
    std::size_t sent = head.size();
    while (sent < OversizedHeaderBytes && Platform::Testing::SendAll(socket, chunk))
        sent += chunk.size();
    ::close(socket);
    g_oversizedSent = sent;
    g_oversizedGrowthKiB = g_host->PeakKiB() - before;
}

void PrintMemory(const char* label, double kib, double goalKiB)
{
    if (kib < 0)
        return;
    std::printf("%s: %.3gx (%.1f KiB beside %.0f KiB)\n", label, kib / goalKiB, kib, goalKiB);
}

} // namespace

int main(int argc, char** argv)
{
    // Forked before any thread runs.
    HostProcess host;
    if (!host.Running()) {
        std::fprintf(stderr, "page_host_bench: the host did not start\n");
        return 1;
    }
    g_host = &host;
    // Memory first, on a host that has served nothing else.
    MeasurePerPage();
    MeasureOversizedHeader();
    const int result = Norvik::Benchmarks::RunAndCompare(
        argc, argv,
        {{"p99 call, 64 pages open calling in turn / one page", "BM_SixtyFourPagesInTurn", "BM_OnePage"},
         {"p99 call, 64 pages calling at once / one page", "BM_SixtyFourPagesAtOnce", "BM_OnePage"},
         {"p99 call beside 200 slow-header peers / quiet", "BM_OnePageBesideSlowPeers", "BM_OnePage"}},
        Norvik::Benchmarks::InterleavedRepetitions());
    PrintMemory("host memory per open page / goal", g_perPageKiB, 64);
    const std::string label = "host peak growth, a " + std::to_string(g_oversizedSent >> 20) + " MB header line / goal";
    PrintMemory(label.c_str(), g_oversizedGrowthKiB, 1024);
    return result;
}
