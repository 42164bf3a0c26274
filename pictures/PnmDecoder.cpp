/*
 * Decodes netpbm pictures, in plain text or raw form, into Mono1, Grey8 or RGB24 pages. Tokens
 * walks the numbers and comments, and ReadHeader records the kind, size, maximum value and where
 * the rows begin. DecodePnm checks the page size and the file's length before allocating anything.
 * Raw PBM files, and raw files whose maximum is exactly 255, are viewed in place, and the Page
 * keeps the held bytes alive. All other files are copied and their samples scaled to 8 bits.
 */
#include "PnmDecoder.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace quintrel::pictures {
namespace {

using Bytes = std::span<const std::uint8_t>;

// This is the largest sample a 16-bit netpbm sample can hold.
constexpr std::int64_t MaxSampleValue = 65535;

// Reads the header's and the plain formats' numbers: decimal, separated by white space
// and comments that run from # to the end of the line.
class Tokens {
public:
    Tokens(Bytes File, std::size_t At) : file_(File), at_(At) {}

    std::size_t At() const { return at_; }

    // A number of at most 9 digits; throws naming What when there is none.
    std::int64_t Number(const char* What)
    {
        SkipSpace();
        std::int64_t value = 0;
        std::size_t digits = 0;
        while (at_ < file_.size() && std::isdigit(file_[at_])) {
            // Nine digits keep each number below 10^9, so even width times height times 3 stays
            // near 3e18, below the int64 limit.
            if (++digits > 9) throw Error(std::string("its ") + What + " has too many digits");
            value = value * 10 + (file_[at_++] - '0');
        }
        if (digits == 0) throw Error(std::string("its ") + What + " is missing");
        return value;
    }

    // A plain PBM's pixel: one digit, which white space need not separate from the next.
    bool Bit()
    {
        SkipSpace();
        // Any character other than 0 or 1 after the spacing, not just the end of the file, gives
        // this error.
        if (at_ >= file_.size() || (file_[at_] != '0' && file_[at_] != '1')) throw Error("the file ends before its last row");
        return file_[at_++] == '1';
    }

    // The one white space character between the header and raw rows.
    void EndHeader()
    {
        // Exactly one white-space character is consumed, so raw data whose first byte looks like
        // white space is not eaten.
        if (at_ >= file_.size() || !std::isspace(file_[at_])) throw Error("its header does not end in white space");
        ++at_;
    }

private:
    void SkipSpace()
    {
        while (at_ < file_.size()) {
            // A comment ends at \n or \r, and the line end itself is then skipped as white space.
            if (file_[at_] == '#') {
                while (at_ < file_.size() && file_[at_] != '\n' && file_[at_] != '\r') ++at_;
            } else if (std::isspace(file_[at_])) {
                ++at_;
            } else {
                break;
            }
        }
    }

    Bytes file_;
    std::size_t at_;
};

struct PnmHeader {
    char Kind = '1';  // the digit after P
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t MaxValue = 1;
    std::size_t RowsAt = 0;

