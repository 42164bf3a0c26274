#include "TiffDecoder.h"

#include "quintrel/Error.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace quintrel::pictures {
namespace {

// What libtiff says while a handle works. Errors always count; warnings only while a
// page's pixels are read, where they mean damaged data that libtiff would paper over.
struct TiffMessages {
    std::string First;
    bool Failed = false;
    bool ReadingPixels = false;

    void Clear()
    {
        First.clear();
        Failed = false;
    }
    void Add(const char* Module, const char* Format, va_list Arguments)
    {
        if (Failed) return;
        Failed = true;
        char text[512];
        std::vsnprintf(text, sizeof text, Format, Arguments);
        First = Module != nullptr && *Module != '\0' ? std::string(Module) + ": " + text : std::string(text);
    }
};

// The few messages libtiff still sends to its process-wide handlers go to the
// messages of the handle this thread is working with, or nowhere.
thread_local TiffMessages* CurrentMessages = nullptr;

void OnProcessWideMessage(const char* Module, const char* Format, va_list Arguments)
{
    if (CurrentMessages != nullptr) CurrentMessages->Add(Module, Format, Arguments);
}

void OnProcessWideWarning(const char*, const char*, va_list) {}

void RouteProcessWideMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(OnProcessWideMessage);
        TIFFSetWarningHandler(OnProcessWideWarning);
    });
}

int OnError(TIFF*, void* Messages, const char* Module, const char* Format, va_list Arguments)
{
    static_cast<TiffMessages*>(Messages)->Add(Module, Format, Arguments);
    return 1;  // handled: libtiff's own handlers stay silent
}

int OnWarning(TIFF*, void* Messages, const char* Module, const char* Format, va_list Arguments)
{
    auto* messages = static_cast<TiffMessages*>(Messages);
    if (messages->ReadingPixels) messages->Add(Module, Format, Arguments);
    return 1;
}

// While it lives, this thread's process-wide messages belong to one handle.
class MessageScope {
public:
    explicit MessageScope(TiffMessages& Messages) : previous_(CurrentMessages)
    {
        Messages.Clear();
        CurrentMessages = &Messages;
    }
    ~MessageScope() { CurrentMessages = previous_; }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;

private:
    TiffMessages* previous_;
};

// libtiff reading a file held in memory.
struct MemoryFile {
    std::shared_ptr<const HeldBytes> File;
    toff_t At = 0;
};

tmsize_t MemoryRead(thandle_t Handle, void* Target, tmsize_t Size)
{
    auto* file = static_cast<MemoryFile*>(Handle);
    const auto& bytes = file->File->Bytes;
    if (Size <= 0 || file->At >= bytes.size()) return 0;
    const auto count = static_cast<tmsize_t>(std::min<toff_t>(static_cast<toff_t>(Size), bytes.size() - file->At));
    std::memcpy(Target, bytes.data() + file->At, static_cast<std::size_t>(count));
    file->At += static_cast<toff_t>(count);
    return count;
}

tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t MemorySeek(thandle_t Handle, toff_t Offset, int Whence)
{
    auto* file = static_cast<MemoryFile*>(Handle);
    const toff_t base = Whence == SEEK_CUR ? file->At : Whence == SEEK_END ? file->File->Bytes.size() : 0;
    file->At = base + Offset;
    return file->At;
}

int MemoryClose(thandle_t) { return 0; }

toff_t MemorySize(thandle_t Handle) { return static_cast<MemoryFile*>(Handle)->File->Bytes.size(); }

int MemoryMap(thandle_t Handle, void** Base, toff_t* Size)
{
    auto* file = static_cast<MemoryFile*>(Handle);
    *Base = const_cast<std::uint8_t*>(file->File->Bytes.data());
    *Size = file->File->Bytes.size();
    return 1;
}

void MemoryUnmap(thandle_t, void*, toff_t) {}

class OpenOptions {
public:
    OpenOptions(TiffMessages& Messages, const PictureOptions& Options) : options_(TIFFOpenOptionsAlloc())
    {
        TIFFOpenOptionsSetErrorHandlerExtR(options_, OnError, &Messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options_, OnWarning, &Messages);
        // No strip or tile of a page that passes the checks is larger than the page.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options_, static_cast<tmsize_t>(Options.MaxPageBytes));
    }
    ~OpenOptions() { TIFFOpenOptionsFree(options_); }
    OpenOptions(const OpenOptions&) = delete;
    OpenOptions& operator=(const OpenOptions&) = delete;

    TIFFOpenOptions* Get() const { return options_; }

private:
    TIFFOpenOptions* options_;
};

template <typename T> T Field(TIFF* Tiff, ttag_t Tag, T Default)
{
    T value = Default;
    return TIFFGetFieldDefaulted(Tiff, Tag, &value) == 1 ? value : Default;
}

