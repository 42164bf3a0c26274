#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quintrel::pictures {

// Where a module file named FileName may be: the path EnvironmentVariable holds, alone,
// when it is set; otherwise beside the object that holds this code (a library or a
// program linked with it), in the installed modules' folder found from that object,
// beside the running program, then Others, each once.
std::vector<std::filesystem::path> ModuleCandidates(const char* EnvironmentVariable, const char* FileName,
                                                    const std::vector<std::filesystem::path>& Others);

struct OpenedModule {
    std::filesystem::path Path;
    void* Entry = nullptr;  // the entry function, null when the module has none
};

// Opens the first of Candidates that is a file, never to be closed, and finds its
// function EntryName. Throws quintrel::Error when none is a file ("<Needed>, not found
// at ...") or it cannot be loaded ("<Module> at PATH cannot be loaded: ...").
OpenedModule OpenModule(const std::vector<std::filesystem::path>& Candidates, const char* EntryName,
                        const std::string& Module, const std::string& Needed);

} // namespace quintrel::pictures
