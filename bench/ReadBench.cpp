// The whole read on drawn pages, each stage of it alone, and the floor beside them.

#include "BandTrace.h"
#include "BenchPages.h"
#include "Floor.h"

#include "engine/BmpRead.h"
#include "quintrel/ReadBarcodes.h"
#include "engine/Classification.h"
#include "engine/CodeArea.h"
#include "engine/ElementClass.h"
#include "engine/SymbologyDecoder.h"
#include "engine/WidthEstimation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace quintrel::bench {
namespace {

// Name is joined into the benchmark names, and it is what lets the summary pair a read with the
// floor of the same sweep.
struct Sweep {
    std::string Name;
    ScanSettings Settings;
};

const std::vector<Sweep>& Sweeps()
{
    // Built once on first use. The order here sets the order in which both the registration and
    // the summary rows appear.
    static const std::vector<Sweep> All = {{"step32", DefaultSweep()}, {"step1", DenseSweep()}};
    return All;
}

// These two names differ only in their prefix. PrintSummary looks up both by these same functions,
// so changing one format without the other silently drops the row.
std::string ReadName(const BenchPage& Page, const Sweep& S) { return "read/" + Page.Name + "/" + S.Name; }
std::string FloorName(const BenchPage& Page, const Sweep& S) { return "floor/" + Page.Name + "/" + S.Name; }

// The whole read from BMP file bytes, decoding included. Settings is taken by value, so each
// registered benchmark keeps its own copy.
void BM_Read(benchmark::State& State, const BenchPage* Page, ScanSettings Settings)
{
    for (auto _ : State) {
        const ReadResult Result = ReadBmpBytes(Page->Bmp, Settings);
        benchmark::DoNotOptimize(Result.Codes.Count);
    }
    // Counts the whole BMP per iteration, as BM_Floor does, so the two throughputs share one
    // measure.
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Page->Bmp.size()));
}

// The same read of the page held in memory, as a program calls the library.
void BM_ReadView(benchmark::State& State, const BenchPage* Page)
{
    for (auto _ : State) benchmark::DoNotOptimize(ReadBarcodes(Page->MonoView(), ReaderOptions::Window()).size());
    // Measured against the packed page bytes, not the BMP, since this read never sees a file.
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Page->Packed.size()));
}

void BM_Floor(benchmark::State& State, const BenchPage* Page, ScanSettings Settings)
{
    // The bands are computed before the timed loop, so the floor's time is only the copy of the
    // picture and its bit counting.
    const std::vector<BandRows> Bands = SweptBands(Page->Page.Height(), Settings);
    for (auto _ : State) benchmark::DoNotOptimize(ReadFloor(Page->Bmp, Bands));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Page->Bmp.size()));
}

// The stages below all run on the A4 page at 300 dpi with the default sweep.
struct StageInputs {
    std::unique_ptr<TDIB> Image;
    std::vector<TracedBand> Bands;
    ReadResult Read;
};

const StageInputs& Inputs()
{
    // A function-local static, filled by a lambda on the first call. Every stage calls Inputs()
    // before its timed loop, so loading, tracing and reading happen once, outside any timing.
    static const StageInputs Shared = [] {
        StageInputs In;
        In.Image = LoadImage(A4Page300().Bmp);
        In.Bands = TraceBands(*In.Image, DefaultSweep());
        In.Read = ReadBmpBytes(A4Page300().Bmp, DefaultSweep());
        return In;
    }();
    return Shared;
}

void BM_LoadPicture(benchmark::State& State)
{
    // Height() gives DoNotOptimize a value that depends on the loaded picture, so the load cannot
    // be dropped.
    for (auto _ : State) benchmark::DoNotOptimize(LoadImage(A4Page300().Bmp)->Height());
}

void BM_BuildColumnHistogram(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    // Declared once outside the loop, so one histogram object is reused for every band and
    // iteration.
    ColumnHistogram Histogram;
    for (auto _ : State)
        for (const TracedBand& Band : In.Bands) {
            In.Image->BuildColumnHistogram(BlackBit(*In.Image), Band.Rows.FirstRow, Band.Rows.LastRow, Histogram);
            benchmark::DoNotOptimize(Histogram.data());
        }
}

