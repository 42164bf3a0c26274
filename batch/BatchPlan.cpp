/*
 * Builds the plan of a batch. It expands the given sources and collects the picture files. Only
 * when annotations are asked for, it creates their directory and gives each file a stem in it.
 */
#include "BatchPlan.h"

#include "AnnotationNames.h"
#include "InputList.h"
#include "quintrel/Error.h"

#include <filesystem>
#include <system_error>

namespace quintrel::batch {
namespace {

std::vector<std::string> PathsOf(const std::vector<PictureInput>& Inputs)
{
    std::vector<std::string> paths;
    for (const PictureInput& input : Inputs) paths.push_back(input.Path);
    return paths;
}

} // namespace

BatchPlan PlanBatch(const BatchSettings& Settings)
{
    BatchPlan plan;
    plan.Inputs = CollectPictures(ExpandInputs(Settings.Inputs));
    // Without annotations each input still gets an empty stem, so indexes into AnnotationStems
    // match Inputs.
    plan.AnnotationStems.resize(plan.Inputs.size());
    if (!Settings.AnnotateDir.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(Settings.AnnotateDir, failure);
        if (failure) throw Error("--annotate: cannot create " + Settings.AnnotateDir + ": " + failure.message());
        plan.AnnotationStems = AnnotationStems(PathsOf(plan.Inputs), Settings.AnnotateDir);
    }
    return plan;
}

} // namespace quintrel::batch
