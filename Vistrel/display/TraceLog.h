// A trace log of the display system: messages at or below its threshold are
// kept (each at most 260 characters) and passed on to the SDK debug log with
// the process and thread numbers in front.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTraceLog {
public:
    CTraceLog() { lines_.reserve(100); }

    int Threshold() const { return threshold_; }
    void Append(std::string line);
    std::vector<std::string> Lines() const;

private:
    const int threshold_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The display system's two logs; null before Init and after Release.
std::shared_ptr<CTraceLog> MainTrace();
std::shared_ptr<CTraceLog> DetailTrace();
void SetTraceLogs(std::shared_ptr<CTraceLog> main, std::shared_ptr<CTraceLog> detail);

// Trace into the main (level 0) or detail (level 5) log, if they exist.
int TraceMain(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int TraceDetail(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceMainHexDump(std::size_t count, const unsigned char* bytes);
void TraceDetailHexDump(std::size_t count, const unsigned char* bytes);
