#pragma once

#include "ChildRun.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quintrel::testing {

// A directory of its own under the system's temporary directory, removed with everything
// in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file of these bytes under the directory and gives its path.
    std::string Write(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const;

private:
    std::string path_;
};

// The path of the command-line reader under test.
const char* ReaderProgram();

// A zint-drawn Code 39 picture, 1 bit per pixel, that the reader reads.
const std::vector<std::uint8_t>& GoodPicture();

// The command-line reader on these paths, as Code 39, one JSON line per file.
ChildOutcome RunReader(const std::vector<std::string>& Paths, const std::vector<std::string>& Options = {},
                       std::optional<uid_t> RunAs = std::nullopt);

// Whether the reader can be started as that user at all: a build under a directory
// only root may enter cannot be.
bool ReaderRunsAs(uid_t User);

// The JSON lines of a run, in input order.
std::vector<QJsonObject> JsonLines(const ChildOutcome& Run);

// A picture's codes as a reader's JSON gives them, with no timing in them.
QJsonArray CodesOf(const QJsonObject& Line);

// The reader's error lines that begin by naming Path.
std::vector<std::string> ErrorLinesFor(const ChildOutcome& Run, const std::string& Path);

} // namespace quintrel::testing