std::int32_t ResolutionOf(TIFF* Tiff)
{
    float resolution = 0;
    if (TIFFGetField(Tiff, TIFFTAG_XRESOLUTION, &resolution) != 1) return 0;
    switch (Field<std::uint16_t>(Tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)) {
    case RESUNIT_INCH: return DpiOf(resolution);
    case RESUNIT_CENTIMETER: return DpiFromPerCentimetre(resolution);
    default: return 0;
    }
}

class TiffSource final : public PageSource {
public:
    TiffSource(const std::filesystem::path& Path, std::shared_ptr<const HeldBytes> Bytes, const PictureOptions& Options)
        : options_(Options)
    {
        RouteProcessWideMessages();
        const MessageScope scope(messages_);
        const OpenOptions open(messages_, Options);
        if (Bytes != nullptr) {
            memory_ = std::make_unique<MemoryFile>(MemoryFile{std::move(Bytes), 0});
            tiff_ = TIFFClientOpenExt("TIFF", "r", memory_.get(), MemoryRead, MemoryWrite, MemorySeek, MemoryClose,
                                      MemorySize, MemoryMap, MemoryUnmap, open.Get());
        } else {
            // Not mapped: a file cut short while it is read would end the process.
            tiff_ = TIFFOpenExt(Path.c_str(), "rm", open.Get());
        }
        if (tiff_ == nullptr) Fail("the TIFF file cannot be opened");
        // What libtiff could mend in the first directory does not break the chain of pages.
        messages_.Clear();
        pages_ = static_cast<std::int32_t>(std::min<tdir_t>(TIFFNumberOfDirectories(tiff_), INT32_MAX - 1));
        // A chain of pages that breaks off is one more page, whose error says so: the pages
        // found are read, and the file is not taken for whole.
        if (messages_.Failed) {
            chainBreak_ = "the TIFF file's pages break off after page " + std::to_string(pages_) + ": " + messages_.First;
            ++pages_;
        }
    }
    ~TiffSource() override
    {
        if (tiff_ != nullptr) TIFFClose(tiff_);
    }

    std::int32_t PageCount() const override { return pages_; }

    Page DecodePage(std::int32_t Index) override
    {
        if (!chainBreak_.empty() && Index == pages_ - 1) throw Error(chainBreak_);
        const MessageScope scope(messages_);
        const auto index = static_cast<tdir_t>(Index);
        const bool next = TIFFCurrentDirectory(tiff_) + 1 == index;
        if (!(next ? TIFFReadDirectory(tiff_) : TIFFSetDirectory(tiff_, index)))
            Fail("the TIFF page's directory cannot be read");
        // What libtiff could mend in the directory does not make the pixels wrong.
        messages_.Clear();
        messages_.ReadingPixels = true;
        struct Reading {
            TiffMessages& Messages;
            ~Reading() { Messages.ReadingPixels = false; }
        } reading{messages_};
        return DecodeDirectory(Index + 1);
    }

private:
    [[noreturn]] void Fail(const std::string& What) const
    {
        throw Error(What + (messages_.First.empty() ? "" : ": " + messages_.First));
    }

