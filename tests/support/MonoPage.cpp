/*
 * Holds black-and-white test pictures as one byte per pixel and converts them to and from other
 * forms. FromBmp parses a bottom-up 1-bit BMP, ToBmp writes one through BmpBuilder, and PackedRows
 * gives raw bit rows with optional padding bytes. ZintBmp and ConvertedBmp run the zint and
 * ImageMagick convert programs through RunProgram. They pass data through files named by
 * TemporaryPath under /tmp, which are deleted before the call returns.
 */
#include "MonoPage.h"

#include "BmpBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quintrel::testing {
namespace {

// Runs a program with its own argument vector, no shell in between.
void RunProgram(const std::vector<std::string>& Args)
{
    // execvp takes non-const pointers; the strings are only read and outlive the call.
    std::vector<char*> argv;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // execvp searches PATH; a child that cannot start ends with 127, so it fails like any
        // nonzero exit, and _exit skips the child's copy of the parent's exit handlers and stream
        // buffers.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is a failure too; the message lists the whole command.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : Args) line += a + " ";
        throw std::runtime_error("command failed: " + line);
    }
}

} // namespace

// Every pixel starts white (0).
MonoPage::MonoPage(std::int32_t Width, std::int32_t Height)
    : width_(Width), height_(Height),
      pixels_(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0)
{
}

void MonoPage::FillRect(std::int32_t X0, std::int32_t Y0, std::int32_t X1, std::int32_t Y1, bool Black)
{
    // Half-open and unclipped, unlike Blit: every pixel must lie inside the page.
    for (std::int32_t y = Y0; y < Y1; ++y)
        for (std::int32_t x = X0; x < X1; ++x) SetBlack(x, y, Black);
}

void MonoPage::Blit(const MonoPage& Source, std::int32_t X, std::int32_t Y)
{
    for (std::int32_t y = 0; y < Source.Height(); ++y) {
        if (Y + y < 0 || Y + y >= height_) continue;
        for (std::int32_t x = 0; x < Source.Width(); ++x)
            if (X + x >= 0 && X + x < width_) SetBlack(X + x, Y + y, Source.Black(x, y));
    }
}

MonoPage MonoPage::FromBmp(const std::vector<std::uint8_t>& B)
{
    // 62 bytes are the two headers plus a two-entry colour table; beyond the signature, only depth
    // and height are checked below.
    if (B.size() < 62 || B[0] != 'B' || B[1] != 'M') throw std::runtime_error("not a BMP");
    const std::uint32_t offBits = Le32(B, 10);
    const auto width = static_cast<std::int32_t>(Le32(B, 18));
    const auto height = static_cast<std::int32_t>(Le32(B, 22));
    const std::uint16_t bitCount = static_cast<std::uint16_t>(B.at(28) | (B.at(29) << 8));
    // Negative heights are refused, so a file TopDown made cannot be read back here.
    if (bitCount != 1 || height <= 0) throw std::runtime_error("not a bottom-up 1-bit BMP");
    // Offset 58 is palette entry 1 after a 40-byte info header; a set bit means black exactly when
    // that entry is black, so both palette orders read the same.
    const bool oneIsBlack = (Le32(B, 58) & 0xFFFFFF) == 0;
    // Rows padded to 4 bytes: width 30 gives 4 bytes, width 33 gives 8.
    const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    MonoPage page(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        // Stored bottom row first, so picture row y is file row height-1-y.
        const std::size_t row = offBits + static_cast<std::size_t>(height - 1 - y) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            const bool bit = (B.at(row + static_cast<std::size_t>(x / 8)) >> (7 - x % 8)) & 1;
            page.SetBlack(x, y, bit == oneIsBlack);
        }
    }
    return page;
}

