/*
 * Works out a picture's format from its first bytes and hands the file to the decoder for that
 * format, wrapping the result in a PictureFile whose pages are decoded only when asked for. Open
 * works from a path: PDFs, and module formats whose module has a path opener, read the file
 * themselves, while every other format is first read whole into held bytes. FromBytes and
 * FromLentBytes check the size against LargestWholeFile and reserve memory before decoding. They,
 * and FromStream, all finish in FromHeld. DecodePage checks the page index against the source's
 * page count before passing the call on.
 */
#include "BmpDecoder.h"
#include "DecoderModules.h"
#include "FileBytes.h"
#include "OnePage.h"
#include "PageSource.h"
#include "PdfDecoder.h"
#include "PnmDecoder.h"

#include "quintrel/Error.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quintrel {
namespace {

using pictures::HeldBytes;

bool StartsWith(std::span<const std::uint8_t> Head, std::string_view Signature)
{
    // A head shorter than the signature never matches, and each signature character is compared as
    // an unsigned byte, so characters above 0x7F, as in the PNG and JPEG signatures, still match.
    return Head.size() >= Signature.size() &&
           std::equal(Signature.begin(), Signature.end(), Head.begin(),
                      [](char S, std::uint8_t H) { return static_cast<std::uint8_t>(S) == H; });
}

// PDF readers take a header that follows up to 1 KiB of something else.
bool HoldsPdfHeader(std::span<const std::uint8_t> Head)
{
    constexpr std::string_view Header = "%PDF-";
    // Only the first 1024 bytes are searched, or fewer when the head is shorter, so a header
    // further in is not found.
    const auto head = Head.first(std::min<std::size_t>(Head.size(), 1024));
    return std::search(head.begin(), head.end(), Header.begin(), Header.end()) != head.end();
}

bool DecodedByModule(PictureFormat Format)
{
    return Format == PictureFormat::Tiff || Format == PictureFormat::Png || Format == PictureFormat::Jpeg;
}

// BMP and PNM files are decoded here, TIFF, PNG and JPEG ones by their modules, PDF
// pages by the PDF module.
std::unique_ptr<PageSource> OpenHeldFile(PictureFormat Format, std::shared_ptr<const HeldBytes> Held,
                                         const PictureOptions& Options)
{
    if (Format == PictureFormat::Pdf) return pictures::OpenPdf(std::move(Held), Options);
    if (DecodedByModule(Format)) return pictures::DecoderModuleFor(Format).OpenHeld(std::move(Held), Options);
    // The formats left here get a OnePage holding the bytes and a decode function: DecodeBmp for
    // BMP, DecodePnm for anything else.
    return std::make_unique<pictures::OnePage>(Format == PictureFormat::Bmp ? pictures::DecodeBmp : pictures::DecodePnm,
                                               std::move(Held), Options);
}

PictureFormat RequireFormat(std::span<const std::uint8_t> Head)
{
    const std::optional<PictureFormat> format = PictureFormatOf(Head);
    if (!format) throw Error("it is not a picture in a format that can be read (BMP, TIFF, PNG, JPEG, PBM, PGM, PPM or PDF)");
    return *format;
}

void RequireOptions(const PictureOptions& Options)
{
    // Both bounds are inclusive, and the check runs before any file is touched, so bad options are
    // refused even for pictures that are not PDFs.
    if (Options.PdfDpi < PdfDpiRange.Minimum || Options.PdfDpi > PdfDpiRange.Maximum)
        throw Error("the PDF resolution of " + std::to_string(Options.PdfDpi) + " dpi is not between " +
                    std::to_string(PdfDpiRange.Minimum) + " and " + std::to_string(PdfDpiRange.Maximum));
}

} // namespace

std::string_view PictureFormatName(PictureFormat Format)
{
    switch (Format) {
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Tiff: return "TIFF";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Pnm: return "PNM";
    case PictureFormat::Pdf: return "PDF";
    }
    return "";
}

