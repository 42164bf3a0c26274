/*
 * Maps picture paths, in order, to PNG paths in one directory named after each file stem, keeping
 * every name distinct within one call.
 */
#include "AnnotationNames.h"

#include <filesystem>
#include <set>

namespace quintrel::cli {
namespace {

std::string UnusedName(const std::string& Stem, std::set<std::string>& Used)
{
    std::string name = Stem;
    // Tries Stem, then Stem-2, Stem-3 and so on until the set accepts one. For example, after
    // "scan-2" and "scan", a second "scan" becomes "scan-3".
    for (int suffix = 2; !Used.insert(name).second; ++suffix) name = Stem + "-" + std::to_string(suffix);
    return name;
}

} // namespace

std::vector<std::string> AnnotationPaths(const std::vector<std::string>& PicturePaths, const std::string& Directory)
{
    std::set<std::string> used;
    std::vector<std::string> paths;
    paths.reserve(PicturePaths.size());
    for (const std::string& picture : PicturePaths) {
        const std::string stem = std::filesystem::path(picture).stem().native();
        paths.push_back((std::filesystem::path(Directory) / (UnusedName(stem, used) + ".png")).native());
    }
    return paths;
}

} // namespace quintrel::cli
