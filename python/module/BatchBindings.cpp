#include "BatchBindings.h"

#include "cli/Annotator.h"
#include "cli/Batch.h"
#include "cli/BatchMemory.h"
#include "cli/CliOptions.h"
#include "cli/OutputStream.h"
#include "quintrel/Error.h"

#include <pybind11/stl.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace quintrel::python {
namespace {

using cli::CliOptions;

// What decides a file's output, as a task carries it to a worker: quintrel-read's
// options without the inputs, and whether the batch has several files.
struct Reading {
    CliOptions Options;
    bool WithHeadings = false;
};

constexpr std::array<BarcodeType, 5> EveryType = {BarcodeType::I2of5, BarcodeType::Code39, BarcodeType::Pharma,
                                                  BarcodeType::Code39Ascii, BarcodeType::Pzn};
constexpr std::array<std::int32_t, 4> EveryTurn = {0, 90, 180, 270};

py::tuple ReadingState(const Reading& Read)
{
    const CliOptions& options = Read.Options;
    const ReaderOptions& reader = options.Reader;
    py::list types;
    for (const BarcodeType type : EveryType) types.append(reader.Types.Contains(type));
    py::list turns;
    for (const std::int32_t turn : EveryTurn) turns.append(reader.Rotate.Contains(turn));
    return py::make_tuple(types, turns, reader.HeadSize, reader.MovingStep, reader.MaxCodes, reader.MinLen,
                          reader.MaxLen, reader.Strict, reader.Robust, static_cast<int>(reader.Binarize),
                          py::bytes(options.TypeName), static_cast<int>(options.Output), py::bytes(options.AnnotateDir),
                          options.PdfDpi, options.MemoryBytes, Read.WithHeadings);
}

Reading ReadingFromState(const py::tuple& State)
{
    if (State.size() != 16) throw Error("the reading settings of a task are not those of this version of quintrel");
    Reading read;
    CliOptions& options = read.Options;
    ReaderOptions& reader = options.Reader;
    const auto types = State[0].cast<std::vector<bool>>();
    const auto turns = State[1].cast<std::vector<bool>>();
    reader.Types = {};
    for (std::size_t i = 0; i < EveryType.size() && i < types.size(); ++i)
        if (types[i]) reader.Types = reader.Types | EveryType[i];
    reader.Rotate = {};
    for (std::size_t i = 0; i < EveryTurn.size() && i < turns.size(); ++i)
        if (turns[i]) reader.Rotate = reader.Rotate | Orientations::Of(EveryTurn[i]);
    reader.HeadSize = State[2].cast<std::int32_t>();
    reader.MovingStep = State[3].cast<std::int32_t>();
    reader.MaxCodes = State[4].cast<std::int32_t>();
    reader.MinLen = State[5].cast<std::int32_t>();
    reader.MaxLen = State[6].cast<std::int32_t>();
    reader.Strict = State[7].cast<std::optional<bool>>();
    reader.Robust = State[8].cast<bool>();
    reader.Binarize = static_cast<Binarization>(State[9].cast<int>());
    options.TypeName = State[10].cast<std::string>();
    options.Output = static_cast<cli::OutputForm>(State[11].cast<int>());
    options.AnnotateDir = State[12].cast<std::string>();
    options.PdfDpi = State[13].cast<std::int32_t>();
    options.MemoryBytes = State[14].cast<std::optional<std::uint64_t>>();
    read.WithHeadings = State[15].cast<bool>();
    return read;
}

// One budget for every read of this process with the same size: a worker runs several
// tasks at once, and their reads share the memory as the threads of quintrel-read do.
// The default size is taken once, as quintrel-read takes it: what is available changes
// as the process reads.
cli::BatchMemory& SharedBudget(std::optional<std::uint64_t> Asked)
{
    static const std::uint64_t defaultBytes = cli::DefaultBatchMemory();
    const std::uint64_t bytes = Asked.value_or(defaultBytes);
    static std::mutex mutex;
    static std::map<std::uint64_t, std::unique_ptr<cli::BatchMemory>> budgets;
    const std::lock_guard lock(mutex);
    std::unique_ptr<cli::BatchMemory>& budget = budgets[bytes];
    if (!budget) budget = std::make_unique<cli::BatchMemory>(bytes);
    return *budget;
}

// Started by the first file to annotate and never ended: the drawing toolkit it starts
// lives as long as the process, and cannot be started twice in one process.
const cli::Annotator& SharedAnnotator()
{
    static const cli::Annotator* const annotator = new cli::Annotator();
    return *annotator;
}

// One file's output and error lines as quintrel-read writes them, and its number of codes.
// Name is the file as given; Path where this process opens it, unless Data holds its bytes.
py::tuple ReadOneFile(const Reading& Read, const std::string& Name, const std::string& Path,
                      const std::optional<std::string>& Failure, const std::string& AnnotationStem,
                      const std::optional<py::bytes>& Data)
{
    std::optional<std::vector<std::uint8_t>> bytes;
    if (Data) {
        char* start = nullptr;
        Py_ssize_t size = 0;
        if (PyBytes_AsStringAndSize(Data->ptr(), &start, &size) != 0) throw py::error_already_set();
        bytes.emplace(start, start + size);
    }
    cli::FileOutcome outcome;
    {
        const py::gil_scoped_release unlocked;
        const CliOptions& options = Read.Options;
        const cli::FileReading how = cli::BatchFileReading(options, SharedBudget(options.MemoryBytes),
                                                           options.AnnotateDir.empty() ? nullptr : &SharedAnnotator());
        std::vector<cli::PageRead> pages =
            bytes ? cli::ReadPictureBytes(Name, std::move(*bytes), how, AnnotationStem)
                  : cli::ReadInput({Path, Failure}, how, AnnotationStem);
        for (cli::PageRead& page : pages) page.Path = Name;
        outcome = cli::MakeOutcome(pages, options, Read.WithHeadings);
    }
    return py::make_tuple(py::bytes(outcome.Output), py::bytes(outcome.ErrorLines), outcome.CodeCount);
}

// A command line taken apart: what to do, and for a read, its files and settings.
struct CommandPlan {
    std::string Action;   // read, help, version, refuse (the command line is wrong) or fail
    std::string Message;  // why it is refused or fails
    Reading Read;
    std::int32_t Jobs = 0;  // 0: one per core
    bool Quiet = false;
    py::list Inputs;  // (path, error or None, annotation stem) in input order
};

CommandPlan PlanCommand(const std::vector<std::string>& Words)
{
    const cli::ParsedCommandLine parsed = cli::ParseCommandLine(Words);
    CommandPlan plan;
    switch (parsed.Action) {
    case cli::CommandAction::ShowHelp: plan.Action = "help"; return plan;
    case cli::CommandAction::ShowVersion: plan.Action = "version"; return plan;
    case cli::CommandAction::RefuseUsage:
        plan.Action = "refuse";
        plan.Message = parsed.Error;
        return plan;
    case cli::CommandAction::Read: break;
    }
    std::optional<cli::BatchPlan> files = cli::PlanBatch(parsed.Options, plan.Message);
    if (!files) {
        plan.Action = "fail";
        return plan;
    }
    plan.Action = "read";
    plan.Read.Options = parsed.Options;
    plan.Read.Options.Inputs.clear();
    plan.Read.WithHeadings = files->Inputs.size() > 1;
    plan.Jobs = parsed.Options.Jobs;
    plan.Quiet = parsed.Options.Quiet;
    for (std::size_t i = 0; i < files->Inputs.size(); ++i) {
        const cli::PictureInput& input = files->Inputs[i];
        plan.Inputs.append(py::make_tuple(py::bytes(input.Path),
                                          input.Error ? py::object(py::bytes(*input.Error)) : py::object(py::none()),
                                          py::bytes(files->AnnotationStems[i])));
    }
    return plan;
}

// Outcomes written in input order on a descriptor, with quintrel-read's progress line
// and error lines on standard error.
class OrderedReport {
public:
    // WasClosed: the descriptor was closed when the program started and now holds /dev/null.
    OrderedReport(const std::string& Program, bool Quiet, std::size_t FileCount, int Descriptor, bool WasClosed)
        : output_(Descriptor, WasClosed), report_(output_, Program, Quiet, FileCount)
    {
    }

