#pragma once

#include "BatchSettings.h"
#include "PictureWalk.h"

#include <string>
#include <vector>

namespace quintrel::batch {

// The files of a batch in input order, each with the stem of its annotated pictures
// (empty without annotations).
struct BatchPlan {
    std::vector<PictureInput> Inputs;
    std::vector<std::string> AnnotationStems;

    // A batch of several files heads each file's text report with its path.
    bool WithHeadings() const { return Inputs.size() > 1; }
};

// Reads the lists, walks the directories and makes the annotations' directory. Throws
// quintrel::Error, saying why without the program's name, when the batch cannot start;
// no picture has been read then.
BatchPlan PlanBatch(const BatchSettings& Settings);

} // namespace quintrel::batch
