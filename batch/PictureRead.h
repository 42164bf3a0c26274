#pragma once

#include "Annotator.h"
#include "BatchSettings.h"
#include "PageRead.h"
#include "PictureWalk.h"

#include "quintrel/Pictures.h"
#include "quintrel/ReaderOptions.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quintrel::batch {

// How every file of a batch is read.
struct FileReading {
    ReaderOptions Reader;
    PictureOptions Pictures;
    const Annotator* Annotations = nullptr;  // none: no annotated pictures
};

// How each file of a batch is read: the reader's and the pictures' settings, reads
// reserving from Memory, pictures annotated by Annotations when it is not null.
FileReading BatchFileReading(const BatchSettings& Settings, MemoryBudget& Memory, const Annotator* Annotations);

// The path that names standard input.
inline constexpr char StandardInputPath[] = "-";

// Opens one picture file (standard input for "-") and reads every page of it; with
// annotations, writes each page read as AnnotationStem.png (STEM-pP.png for a file of
// several pages) with the read's marks. Never throws but for lack of memory: every failure
// of the file, or of one of its pages, ends up in that page's Error.
std::vector<PageRead> ReadPictureFile(const std::string& Path, const FileReading& How,
                                      const std::string& AnnotationStem);

// The same for a file whose bytes are held already (sent from another machine), named
// Path in what is reported, read where they lie: they stay as they are until it returns.
std::vector<PageRead> ReadPictureBytes(const std::string& Path, std::span<const std::uint8_t> Bytes,
                                       const FileReading& How, const std::string& AnnotationStem);

// One input of a batch's plan: its pages read, or, for an input that cannot be, its one
// page holding the error.
std::vector<PageRead> ReadInput(const PictureInput& Input, const FileReading& How, const std::string& AnnotationStem);

} // namespace quintrel::batch