    void Finished(std::size_t CodeCount) { report_.Finished(CodeCount); }
    bool Deliver(const std::string& Output, const std::string& ErrorLines)
    {
        return report_.Deliver({Output, ErrorLines, 0});
    }
    int Finish() { return report_.Finish(); }

private:
    cli::OutputStream output_;
    cli::BatchReport report_;
};

} // namespace

void BindBatch(py::module_& Module)
{
    py::class_<Reading>(Module, "_Reading", "quintrel-read's settings for one file's output, sent with each task.")
        .def("read", &ReadOneFile, py::arg("name"), py::arg("path"), py::arg("error") = py::none(),
             py::arg("annotation_stem") = std::string(), py::arg("data") = py::none(),
             "Reads one file (its bytes when data is given) and returns (output, error lines, codes found) as "
             "quintrel-read writes them; with error, the file is reported failed with that message, unread.")
        .def(py::pickle(&ReadingState, &ReadingFromState));

    py::class_<CommandPlan>(Module, "_BatchPlan", "quintrel-read's command line taken apart.")
        .def_readonly("action", &CommandPlan::Action)
        .def_property_readonly("message", [](const CommandPlan& Plan) { return py::bytes(Plan.Message); })
        .def_readonly("reading", &CommandPlan::Read)
        .def_readonly("jobs", &CommandPlan::Jobs)
        .def_readonly("quiet", &CommandPlan::Quiet)
        .def_readonly("inputs", &CommandPlan::Inputs);
    Module.def("_batch_plan", &PlanCommand, py::arg("words"),
               "Parses quintrel-read's command line (words after the program's name, as bytes), reads its lists "
               "and walks its directories.");

    py::class_<OrderedReport>(Module, "_OrderedReport", "The output of a batch, written in input order.")
        .def(py::init<const std::string&, bool, std::size_t, int, bool>(), py::arg("program"), py::arg("quiet"),
             py::arg("file_count"), py::arg("descriptor") = 1, py::arg("was_closed") = false)
        .def("finished", &OrderedReport::Finished, py::arg("code_count"), py::call_guard<py::gil_scoped_release>(),
             "A file is done, in any order: the progress line counts it.")
        .def("deliver", &OrderedReport::Deliver, py::arg("output"), py::arg("error_lines"),
             py::call_guard<py::gil_scoped_release>(),
             "Writes the next file in input order; False once the output cannot be written.")
        .def("finish", &OrderedReport::Finish, py::call_guard<py::gil_scoped_release>(),
             "Ends the progress line and returns the exit status.");

    Module.def("_help_text", &cli::HelpText, "quintrel-read's help.");
}

} // namespace quintrel::python