    bool Raw() const { return Kind >= '4'; }
    bool Bilevel() const { return Kind == '1' || Kind == '4'; }
    std::int64_t Channels() const { return Kind == '3' || Kind == '6' ? 3 : 1; }
    PixelFormat Format() const
    {
        return Bilevel() ? PixelFormat::Mono1 : Channels() == 3 ? PixelFormat::RGB24 : PixelFormat::Grey8;
    }
};

PnmHeader ReadHeader(Bytes File)
{
    if (File.size() < 2 || File[0] != 'P' || File[1] < '1' || File[1] > '6')
        throw Error("it is not a PBM, PGM or PPM picture");
    PnmHeader header;
    header.Kind = static_cast<char>(File[1]);
    Tokens tokens(File, 2);
    header.Width = tokens.Number("width");
    header.Height = tokens.Number("height");
    // PBM has no maximum value, so MaxValue stays at 1.
    if (!header.Bilevel()) {
        header.MaxValue = tokens.Number("maximum value");
        if (header.MaxValue < 1 || header.MaxValue > MaxSampleValue)
            throw Error("its maximum value " + std::to_string(header.MaxValue) + " is not between 1 and 65535");
    }
    // Plain samples are read through Tokens, which skips spacing, so only raw files need the
    // single separator byte.
    if (header.Raw()) tokens.EndHeader();
    header.RowsAt = tokens.At();
    return header;
}

std::uint8_t ToEightBits(std::int64_t Sample, std::int64_t MaxValue)
{
    if (Sample > MaxValue)
        throw Error("a sample of " + std::to_string(Sample) + " is above the maximum value " + std::to_string(MaxValue));
    // Rounds to nearest: sample 1 of maximum 3 gives (255 + 1) / 3 = 85, and 65535 of 65535 gives
    // 255.
    return static_cast<std::uint8_t>((Sample * 255 + MaxValue / 2) / MaxValue);
}

Page DecodePlain(Bytes File, const PnmHeader& Header, const PictureOptions& Options)
{
    auto pixels = AllocatePixels(Header.Width, Header.Height, Header.Format(), Options);
    Tokens tokens(File, Header.RowsAt);
    const std::int64_t samples = Header.Width * Header.Channels();
    for (std::int32_t y = 0; y < pixels->Height; ++y) {
        std::uint8_t* row = pixels->Row(y);
        // Bilevel rows are cleared first because bits are ORed in, and the padding bits past the
        // width stay 0.
        if (Header.Bilevel()) std::fill_n(row, pixels->Stride, std::uint8_t{0});
        for (std::int64_t i = 0; i < samples; ++i) {
            if (Header.Bilevel()) {
                // The most significant bit comes first, so pixel 9 sets 0x40 in byte 1.
                if (tokens.Bit()) row[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
            } else {
                row[i] = ToEightBits(tokens.Number("sample"), Header.MaxValue);
            }
        }
    }
    return PageOf(std::move(pixels), 1, 0);
}

Page DecodeWideRaw(Bytes File, const PnmHeader& Header, const PictureOptions& Options)
{
    auto pixels = AllocatePixels(Header.Width, Header.Height, Header.Format(), Options);
    const std::int64_t bytesPerSample = Header.MaxValue > 255 ? 2 : 1;
    const std::int64_t samples = Header.Width * Header.Channels();
    const std::uint8_t* in = File.data() + Header.RowsAt;
    for (std::int32_t y = 0; y < pixels->Height; ++y) {
        std::uint8_t* row = pixels->Row(y);
        for (std::int64_t i = 0; i < samples; ++i, in += bytesPerSample)
            row[i] = ToEightBits(bytesPerSample == 2 ? in[0] << 8 | in[1] : in[0], Header.MaxValue);
    }
    return PageOf(std::move(pixels), 1, 0);
}

} // namespace

Page DecodePnm(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
{
    const Bytes bytes(File->Bytes);
    const PnmHeader header = ReadHeader(bytes);
    RequirePageSize(header.Width, header.Height, BitsPerPixel(header.Format()), Options);
    // The rows can never start past the file's end, because Tokens stops at the size and EndHeader
    // does not step past it.
    const auto left = static_cast<std::uint64_t>(bytes.size() - header.RowsAt);
    if (!header.Raw()) {
        // A plain PBM spends at least a digit on a pixel, the others a digit and a space
        // on a sample: a file too short for its page is refused before the page is made.
        const auto samples = static_cast<std::uint64_t>(header.Width * header.Height * header.Channels());
        // For example, a plain 3×2 PGM has 6 samples and needs at least 11 bytes ("0 0 0 0 0 0");
        // this is only a lower bound, and decoding can still fail.
        if (left < (header.Bilevel() ? samples : 2 * samples - 1)) throw Error("the file ends before its last row");
        return DecodePlain(bytes, header, Options);
    }

    const std::int64_t bytesPerSample = header.MaxValue > 255 ? 2 : 1;
    const std::int64_t rowBytes =
        header.Bilevel() ? (header.Width + 7) / 8 : header.Width * header.Channels() * bytesPerSample;
    // Dividing instead of multiplying avoids overflow: a raw PBM 10 pixels wide has 2-byte rows,
    // so 3 rows need 6 bytes.
    if (static_cast<std::uint64_t>(header.Height) > left / static_cast<std::uint64_t>(rowBytes))
        throw Error("the file ends before its last row");
    if (header.Bilevel() || header.MaxValue == 255) {
        // PBM's 1 is black, the bars' bit.
        const ImageView view(bytes.data() + header.RowsAt, static_cast<std::int32_t>(header.Width),
                             static_cast<std::int32_t>(header.Height), rowBytes, header.Format(), 1);
        // Passing File to the Page keeps the bytes alive under the view.
        return Page(view, 1, 0, std::move(File));
    }
    return DecodeWideRaw(bytes, header, Options);
}

} // namespace quintrel::pictures