std::vector<std::uint8_t> MonoPage::ToBmp(bool BlackIsOne) const
{
    BmpLayout layout;
    layout.Width = width_;
    layout.Height = height_;
    layout.BitCount = 1;
    // The builder's rows start at zero, palette entry 0, so only pixels of entry 1's colour get a
    // bit: black ones when BlackIsOne, white ones otherwise.
    layout.Palette = BlackIsOne ? std::vector<std::uint32_t>{0xFFFFFF, 0x000000}
                              : std::vector<std::uint32_t>{0x000000, 0xFFFFFF};
    BmpBuilder builder(layout);
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint8_t* row = builder.Row(y);
        for (std::int32_t x = 0; x < width_; ++x)
            if (Black(x, y) == BlackIsOne) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80u >> (x % 8)));
    }
    return builder.Bytes();
}

std::vector<std::uint8_t> MonoPage::PackedRows(bool BlackIsOne, std::int32_t Padding) const
{
    // Width 10 with Padding 3 gives a stride of 5: 2 pixel bytes, then 3 bytes of 0xA5.
    const auto stride = static_cast<std::size_t>(PackedStride(Padding));
    // Padding holds bytes a reader must never take for pixels.
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height_), 0xA5);
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint8_t* row = rows.data() + stride * static_cast<std::size_t>(y);
        // Pixel bytes first take the white value for the chosen polarity, then XOR flips each
        // black pixel, so bits past the width in a row's last byte stay white.
        std::fill_n(row, (width_ + 7) / 8, BlackIsOne ? 0x00 : 0xFF);
        for (std::int32_t x = 0; x < width_; ++x)
            if (Black(x, y)) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] ^ (0x80u >> (x % 8)));
    }
    return rows;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + Path);
    // The whole file byte for byte; istreambuf_iterator does not skip whitespace.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// A file name of its own under /tmp, with Extension; removed when the object goes.
class TemporaryPath {
public:
    // mkstemps replaces the six X's and keeps the dot and extension at the end, so the external
    // program can take its format from the name.
    explicit TemporaryPath(const std::string& Extension) : path_("/tmp/quintrel-XXXXXX." + Extension)
    {
        const int fd = mkstemps(path_.data(), static_cast<int>(Extension.size()) + 1);
        if (fd < 0) throw std::runtime_error("cannot make a temporary file");
        // Only the unique name is wanted; the descriptor is closed so another process can write
        // the file.
        close(fd);
    }
    // Deletes whatever the program left at the path; a failure to delete is ignored.
    ~TemporaryPath() { std::remove(path_.c_str()); }
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

std::vector<std::uint8_t> ZintBmp(const std::string& Barcode, const std::string& Data,
                                  const std::vector<std::string>& ExtraArgs)
{
    const TemporaryPath out("bmp");
    // ExtraArgs go after the output path, later than every fixed option.
    std::vector<std::string> args = {"zint", "-b", Barcode, "-d", Data, "--quietzones", "--notext",
                                      "--filetype=BMP", "-o", out.Path()};
    args.insert(args.end(), ExtraArgs.begin(), ExtraArgs.end());
    RunProgram(args);
    // Read before out leaves scope and deletes the file.
    return ReadFileBytes(out.Path());
}

std::vector<std::uint8_t> ConvertedBmp(const std::vector<std::uint8_t>& Bmp, const std::vector<std::string>& Options,
                                       const std::string& Extension)
{
    const TemporaryPath in("bmp");
    const TemporaryPath out(Extension);
    // The temporary ofstream is flushed and closed at the end of this statement, before convert
    // starts reading the file.
    std::ofstream(in.Path(), std::ios::binary).write(reinterpret_cast<const char*>(Bmp.data()),
                                                     static_cast<std::streamsize>(Bmp.size()));
    std::vector<std::string> args = {"convert", in.Path()};
    args.insert(args.end(), Options.begin(), Options.end());
    args.push_back(out.Path());
    RunProgram(args);
    return ReadFileBytes(out.Path());
}

MonoPage DrawWithZint(const std::string& Barcode, const std::string& Data, const std::vector<std::string>& ExtraArgs)
{
    // Throws unless zint writes a bottom-up 1-bit BMP.
    return MonoPage::FromBmp(ZintBmp(Barcode, Data, ExtraArgs));
}

} // namespace quintrel::testing
