#pragma once

#include "quintrel/ImageView.h"
#include "quintrel/MemoryBudget.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quintrel::testing {

// A directory of its own under the temporary directory, removed with all it holds.
class ToolDir {
public:
    ToolDir();
    ~ToolDir();
    ToolDir(const ToolDir&) = delete;
    ToolDir& operator=(const ToolDir&) = delete;

    std::string operator/(const std::string& Name) const { return (path_ / Name).string(); }

private:
    std::filesystem::path path_;
};

// Runs one of the independent tools (zint, convert, tiffcp, img2pdf, qpdf) with its own
// argument vector, its output silenced; throws std::runtime_error when it fails.
void RunTool(const std::vector<std::string>& Args);

void WriteBytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes);

// Whether a file whose path holds Name is mapped into this process.
bool Mapped(const std::string& Name);

// A page as bars and paper, one byte a pixel (1 for a bar): 1-bit pages by their bar
// bit, others thresholded with Otsu's method.
struct BarMask {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Bars;

    std::size_t BarCount() const;
    // Pixels that differ; every pixel when the sizes differ.
    std::size_t Differences(const BarMask& Other) const;
    // The same, leaving out pixels next to an edge of Reference, which resampling and
    // lossy compression may move by a pixel.
    std::size_t DifferencesAwayFromEdges(const BarMask& Reference) const;
    bool Bar(std::int32_t X, std::int32_t Y) const
    {
        return Bars[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(X)] != 0;
    }
};

BarMask BarsOf(const ImageView& View);

// Counts what is reserved: what is held now and the most held at once.
class CountingBudget final : public MemoryBudget {
public:
    MemoryReservation Reserve(std::uint64_t Bytes) override;

    std::uint64_t Held() const { return held_; }
    std::uint64_t Peak() const { return peak_; }
    std::uint64_t Reservations() const { return reservations_; }

protected:
    void Release(std::uint64_t Bytes) noexcept override { held_ -= Bytes; }

private:
    std::uint64_t held_ = 0;
    std::uint64_t peak_ = 0;
    std::uint64_t reservations_ = 0;
};

// Where the directory of page Page (from 0) of a little-endian TIFF begins.
std::size_t TiffDirectoryAt(const std::vector<std::uint8_t>& Tiff, int Page);
// Little-endian TIFF editing, for files that lie about themselves: sets a one-value
// SHORT or LONG field of the directory Page (from 0) in place, as a LONG.
void SetTiffField(std::vector<std::uint8_t>& Tiff, int Page, std::uint16_t Tag, std::uint32_t Value);
// The value of such a field.
std::uint32_t TiffField(const std::vector<std::uint8_t>& Tiff, int Page, std::uint16_t Tag);

// A PDF of these objects, numbered from 1, the first its catalog.
std::vector<std::uint8_t> PdfOfObjects(const std::vector<std::string>& Objects);
// A stream object of Content, its /Length added to Dictionary's entries.
std::string PdfStream(const std::string& Dictionary, const std::string& Content);

// A PDF of one page of Width x Height points, drawn with a few bars.
std::vector<std::uint8_t> PdfOfPoints(int Width, int Height);
// A PDF of a few hundred bytes whose page draws ten strokes 10^Levels times over.
std::vector<std::uint8_t> PdfOfStrokes(int Levels);

} // namespace quintrel::testing
