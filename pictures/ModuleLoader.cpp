#include "ModuleLoader.h"

#include "quintrel/Error.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace quintrel::pictures {

std::vector<std::filesystem::path> ModuleCandidates(const char* EnvironmentVariable, const char* FileName,
                                                    const std::vector<std::filesystem::path>& Others)
{
    if (const char* chosen = std::getenv(EnvironmentVariable); chosen != nullptr && *chosen != '\0') return {chosen};
    std::vector<std::filesystem::path> candidates;
    const auto add = [&candidates](const std::filesystem::path& Candidate) {
        if (std::find(candidates.begin(), candidates.end(), Candidate) == candidates.end())
            candidates.push_back(Candidate);
    };
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&ModuleCandidates), &self) != 0 && self.dli_fname != nullptr) {
        const std::filesystem::path folder = std::filesystem::path(self.dli_fname).parent_path();
        add(folder / FileName);
        // Installed, the modules lie in one folder under the prefix, found from the
        // library's, the programs' or the Python package's, whichever holds this code,
        // so that an install works under any prefix and wherever it is moved.
        for (const char* modules : {QUINTREL_MODULES_FROM_LIBDIR, QUINTREL_MODULES_FROM_BINDIR, QUINTREL_MODULES_FROM_PYTHON})
            add((folder / modules / FileName).lexically_normal());
    }
    std::error_code failure;
    if (const auto program = std::filesystem::read_symlink("/proc/self/exe", failure); !failure)
        add(program.parent_path() / FileName);
    for (const std::filesystem::path& other : Others) add(other);
    return candidates;
}

OpenedModule OpenModule(const std::vector<std::filesystem::path>& Candidates, const char* EntryName,
                        const std::string& Module, const std::string& Needed)
{
    std::string tried;
    for (const std::filesystem::path& candidate : Candidates) {
        tried += (tried.empty() ? "" : ", ") + candidate.string();
        std::error_code failure;
        if (!std::filesystem::is_regular_file(candidate, failure)) continue;
        // Never closed: what the module made or started may live until the program ends.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw Error(Module + " at " + candidate.string() + " cannot be loaded: " + dlerror());
        return {candidate, dlsym(handle, EntryName)};
    }
    throw Error(Needed + ", not found at " + tried);
}

} // namespace quintrel::pictures