std::optional<PictureFormat> PictureFormatOf(std::span<const std::uint8_t> Head)
{
    using namespace std::string_view_literals;
    // The PDF test comes last because it searches the whole head for its header, so a file that
    // starts with another signature is taken as that format even if "%PDF-" appears later.
    if (StartsWith(Head, "BM")) return PictureFormat::Bmp;
    // These are classic TIFF (42, '*') and BigTIFF (43, '+') in little-endian (II) and big-endian
    // (MM) byte order; the sv suffix keeps the embedded zero byte inside the signature.
    if (StartsWith(Head, "II*\0"sv) || StartsWith(Head, "MM\0*"sv) || StartsWith(Head, "II+\0"sv) ||
        StartsWith(Head, "MM\0+"sv))
        return PictureFormat::Tiff;
    if (StartsWith(Head, "\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
    if (StartsWith(Head, "\xFF\xD8\xFF")) return PictureFormat::Jpeg;
    // "P1" to "P6" followed by white space, for example "P5\n", marks a PNM file.
    if (Head.size() >= 3 && Head[0] == 'P' && Head[1] >= '1' && Head[1] <= '6' && std::isspace(Head[2]))
        return PictureFormat::Pnm;
    if (HoldsPdfHeader(Head)) return PictureFormat::Pdf;
    return std::nullopt;
}

PictureFile::PictureFile(PictureFormat Format, std::unique_ptr<PageSource> Source)
    : format_(Format), source_(std::move(Source))
{
}

PictureFile::PictureFile(PictureFile&&) noexcept = default;
PictureFile& PictureFile::operator=(PictureFile&&) noexcept = default;
PictureFile::~PictureFile() = default;

PictureFile PictureFile::Open(const std::filesystem::path& Path, const PictureOptions& Options)
{
    RequireOptions(Options);
    // Only the head is read at this point, so the format is known before deciding whether the
    // whole file has to be held.
    const PictureFormat format = RequireFormat(pictures::ReadHead(Path));
    // Files of many pages are read a page at a time, never held whole.
    if (format == PictureFormat::Pdf) return PictureFile(format, pictures::OpenPdf(Path, Options));
    // A module whose OpenPath is null falls through to reading the whole file into memory.
    if (DecodedByModule(format))
        if (const auto open = pictures::DecoderModuleFor(format).OpenPath; open != nullptr)
            return PictureFile(format, open(Path, Options));
    return PictureFile(format, OpenHeldFile(format, pictures::ReadWhole(Path, Options), Options));
}

PictureFile PictureFile::FromHeld(std::shared_ptr<const HeldBytes> Held, const PictureOptions& Options)
{
    // FromHeld does not check the options itself, so each caller has already called
    // RequireOptions.
    const PictureFormat format = RequireFormat(Held->Bytes);
    return PictureFile(format, OpenHeldFile(format, std::move(Held), Options));
}

// A whole file may be four times a page's byte limit, so a MaxPageBytes of 100 MiB allows a 400
// MiB file.
std::uint64_t LargestWholeFile(const PictureOptions& Options) { return 4 * Options.MaxPageBytes; }

namespace {

// Bytes handed over are held to a file's limit, and reserved: a file sent by a batch
// client, or a stream read elsewhere, gets the refusal its path would.
std::shared_ptr<HeldBytes> HoldHandedOver(std::size_t Size, const PictureOptions& Options)
{
    RequireOptions(Options);
    if (Size > LargestWholeFile(Options))
        pictures::RefuseSize(std::to_string(Size >> 20) + " MiB", LargestWholeFile(Options));
    auto held = std::make_shared<HeldBytes>();
    // The reservation is made against Options.Budget before any bytes are moved in, and it lives
    // inside the HeldBytes for as long as that object does.
    held->Reservation = ReserveMemory(Options.Budget, Size);
    return held;
}

} // namespace

PictureFile PictureFile::FromBytes(std::vector<std::uint8_t> Bytes, const PictureOptions& Options)
{
    std::shared_ptr<HeldBytes> held = HoldHandedOver(Bytes.size(), Options);
    held->Storage = std::move(Bytes);
    // Bytes is pointed at Storage only after the move, so the span views the buffer owned by the
    // same HeldBytes.
    held->Bytes = held->Storage;
    return FromHeld(std::move(held), Options);
}

PictureFile PictureFile::FromLentBytes(std::span<const std::uint8_t> Bytes, const PictureOptions& Options)
{
    std::shared_ptr<HeldBytes> held = HoldHandedOver(Bytes.size(), Options);
    // Lent bytes are not copied, so the caller must keep them alive as long as the PictureFile and
    // any page made from it.
    held->Bytes = Bytes;
    return FromHeld(std::move(held), Options);
}

PictureFile PictureFile::FromStream(int Descriptor, const PictureOptions& Options)
{
    RequireOptions(Options);
    return FromHeld(pictures::ReadStream(Descriptor, Options), Options);
}

std::int32_t PictureFile::PageCount() const { return source_->PageCount(); }

Page PictureFile::DecodePage(std::int32_t Index) const
{
    // Index counts from 0 but the message counts pages from 1: index 3 in a file of 3 pages gives
    // "there is no page 4; the file has 3".
    if (Index < 0 || Index >= PageCount())
        throw Error("there is no page " + std::to_string(Index + 1) + "; the file has " + std::to_string(PageCount()));
    return source_->DecodePage(Index);
}

} // namespace quintrel
