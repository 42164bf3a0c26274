/*
 * Helpers for the picture tests: a temporary directory, a runner for outside tools, byte writing,
 * a check of which libraries are mapped, and the turning of any image into a mask of bars that can
 * be compared. There is also a memory budget that only counts, minimal PDFs built as text, and
 * in-place edits to little-endian TIFF directories. PdfStream builds stream objects, and
 * PdfOfObjects lays them out and writes the xref table of their byte offsets. PdfOfPoints and
 * PdfOfStrokes are built on PdfOfObjects. The TIFF functions share Le16/Le32 and FieldValueAt,
 * which find an entry's value by walking directories from the header.
 */
#include "PictureTools.h"

#include "reader/Binarize.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

// Handed to posix_spawnp so that each tool gets this process's environment.
extern char** environ;

namespace quintrel::testing {

ToolDir::ToolDir()
{
    std::random_device random;
    // A random number in the name keeps the directories of separate runs apart.
    path_ = std::filesystem::temp_directory_path() / ("quintrel-pictures-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ToolDir::~ToolDir()
{
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void RunTool(const std::vector<std::string>& Args)
{
    std::vector<char*> argv;
    // posix_spawnp takes non-const char*, but the strings are only read. They live in Args, which
    // outlasts the call, and the vector ends with the null the call needs.
    for (const std::string& arg : Args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's stdout and stderr go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // When the spawn fails, child is not waited on, because || stops early. A child killed by a
    // signal or exiting non-zero also counts as a failure.
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        // Each argument is followed by a space, giving for example "the tool failed: zint -b
        // CODE39 ".
        for (const std::string& arg : Args) line += arg + " ";
        throw std::runtime_error("the tool failed: " + line);
    }
}

void WriteBytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes)
{
    std::ofstream out(Path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // Checking the stream after the write also catches a file that never opened.
    if (!out) throw std::runtime_error("cannot write " + Path);
}

bool Mapped(const std::string& Name)
{
    // A plain substring test on every mapping line, so "libpoppler" matches any path that contains
    // it.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(Name) != std::string::npos) return true;
    return false;
}

std::size_t BarMask::BarCount() const
{
    std::size_t count = 0;
    for (const std::uint8_t bar : Bars) count += bar;
    return count;
}

std::size_t BarMask::Differences(const BarMask& Other) const
{
    // Sizes that differ give more than any equal-size count can reach. For example, 10x10 against
    // 10x11 gives max(100, 110) + 1 = 111.
    if (Width != Other.Width || Height != Other.Height) return std::max(Bars.size(), Other.Bars.size()) + 1;
    std::size_t count = 0;
    for (std::size_t i = 0; i < Bars.size(); ++i) count += Bars[i] != Other.Bars[i];
    return count;
}

std::size_t BarMask::DifferencesAwayFromEdges(const BarMask& Reference) const
{
    if (Width != Reference.Width || Height != Reference.Height) return Differences(Reference);
    // A pixel is near an edge when any of its eight neighbours in Reference differs from it.
    // Clamping at the border repeats the border pixel, so neighbours outside the image never
    // count.
    const auto nearEdge = [&](std::int32_t X, std::int32_t Y) {
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t x = std::clamp(X + dx, 0, Width - 1), y = std::clamp(Y + dy, 0, Height - 1);
                if (Reference.Bar(x, y) != Reference.Bar(X, Y)) return true;
            }
        return false;
    };
    std::size_t count = 0;
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x) count += Bar(x, y) != Reference.Bar(x, y) && !nearEdge(x, y);
    return count;
}

BarMask BarsOf(const ImageView& View)
{
    // The binarized image is Mono1, so the recursion stops after one step.
    if (View.Format() != PixelFormat::Mono1) return BarsOf(BinarizeImage(View, Binarization::Global, nullptr).View());
    BarMask mask{View.Width(), View.Height(), {}};
    mask.Bars.reserve(static_cast<std::size_t>(View.Width()) * static_cast<std::size_t>(View.Height()));
    for (std::int32_t y = 0; y < View.Height(); ++y)
        for (std::int32_t x = 0; x < View.Width(); ++x)
            mask.Bars.push_back(((View.Row(y)[x / 8] >> (7 - x % 8)) & 1) == View.BarBit() ? 1 : 0);
    return mask;
}

MemoryReservation CountingBudget::Reserve(std::uint64_t Bytes)
{
    // Release subtracts again when a reservation ends, so peak_ is the most held at once.
    held_ += Bytes;
    peak_ = std::max(peak_, held_);
    ++reservations_;
    return MemoryReservation(this, Bytes);
}

// A PDF of these objects, numbered from 1, the first its catalog.
std::vector<std::uint8_t> PdfOfObjects(const std::vector<std::string>& Objects)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        // The offset is taken before "N 0 obj", which is where each xref entry must point.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The one subsection starts at object 0, which is the free head with generation 65535, so it
    // holds count + 1 entries.
    pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // Each xref entry is exactly 20 bytes, and snprintf needs a 21st byte for the NUL.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return {pdf.begin(), pdf.end()};
}

std::string PdfStream(const std::string& Dictionary, const std::string& Content)
{
    // /Length counts Content only, not the newline before endstream.
    return "<< " + Dictionary + " /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream";
}


std::vector<std::uint8_t> PdfOfPoints(int Width, int Height)
{
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(Width) + " " +
                             std::to_string(Height) + "] /Contents 4 0 R >>",
                         PdfStream("", "0 g 10 10 4 40 re f 20 10 8 40 re f")});
}