    Page DecodeDirectory(std::int32_t Number)
    {
        const auto width = Field<std::uint32_t>(tiff_, TIFFTAG_IMAGEWIDTH, 0);
        const auto height = Field<std::uint32_t>(tiff_, TIFFTAG_IMAGELENGTH, 0);
        const auto samples = Field<std::uint16_t>(tiff_, TIFFTAG_SAMPLESPERPIXEL, 1);
        const auto bits = Field<std::uint16_t>(tiff_, TIFFTAG_BITSPERSAMPLE, 1);
        const auto photometric = Field<std::uint16_t>(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        const bool bilevelOrGrey = samples == 1 && (bits == 1 || bits == 8) &&
                                   (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
        if (!bilevelOrGrey) return DecodeAsRgba(width, height, Number);

        auto pixels = AllocatePixels(width, height, bits == 1 ? PixelFormat::Mono1 : PixelFormat::Grey8, options_);
        if (TIFFIsTiled(tiff_))
            ReadTiles(*pixels, bits);
        else
            ReadStrips(*pixels);
        if (messages_.Failed) Fail("the TIFF page cannot be decoded");
        const bool whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
        if (bits == 8 && whiteIsZero) Invert(*pixels);
        // A set bit is black where zero is white.
        return PageOf(std::move(pixels), Number, ResolutionOf(tiff_), bits == 1 && !whiteIsZero ? 0 : 1);
    }

    // Strips decode straight into the page's rows, which are as wide as the file's.
    void ReadStrips(PixelBuffer& Pixels)
    {
        if (TIFFScanlineSize64(tiff_) != static_cast<std::uint64_t>(Pixels.Stride))
            Fail("the TIFF page's rows are not as wide as its pixels");
        const std::uint32_t rowsPerStrip = std::min<std::uint32_t>(
            Field<std::uint32_t>(tiff_, TIFFTAG_ROWSPERSTRIP, UINT32_MAX), static_cast<std::uint32_t>(Pixels.Height));
        if (rowsPerStrip == 0) Fail("the TIFF page has strips of no rows");
        for (std::uint32_t top = 0; top < static_cast<std::uint32_t>(Pixels.Height); top += rowsPerStrip) {
            RequireTimeLeft(options_);
            const std::uint32_t rows = std::min(rowsPerStrip, static_cast<std::uint32_t>(Pixels.Height) - top);
            const tmsize_t size = static_cast<tmsize_t>(rows) * Pixels.Stride;
            if (TIFFReadEncodedStrip(tiff_, TIFFComputeStrip(tiff_, top, 0), Pixels.Row(static_cast<std::int32_t>(top)),
                                     size) < 0)
                Fail("the TIFF page cannot be decoded");
        }
    }

    // Tiles are at least 16 pixels wide in steps of 16, so even a 1-bit tile starts on a byte.
    void ReadTiles(PixelBuffer& Pixels, std::uint16_t Bits)
    {
        const auto tileWidth = Field<std::uint32_t>(tiff_, TIFFTAG_TILEWIDTH, 0);
        const auto tileHeight = Field<std::uint32_t>(tiff_, TIFFTAG_TILELENGTH, 0);
        if (tileWidth == 0 || tileHeight == 0 || tileWidth % 8 != 0) Fail("the TIFF page's tiles have no usable size");
        const tmsize_t tileSize = TIFFTileSize(tiff_);
        const std::uint64_t tileRowBytes = std::uint64_t{tileWidth} * Bits / 8;
        if (tileSize <= 0 || static_cast<std::uint64_t>(tileSize) < tileRowBytes * tileHeight)
            Fail("the TIFF page's tiles have no usable size");
        RequirePageBytes(Pixels.Width, Pixels.Height, static_cast<std::uint64_t>(tileSize), options_);
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
        const auto width = static_cast<std::uint32_t>(Pixels.Width), height = static_cast<std::uint32_t>(Pixels.Height);
        for (std::uint32_t top = 0; top < height; top += tileHeight) {
            for (std::uint32_t left = 0; left < width; left += tileWidth) {
                RequireTimeLeft(options_);
                if (TIFFReadEncodedTile(tiff_, TIFFComputeTile(tiff_, left, top, 0, 0), tile.data(), tileSize) < 0)
                    Fail("the TIFF page cannot be decoded");
                const std::size_t bytes = (std::uint64_t{std::min(tileWidth, width - left)} * Bits + 7) / 8;
                for (std::uint32_t y = 0; y < tileHeight && top + y < height; ++y)
                    std::memcpy(Pixels.Row(static_cast<std::int32_t>(top + y)) + std::uint64_t{left} * Bits / 8,
                                tile.data() + y * tileRowBytes, bytes);
            }
        }
    }

    static void Invert(PixelBuffer& Pixels)
    {
        for (std::int32_t y = 0; y < Pixels.Height; ++y)
            for (std::uint8_t *p = Pixels.Row(y), *end = p + Pixels.Stride; p != end; ++p) *p = static_cast<std::uint8_t>(~*p);
    }

    // Colour, palette and every other layout through libtiff's RGBA reading.
    Page DecodeAsRgba(std::uint32_t Width, std::uint32_t Height, std::int32_t Number)
    {
        char reason[1024] = {};
        if (!TIFFRGBAImageOK(tiff_, reason)) throw Error(std::string("the TIFF page cannot be decoded: ") + reason);
        auto pixels = AllocatePixels(Width, Height, PixelFormat::RGBA32, options_);
        // Each pixel is one 32-bit word, red in its low byte: red, green, blue, alpha in memory.
        if (!TIFFReadRGBAImageOriented(tiff_, Width, Height, reinterpret_cast<std::uint32_t*>(pixels->Bytes.get()),
                                       ORIENTATION_TOPLEFT, 1) ||
            messages_.Failed)
            Fail("the TIFF page cannot be decoded");
        return PageOf(std::move(pixels), Number, ResolutionOf(tiff_));
    }

    PictureOptions options_;
    TiffMessages messages_;
    std::unique_ptr<MemoryFile> memory_;
    TIFF* tiff_ = nullptr;
    std::int32_t pages_ = 0;
    std::string chainBreak_;  // why the last page counted cannot be found; empty for a whole chain
};

} // namespace

std::unique_ptr<PageSource> OpenTiff(const std::filesystem::path& Path, const PictureOptions& Options)
{
    return std::make_unique<TiffSource>(Path, nullptr, Options);
}

std::unique_ptr<PageSource> OpenTiff(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options)
{
    return std::make_unique<TiffSource>(std::filesystem::path(), std::move(File), Options);
}

} // namespace quintrel::pictures