// What the read does in place of the histogram: the same counts, as bit planes.
void BM_BandCounts(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    BandCounts Counts;
    for (auto _ : State)
        for (const TracedBand& Band : In.Bands) {
            // Covers the same band rows as BM_BuildColumnHistogram, so the two times compare
            // directly.
            Counts.Count(In.Image->Rows(), BlackBit(*In.Image), Band.Rows.FirstRow, Band.Rows.LastRow);
            benchmark::DoNotOptimize(Counts.Max());
        }
}

// The binarized profile's runs, from the counts of each band.
void BM_RunLengthEncode(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    RunList Runs;
    for (auto _ : State)
        for (const TracedBand& Band : In.Bands) {
            // Uses the counts and threshold kept by TraceBands, not the counts produced by
            // BM_BandCounts.
            Band.Counts.RunLengthEncode(Band.BarThreshold, Runs);
            benchmark::DoNotOptimize(Runs.data());
        }
}

void BM_EstimateWideThreshold(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    for (auto _ : State)
        for (const TracedBand& Band : In.Bands)
            benchmark::DoNotOptimize(
                EstimateWideThreshold(Band.Runs.data(), static_cast<std::int32_t>(Band.Runs.size())));
}

void BM_ClassifyElements(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    std::vector<std::uint8_t> Classes;
    std::vector<std::int32_t> Offsets;
    for (auto _ : State)
        for (const TracedBand& Band : In.Bands) {
            // Classes and Offsets are output vectors, reused across bands and iterations.
            ClassifyElements(Band.Runs.data(), static_cast<std::int32_t>(Band.Runs.size()), Classes,
                             Band.WideThreshold, Offsets);
            benchmark::DoNotOptimize(Classes.data());
        }
}

// Every candidate segment of the default read decoded by the window's own decoder,
// without the overlap test: the codes a read finds are decoded each time too.
void BM_CandidateDecoding(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    std::vector<BandElements> Bands;
    // Converting the traced bands into decoder input happens before timing. Each separator is the
    // index of an element whose class compares below ecWideBar.
    for (const TracedBand& Traced : In.Bands) {
        BandElements Band;
        Band.Runs = Traced.Runs;
        Band.Classes = Traced.Classes;
        Band.Offsets = Traced.Offsets;
        for (std::size_t i = 0; i < Band.Classes.size(); ++i)
            if (Band.Classes[i] < ecWideBar) Band.Separators.push_back(static_cast<std::int32_t>(i));
        Bands.push_back(std::move(Band));
    }
    WindowDecoder Decoder(DefaultSweep());
    const std::int32_t Width = In.Image->Width();
    // Summed over all iterations. kAvgIterations divides the sum by the iteration count, so the
    // counter reads as candidates per pass over the bands.
    std::int64_t Candidates = 0;
    std::vector<CandidateSegment> Segments;
    for (auto _ : State)
        for (const BandElements& Band : Bands) {
            Decoder.Segments(Band, Segments);
            // Each candidate is decoded, whether or not it overlaps a code already found.
            for (const auto [Opening, Closing] : Segments) {
                ++Candidates;
                benchmark::DoNotOptimize(Decoder.Decode(Band, Opening, Closing, Width).index());
            }
        }
    State.counters["candidates"] =
        benchmark::Counter(static_cast<double>(Candidates), benchmark::Counter::kAvgIterations);
}

// The fast read: every symbology in every orientation, as quintrel-peers times it.
void BM_ReadEveryWay(benchmark::State& State, const BenchPage* Page)
{
    for (auto _ : State) benchmark::DoNotOptimize(ReadBarcodes(Page->MonoView(), ReaderOptions::Fast()).size());
}

