#include "AnnotationNames.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

namespace quintrel::batch {
namespace {

// Room kept after a stem: "-" and a number for a repeated name, "-p" and a page number, ".png".
constexpr std::size_t SuffixRoom = 1 + 10 + 2 + 10 + 4;

// Cuts a name to at most Bytes without splitting a UTF-8 character.
std::string Shortened(std::string Name, std::size_t Bytes)
{
    if (Name.size() <= Bytes) return Name;
    std::size_t cut = Bytes;
    while (cut > 0 && (static_cast<unsigned char>(Name[cut]) & 0xC0) == 0x80) --cut;
    Name.resize(cut);
    return Name;
}

bool IsPageNumber(std::string_view Text)
{
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// Whether Name is in use, is the page name (STEM-pDIGITS) of a stem in use, or has a
// page name in use.
bool Taken(const std::string& Name, const std::set<std::string>& Used)
{
    if (Used.contains(Name)) return true;
    if (const std::size_t mark = Name.rfind("-p");
        mark != std::string::npos && IsPageNumber(std::string_view(Name).substr(mark + 2)) &&
        Used.contains(Name.substr(0, mark)))
        return true;
    const std::string pagePrefix = Name + "-p";
    for (auto it = Used.lower_bound(pagePrefix); it != Used.end() && it->starts_with(pagePrefix); ++it)
        if (IsPageNumber(std::string_view(*it).substr(pagePrefix.size()))) return true;
    return false;
}

std::string UnusedStem(const std::string& Stem, std::set<std::string>& Used)
{
    std::string name = Stem;
    for (int suffix = 2; Taken(name, Used); ++suffix) name = Stem + "-" + std::to_string(suffix);
    Used.insert(name);
    return name;
}

} // namespace

std::vector<std::string> AnnotationStems(const std::vector<std::string>& PicturePaths, const std::string& Directory)
{
    std::set<std::string> used;
    std::vector<std::string> stems;
    stems.reserve(PicturePaths.size());
    for (const std::string& picture : PicturePaths) {
        const std::string stem = Shortened(std::filesystem::path(picture).stem().native(), MaxFileNameBytes - SuffixRoom);
        stems.push_back((std::filesystem::path(Directory) / UnusedStem(stem, used)).native());
    }
    return stems;
}

std::string AnnotationPath(const std::string& Stem, std::int32_t Page, std::int32_t Pages)
{
    return Pages > 1 ? Stem + "-p" + std::to_string(Page) + ".png" : Stem + ".png";
}

} // namespace quintrel::batch
