#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "quintrel/ReadBarcodes.h"

namespace quintrel {
namespace {

PageResult ReadPage(const PictureFile& File, std::int32_t Index, const ReaderOptions& Reader)
{
    PageResult result;
    result.Page = Index + 1;
    result.Pages = File.PageCount();
    try {
        const Page page = File.DecodePage(Index);
        result.Width = page.View().Width();
        result.Height = page.View().Height();
        result.Resolution = page.Resolution();
        result.Barcodes = ReadBarcodes(page.View(), Reader);
    } catch (const Error& failure) {
        result.Error = failure.what();
    }
    return result;
}

template <typename OpenFile>
std::vector<PageResult> ReadAll(const OpenFile& Open, const ReaderOptions& Reader, const PictureOptions& Pictures)
{
    std::vector<PageResult> results;
    try {
        const PictureFile file = Open(Pictures);
        if (file.PageCount() == 0) throw Error("the file has no pages");
        for (std::int32_t index = 0; index < file.PageCount(); ++index) results.push_back(ReadPage(file, index, Reader));
    } catch (const Error& failure) {
        PageResult failed;
        failed.Error = failure.what();
        results.push_back(std::move(failed));
    }
    return results;
}

} // namespace

std::vector<PageResult> ReadPages(const std::filesystem::path& Path, const ReaderOptions& Reader,
                                  const PictureOptions& Pictures)
{
    return ReadAll([&](const PictureOptions& Options) { return PictureFile::Open(Path, Options); }, Reader, Pictures);
}

std::vector<PageResult> ReadPages(std::span<const std::uint8_t> Bytes, const ReaderOptions& Reader,
                                  const PictureOptions& Pictures)
{
    return ReadAll([&](const PictureOptions& Options) {
        return PictureFile::FromBytes({Bytes.begin(), Bytes.end()}, Options);
    }, Reader, Pictures);
}

} // namespace quintrel