void BM_MeasureCodeArea(benchmark::State& State)
{
    const StageInputs& In = Inputs();
    for (auto _ : State)
        for (std::int32_t i = 0; i < In.Read.Codes.Count; ++i) {
            const FoundCode& Code = In.Read.Codes.Items[static_cast<std::size_t>(i)];
            const CodeBand& Band = In.Read.Bands[static_cast<std::size_t>(i)];
            benchmark::DoNotOptimize(
                MeasureCodeArea(*In.Image, Code.Area.Left, Code.Area.Right, (Band.FirstRow + Band.LastRow) / 2));
        }
}

// Prints each read's time as a multiple of the floor of the same page and sweep.
class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        // Keeps one time per function name. A later matching run of the same name overwrites an
        // earlier one, so the value kept is whichever matching run is reported last.
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Iteration || R.aggregate_name == "median")
                seconds_[R.run_name.function_name] = R.GetAdjustedCPUTime() * Multiplier(R.time_unit);
        ConsoleReporter::ReportRuns(Runs);
    }

    void PrintSummary() const
    {
        std::printf("\n%-32s %12s %12s %10s\n", "read", "read (ms)", "floor (ms)", "read/floor");
        for (const BenchPage* Page : AllPages())
            for (const Sweep& S : Sweeps()) {
                const auto Read = seconds_.find(ReadName(*Page, S));
                const auto Floor = seconds_.find(FloorName(*Page, S));
                // A page and sweep is skipped when a benchmark filter left out its read or its
                // floor.
                if (Read == seconds_.end() || Floor == seconds_.end()) continue;
                // The ratio uses seconds on both sides: a read of 4.2 ms against a floor of 1.4 ms
                // prints 3.0.
                std::printf("%-32s %12.3f %12.3f %10.1f\n", (Page->Name + " " + S.Name).c_str(), Read->second * 1e3,
                            Floor->second * 1e3, Read->second / Floor->second);
            }
    }

private:
    static double Multiplier(benchmark::TimeUnit Unit)
    {
        return 1.0 / static_cast<double>(benchmark::GetTimeUnitMultiplier(Unit));
    }

    std::map<std::string, double> seconds_;
};

// Inputs is deduced from both the function pointer and the arguments, so they must match exactly,
// for example const BenchPage* and not BenchPage*.
template <typename... Inputs>
void Register(const std::string& Name, void (*Run)(benchmark::State&, Inputs...), Inputs... In)
{
    benchmark::RegisterBenchmark(Name.c_str(), Run, In...)->Unit(benchmark::kMicrosecond);
}

void RegisterAll()
{
    for (const BenchPage* Page : AllPages()) {
        Register("view/" + Page->Name, BM_ReadView, Page);
        Register("every-way/" + Page->Name, BM_ReadEveryWay, Page);
        for (const Sweep& S : Sweeps()) {
            Register(ReadName(*Page, S), BM_Read, Page, S.Settings);
            Register(FloorName(*Page, S), BM_Floor, Page, S.Settings);
        }
    }
    // Named step32 because the stage inputs use DefaultSweep on this page.
    const std::string Stage = "stage/" + A4Page300().Name + "/step32/";
    Register(Stage + "LoadPicture", BM_LoadPicture);
    Register(Stage + "BuildColumnHistogram", BM_BuildColumnHistogram);
    Register(Stage + "BandCounts", BM_BandCounts);
    Register(Stage + "RunLengthEncode", BM_RunLengthEncode);
    Register(Stage + "EstimateWideThreshold", BM_EstimateWideThreshold);
    Register(Stage + "ClassifyElements", BM_ClassifyElements);
    Register(Stage + "CandidateDecoding", BM_CandidateDecoding);
    Register(Stage + "MeasureCodeArea", BM_MeasureCodeArea);
}

} // namespace
} // namespace quintrel::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows. Anything left is an unknown argument, and the program
    // exits with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Benchmarks must be registered before RunSpecifiedBenchmarks, which runs only what is
    // registered.
    quintrel::bench::RegisterAll();
    quintrel::bench::FloorRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Called after all runs have been reported, once seconds_ holds every time.
    Reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
