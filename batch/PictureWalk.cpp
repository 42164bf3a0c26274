#include "PictureWalk.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace quintrel::batch {
namespace {

namespace fs = std::filesystem;

// As the picture files name it when one is named alone.
constexpr const char* NotARegularFile = "it is not a regular file";

using DirectoryId = std::pair<dev_t, ino_t>;

std::optional<DirectoryId> IdentifyDirectory(const fs::path& Directory)
{
    struct stat status {};
    if (::stat(Directory.c_str(), &status) != 0) return std::nullopt;
    return DirectoryId{status.st_dev, status.st_ino};
}

struct WalkItem {
    fs::path Path;
    bool IsDirectory = false;
    std::optional<std::string> Error;
};

// Pipes and devices are never opened, as opening one could wait forever; a broken or
// looping link is kept, so that the batch names it as a file it could not open.
bool IsSpecialFile(const fs::directory_entry& Entry)
{
    std::error_code error;
    const fs::file_type type = Entry.status(error).type();
    return type == fs::file_type::fifo || type == fs::file_type::socket || type == fs::file_type::block ||
           type == fs::file_type::character;
}

bool IsDirectory(const fs::directory_entry& Entry)
{
    std::error_code error;
    return Entry.is_directory(error);
}

// The entries of one directory worth visiting, sorted by name; Error is set when it cannot be listed.
std::vector<WalkItem> ListDirectory(const fs::path& Directory, std::error_code& Error)
{
    std::vector<WalkItem> items;
    for (fs::directory_iterator it(Directory, Error), end; !Error && it != end; it.increment(Error)) {
        if (IsDirectory(*it))
            items.push_back({it->path(), true, std::nullopt});
        else if (HasPictureExtension(it->path().filename().native()))
            items.push_back({it->path(), false, IsSpecialFile(*it) ? std::optional<std::string>(NotARegularFile) : std::nullopt});
    }
    std::sort(items.begin(), items.end(), [](const WalkItem& A, const WalkItem& B) {
        return A.Path.filename().native() < B.Path.filename().native();
    });
    return items;
}

// Depth first with an explicit stack, so that a deep tree cannot exhaust the call stack.
void WalkTree(const fs::path& Root, std::vector<PictureInput>& Pictures)
{
    std::set<DirectoryId> entered;
    std::vector<WalkItem> pending = {{Root, true, std::nullopt}};
    while (!pending.empty()) {
        const WalkItem item = std::move(pending.back());
        pending.pop_back();
        if (!item.IsDirectory) {
            Pictures.push_back({item.Path.native(), item.Error});
            continue;
        }
        const std::optional<DirectoryId> id = IdentifyDirectory(item.Path);
        if (id && !entered.insert(*id).second) continue;
        std::error_code error;
        std::vector<WalkItem> children = ListDirectory(item.Path, error);
        if (error) {
            Pictures.push_back({item.Path.native(), "cannot search the directory: " + error.message()});
            continue;
        }
        pending.insert(pending.end(), std::make_move_iterator(children.rbegin()),
                       std::make_move_iterator(children.rend()));
    }
}

} // namespace

bool HasPictureExtension(std::string_view Name)
{
    constexpr std::string_view Extensions[] = {".bmp", ".tif", ".tiff", ".png", ".jpg", ".jpeg", ".pbm", ".pgm", ".pdf"};
    const std::size_t dot = Name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = Name.substr(dot);
    return std::any_of(std::begin(Extensions), std::end(Extensions), [&](std::string_view Known) {
        return std::equal(extension.begin(), extension.end(), Known.begin(), Known.end(), [](char A, char B) {
            return (A >= 'A' && A <= 'Z' ? static_cast<char>(A - 'A' + 'a') : A) == B;
        });
    });
}

std::vector<PictureInput> CollectPictures(const std::vector<std::string>& Paths)
{
    std::vector<PictureInput> pictures;
    for (const std::string& path : Paths) {
        std::error_code error;
        if (fs::is_directory(path, error))
            WalkTree(path, pictures);
        else
            pictures.push_back({path, std::nullopt});
    }
    return pictures;
}

} // namespace quintrel::batch
