#include "BatchBindings.h"

#include "batch/Annotator.h"
#include "batch/BatchPlan.h"
#include "batch/BatchReport.h"
#include "batch/BatchSettings.h"
#include "batch/OutputStream.h"
#include "batch/PictureRead.h"
#include "cli/CliOptions.h"
#include "quintrel/Error.h"
#include "quintrel/MemoryBudget.h"
#include "quintrel/Pictures.h"

#include <pybind11/stl.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace quintrel::python {
namespace {

using batch::BatchSettings;

// What decides a file's output, as a task carries it to a worker: the batch's settings
// without the inputs, and whether the batch has several files.
struct Reading {
    BatchSettings Settings;
    bool WithHeadings = false;
};

py::tuple ReadingState(const Reading& Read)
{
    return py::make_tuple(py::bytes(batch::EncodeSettings(Read.Settings)), Read.WithHeadings);
}

Reading ReadingFromState(const py::tuple& State)
{
    if (State.size() != 2) throw Error("the settings sent to a worker are not those of this version of quintrel");
    return {batch::DecodeSettings(State[0].cast<std::string>()), State[1].cast<bool>()};
}

// One budget for every read of this process with the same size: a worker runs several
// tasks at once, and their reads share the memory as the threads of quintrel-read do.
// The default size is taken once, as quintrel-read takes it: what is available changes
// as the process reads.
FixedMemoryBudget& SharedBudget(std::optional<std::uint64_t> Asked)
{
    static const std::uint64_t defaultBytes = DefaultMemoryBudgetBytes();
    const std::uint64_t bytes = Asked.value_or(defaultBytes);
    static std::mutex mutex;
    static std::map<std::uint64_t, std::unique_ptr<FixedMemoryBudget>> budgets;
    const std::lock_guard lock(mutex);
    std::unique_ptr<FixedMemoryBudget>& budget = budgets[bytes];
    if (!budget) budget = std::make_unique<FixedMemoryBudget>(bytes);
    return *budget;
}

// Started by the first file to annotate and never ended: the drawing toolkit it starts
// lives as long as the process, and cannot be started twice in one process.
const batch::Annotator& SharedAnnotator()
{
    static const batch::Annotator* const annotator = new batch::Annotator();
    return *annotator;
}

// One file's output and error lines as quintrel-read writes them, and its number of codes.
// Name is the file as given; Path where this process opens it, unless Data holds its bytes,
// which are read where they lie: a file sent by the client is not copied again here.
py::tuple ReadOneFile(const Reading& Read, const std::string& Name, const std::string& Path,
                      const std::optional<std::string>& Failure, const std::string& AnnotationStem,
                      const std::optional<py::buffer>& Data)
{
    std::optional<py::buffer_info> bytes;
    if (Data) {
        bytes.emplace(Data->request());
        if (bytes->itemsize != 1 || bytes->ndim != 1 || bytes->strides[0] != 1)
            throw Error("the bytes of a picture file must be one row of bytes");
    }
    batch::FileOutcome outcome;
    {
        const py::gil_scoped_release unlocked;
        const BatchSettings& settings = Read.Settings;
        const batch::FileReading how = batch::BatchFileReading(
            settings, SharedBudget(settings.MemoryBytes), settings.AnnotateDir.empty() ? nullptr : &SharedAnnotator());
        std::vector<batch::PageRead> pages =
            bytes ? batch::ReadPictureBytes(
                        Name, {static_cast<const std::uint8_t*>(bytes->ptr), static_cast<std::size_t>(bytes->size)},
                        how, AnnotationStem)
                  : batch::ReadInput({Path, Failure}, how, AnnotationStem);
        for (batch::PageRead& page : pages) page.Path = Name;
        outcome = batch::MakeOutcome(pages, settings, Read.WithHeadings);
    }
    return py::make_tuple(py::bytes(outcome.Output), py::bytes(outcome.ErrorLines), outcome.CodeCount);
}

// One file of a batch's plan, in input order.
struct PlannedFile {
    std::string Name;                  // as given or found in a directory
    std::optional<std::string> Error;  // why the walk could not take it
    std::string AnnotationStem;        // empty without annotated pictures
};

// A command line taken apart: what to do, and for a read, its files and settings.
struct CommandPlan {
    std::string Action;   // read, help, version, refuse (the command line is wrong) or fail
    std::string Message;  // why it is refused or fails
    Reading Read;
    std::int32_t Jobs = 0;  // 0: one per core
    bool Quiet = false;
    py::list Inputs;  // the PlannedFile of each file, in input order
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
    batch::BatchPlan files;
    try {
        files = batch::PlanBatch(parsed.Options);
    } catch (const Error& failure) {
        plan.Action = "fail";
        plan.Message = failure.what();
        return plan;
    }
    plan.Action = "read";
    plan.Read.Settings = parsed.Options;
    plan.Read.Settings.Inputs.clear();
    plan.Read.WithHeadings = files.WithHeadings();
    plan.Jobs = parsed.Options.Jobs;
    plan.Quiet = parsed.Options.Quiet;
    for (std::size_t i = 0; i < files.Inputs.size(); ++i) {
        const batch::PictureInput& input = files.Inputs[i];
        plan.Inputs.append(py::cast(PlannedFile{input.Path, input.Error, files.AnnotationStems[i]}));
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
    bool BrokenPipe() const { return output_.BrokenPipe(); }

private:
    batch::OutputStream output_;
    batch::BatchReport report_;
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

    py::class_<PlannedFile>(Module, "_PlannedFile", "One file of a batch, as the command line and the walk give it.")
        .def_property_readonly("name", [](const PlannedFile& File) { return py::bytes(File.Name); })
        .def_property_readonly("error",
                               [](const PlannedFile& File) {
                                   return File.Error ? py::object(py::bytes(*File.Error)) : py::object(py::none());
                               })
        .def_property_readonly("annotation_stem", [](const PlannedFile& File) { return py::bytes(File.AnnotationStem); });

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
             "Ends the progress line and returns the exit status.")
        .def_property_readonly("broken_pipe", &OrderedReport::BrokenPipe,
                               "Whether the output failed as the reader of its pipe went away.");

    Module.def("_help_text", &cli::HelpText, "quintrel-read's help.");
    Module.def(
        "_largest_whole_file", [] { return LargestWholeFile(PictureOptions{}); },
        "The largest file a batch reads whole, in bytes: a larger one is refused unread.");
}

} // namespace quintrel::python
