// The KREL document conversions, each beside pugixml doing only its share of
// the same document: printing it (bytes to document) or parsing it (document
// to bytes). The ratio is what the conversion adds to the XML library.
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "benchmarks/ComparedFigures.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Norvik::Zodado::Client::SDKs::KrelSDK::Helper::KrelSdkHelper;

using ToDocument = bool (*)(std::span<const std::uint8_t>, std::string&);
using FromDocument = bool (*)(std::string_view, std::span<std::uint8_t>);

constexpr std::size_t kBufferSize = 128; // what the firmware exchanges

// A week with every window used: the largest document of each schedule.
std::vector<std::uint8_t> FullWeek(std::size_t windowsPerDay)
{
    std::vector<std::uint8_t> bytes(kBufferSize, 0xFF);
    // The first byte counts itself and the entries after it: 29 for one window per day, 57 for
    // two. Up to four windows (113 bytes) fit the buffer; the bytes past the count stay 0xFF.
    bytes[0] = static_cast<std::uint8_t>(1 + 28 * windowsPerDay);
    for (std::size_t w = 0; w < windowsPerDay; ++w) {
        for (std::size_t d = 0; d < 7; ++d) {
            // A window takes 28 bytes, four for each of seven days, and the windows follow one
            // another. Window 1 of day 2 starts at 1 + 28 + 8 = 37.
            const std::size_t at = 1 + 28 * w + 4 * d;
            bytes[at] = 0x08;
            bytes[at + 1] = 0x15;
            bytes[at + 2] = 0x17;
            bytes[at + 3] = 0x45;
        }
    }
    return bytes;
}

// Lays out 28 number bytes, then the texts from byte 28 on, and leaves the rest zero.
std::vector<std::uint8_t> BatteryInfo()
{
    std::vector<std::uint8_t> bytes(kBufferSize, 0);
    // Gives 0x10 to 0x2B, so each byte differs from the others and none is zero.
    for (std::size_t i = 0; i < 28; ++i)
        bytes[i] = static_cast<std::uint8_t>(0x10 + i);
    // The runs of spaces are part of the layout: dropping one would move the later texts to other
    // offsets.
    const std::string texts = "SN-0042-7781    NorvikCells       CT-LABEL-0001";
    for (std::size_t i = 0; i < texts.size(); ++i)
        bytes[28 + i] = static_cast<std::uint8_t>(texts[i]);
    return bytes;
}

// Runs during registration, outside any timing. The result is not checked here, but the same bytes
// go through BM_ToDocument, which reports a failed conversion.
std::string DocumentOf(ToDocument convert, const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    convert(bytes, text);
    return text;
}

// Takes the bytes by value because the locals of Register are gone by the time the benchmarks run.
// The one string is handed to every conversion, so its storage can be reused.
void BM_ToDocument(benchmark::State& state, ToDocument convert, std::vector<std::uint8_t> bytes)
{
    std::string text;
    for (auto _ : state) {
        if (!convert(bytes, text))
            state.SkipWithError("the conversion failed");
        benchmark::DoNotOptimize(text);
    }
}

void BM_FromDocument(benchmark::State& state, FromDocument convert, std::string text)
{
    std::array<std::uint8_t, kBufferSize> buffer{};
    for (auto _ : state) {
        if (!convert(text, buffer))
            state.SkipWithError("the conversion failed");
        benchmark::DoNotOptimize(buffer);
    }
}

// pugixml may hand over a document in several pieces, so each write appends; the caller empties
// the string between documents.
class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, std::size_t size) override { out_.append(static_cast<const char*>(data), size); }

private:
    std::string& out_;
};

void BM_XmlPrint(benchmark::State& state, std::string text)
{
    pugi::xml_document doc;
    // Parsed once before the loop, so that only printing is timed.
    doc.load_buffer(text.data(), text.size());
    std::string out;
    for (auto _ : state) {
        // Without this the output would grow by a document per iteration; clearing normally keeps
        // the storage for the next print.
        out.clear();
        StringWriter writer(out);
        doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
        benchmark::DoNotOptimize(out);
    }
}

void BM_XmlParse(benchmark::State& state, std::string text)
{
    for (auto _ : state) {
        // Made inside the loop, so the time includes building the tree and freeing it.
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
}

struct Schedule {
    const char* name;
    ToDocument to;
    FromDocument from;
    std::size_t windowsPerDay;
};

// Each row yields four benchmarks and two comparisons in Register; the last number must match the
// windows per day its converters expect.
const Schedule kSchedules[] = {
    {"PeakShift", &KrelSdkHelper::ConvertPowerScheduleDataArrayToXml,
     &KrelSdkHelper::ConvertPowerScheduleXmlToDataArray, 1},
    {"IntelligentCharge", &KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml,
     &KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray, 2},
};

// The names in a comparison must be spelled as in the registration, since they are how the two
// sides are found.
std::vector<Norvik::Benchmarks::Comparison> Register()
{
    std::vector<Norvik::Benchmarks::Comparison> comparisons;
    for (const Schedule& schedule : kSchedules) {
        const auto bytes = FullWeek(schedule.windowsPerDay);
        // The converter's own output feeds the pugixml benchmarks too, so both sides of a
        // comparison handle the same text.
        const std::string document = DocumentOf(schedule.to, bytes);
        const std::string name = schedule.name;
        benchmark::RegisterBenchmark(("BM_ToDocument/" + name).c_str(), BM_ToDocument, schedule.to, bytes);
        benchmark::RegisterBenchmark(("BM_XmlPrint/" + name).c_str(), BM_XmlPrint, document);
        benchmark::RegisterBenchmark(("BM_FromDocument/" + name).c_str(), BM_FromDocument, schedule.from, document);
        benchmark::RegisterBenchmark(("BM_XmlParse/" + name).c_str(), BM_XmlParse, document);
        comparisons.push_back({name + " bytes to document / pugixml print", "BM_ToDocument/" + name,
                               "BM_XmlPrint/" + name});
        comparisons.push_back({name + " document to bytes / pugixml parse", "BM_FromDocument/" + name,
                               "BM_XmlParse/" + name});
    }
    // Measured in one direction only, so it adds two benchmarks and a single comparison.
    const auto battery = BatteryInfo();
    benchmark::RegisterBenchmark("BM_ToDocument/BatteryInfo", BM_ToDocument,
                                 &KrelSdkHelper::ConvertBatteryInfoArrayToXml, battery);
    benchmark::RegisterBenchmark("BM_XmlPrint/BatteryInfo", BM_XmlPrint,
                                 DocumentOf(&KrelSdkHelper::ConvertBatteryInfoArrayToXml, battery));
    comparisons.push_back(
        {"BatteryInfo bytes to document / pugixml print", "BM_ToDocument/BatteryInfo", "BM_XmlPrint/BatteryInfo"});
    return comparisons;
}

} // namespace

int main(int argc, char** argv)
{
    // Register runs while the arguments are evaluated, so the benchmarks exist before
    // RunAndCompare starts.
    return Norvik::Benchmarks::RunAndCompare(argc, argv, Register());
}
