#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quintrel::batch {

// Writes Bytes to Path whole or not at all: into a temporary file of the same folder,
// every write, the sync and the close checked, then renamed into place. On failure the
// temporary file is removed and the reason returned; Path is left as it was.
std::optional<std::string> WriteFileWhole(const std::string& Path, std::string_view Bytes);

} // namespace quintrel::batch