std::vector<std::uint8_t> PdfOfStrokes(int Levels)
{
    std::string tenTimes, tenStrokes = "0.3 w ";
    for (int i = 0; i < 10; ++i) {
        // Each of the ten draws is shifted i points to the right.
        tenTimes += "q 1 0 0 1 " + std::to_string(i) + " 0 cm /X Do Q ";
        tenStrokes += std::to_string(i * 50) + " 0 m 612 792 l 0 792 l S ";
    }
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 5 0 R >> >> "
        "/Contents 4 0 R >>",
        PdfStream("", "/X Do")};
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 612 792]";
    // Object 5 + L draws object 6 + L ten times; the last draws the strokes.
    for (int level = 0; level < Levels; ++level)
        objects.push_back(PdfStream(form + " /Resources << /XObject << /X " + std::to_string(6 + level) + " 0 R >> >>",
                                 tenTimes));
    // With Levels = 2, object 5 draws 6 ten times and 6 draws 7 ten times. So this last form,
    // which has no resources, is drawn 100 times.
    objects.push_back(PdfStream(form, tenStrokes));
    return PdfOfObjects(objects);
}

namespace {

std::uint16_t Le16(const std::vector<std::uint8_t>& B, std::size_t At)
{
    // at() throws out_of_range on a truncated file instead of reading past its end.
    return static_cast<std::uint16_t>(B.at(At) | B.at(At + 1) << 8);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& B, std::size_t At)
{
    return Le16(B, At) | std::uint32_t{Le16(B, At + 2)} << 16;
}

} // namespace

std::size_t TiffDirectoryAt(const std::vector<std::uint8_t>& Tiff, int Page)
{
    if (Tiff.size() < 8 || Tiff[0] != 'I' || Tiff[1] != 'I') throw std::runtime_error("not a little-endian TIFF");
    std::size_t directory = Le32(Tiff, 4);
    // A directory is a 2-byte count, 12 bytes per entry, then the 4-byte offset of the next one.
    // Five entries at 8 put the next offset at 8 + 2 + 60 = 70.
    for (int page = 0; page < Page; ++page) directory = Le32(Tiff, directory + 2 + 12 * std::size_t{Le16(Tiff, directory)});
    return directory;
}

namespace {

// Where the value of a one-value field lies in the file.
std::size_t FieldValueAt(const std::vector<std::uint8_t>& Tiff, int Page, std::uint16_t Tag)
{
    const std::size_t directory = TiffDirectoryAt(Tiff, Page);
    for (std::size_t entry = 0; entry < Le16(Tiff, directory); ++entry) {
        const std::size_t at = directory + 2 + 12 * entry;
        if (Le16(Tiff, at) == Tag) {
            // The count sits at entry + 4; with one value, the value itself lies at entry + 8.
            if (Le32(Tiff, at + 4) != 1) throw std::runtime_error("the field holds several values");
            return at + 8;
        }
    }
    throw std::runtime_error("the directory has no such field");
}

} // namespace

void SetTiffField(std::vector<std::uint8_t>& Tiff, int Page, std::uint16_t Tag, std::uint32_t Value)
{
    constexpr std::uint8_t Long = 4;
    const std::size_t at = FieldValueAt(Tiff, Page, Tag);
    // Made a LONG, so that any value fits.
    Tiff[at - 6] = Long;
    Tiff[at - 5] = 0;
    for (std::size_t i = 0; i < 4; ++i) Tiff[at + i] = static_cast<std::uint8_t>(Value >> (8 * i));
}

std::uint32_t TiffField(const std::vector<std::uint8_t>& Tiff, int Page, std::uint16_t Tag)
{
    const std::size_t at = FieldValueAt(Tiff, Page, Tag);
    // Type 3 (SHORT) keeps its value in the first two bytes, and everything else is read as 32
    // bits.
    return Le16(Tiff, at - 6) == 3 ? Le16(Tiff, at) : Le32(Tiff, at);
}

} // namespace quintrel::testing
