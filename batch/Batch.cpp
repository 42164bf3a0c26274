/*
 * Runs a whole batch. It plans the inputs, then sets up the memory budget, the file-reading
 * options and the annotation module when it is asked for. It then reads the files on several
 * threads through RunInInputOrder. Each file's pages become a FileOutcome. BatchReport counts
 * outcomes as they finish in any order and writes them in input order, and its Finish gives the
 * exit status.
 */
#include "Batch.h"

#include "Annotator.h"
#include "BatchPlan.h"
#include "BatchReport.h"
#include "OrderedRun.h"
#include "PictureRead.h"
#include "quintrel/Error.h"
#include "quintrel/MemoryBudget.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace quintrel::batch {
namespace {

std::size_t JobCount(std::int32_t Asked)
{
    // Zero or a negative count means one job per hardware thread; hardware_concurrency may give 0,
    // so at least one is used.
    if (Asked > 0) return static_cast<std::size_t>(Asked);
    return std::max(1u, std::thread::hardware_concurrency());
}

// The memory budget, the picture options and, when pictures are to be annotated, the
// annotation module, which starts on this thread before any read. Throws quintrel::Error
// when the module cannot start.
struct BatchSetting {
    FixedMemoryBudget Memory;
    std::optional<Annotator> Annotations;
    FileReading How;

    // Members start in declaration order, so Memory and the started annotator both exist before
    // How is given them.
    explicit BatchSetting(const BatchSettings& Settings)
        : Memory(Settings.MemoryBytes.value_or(DefaultMemoryBudgetBytes())), Annotations(StartAnnotations(Settings)),
          How(BatchFileReading(Settings, Memory, Annotations ? &*Annotations : nullptr))
    {
    }

    static std::optional<Annotator> StartAnnotations(const BatchSettings& Settings)
    {
        if (Settings.AnnotateDir.empty()) return std::nullopt;
        try {
            // std::in_place builds the Annotator inside the optional, since it can be neither
            // copied nor moved.
            return std::optional<Annotator>(std::in_place);
        } catch (const Error& failure) {
            throw Error(std::string("--annotate: ") + failure.what());
        }
    }
};

} // namespace

int RunBatch(const BatchSettings& Settings, OutputStream& Output, const std::string& Program)
{
    std::optional<BatchPlan> plan;
    std::optional<BatchSetting> setting;
    // A failure while planning or starting the annotator ends the run with the usage status before
    // any file is read.
    try {
        plan.emplace(PlanBatch(Settings));
        setting.emplace(Settings);
    } catch (const Error& failure) {
        WriteError(Program + ": " + failure.what() + "\n");
        return esUsageError;
    }

    const std::vector<PictureInput>& inputs = plan->Inputs;
    BatchReport report(Output, Program, Settings.Quiet, inputs.size());
    RunInInputOrder<FileOutcome>(
        inputs.size(), JobCount(Settings.Jobs),
        [&](std::size_t Index) {
            return MakeOutcome(ReadInput(inputs[Index], setting->How, plan->AnnotationStems[Index]), Settings,
                               plan->WithHeadings());
        },
        [&](const FileOutcome& Outcome) { report.Finished(Outcome.CodeCount); },
        [&](FileOutcome&& Outcome) { return report.Deliver(Outcome); },
        [&](std::size_t Started, std::size_t Wanted) {
            // Called when fewer reading threads start than asked for; reading goes on with those
            // that started, at least one.
            WriteError(Program + ": could start only " + std::to_string(Started) + " of " + std::to_string(Wanted) +
                       " reading threads; reading with " + std::to_string(std::max<std::size_t>(Started, 1)) + "\n");
        });
    return report.Finish();
}

} // namespace quintrel::batch
