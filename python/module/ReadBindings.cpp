/*
 * Bridges quintrel.read() to the reader. MakeRequest checks read()'s keyword arguments and turns
 * them into a ReadRequest, which every later read takes. Pixels in a Python buffer are viewed in
 * place and read in one call, with the interpreter's lock released. A picture file, or its bytes,
 * becomes a PythonPageLoop: each __next__ reads one page. Each barcode found becomes a tuple in
 * quintrel.Barcode's field order, with code texts decoded byte for byte and library messages as
 * UTF-8.
 */
#include "ReadBindings.h"

#include "batch/BatchSettings.h"
#include "quintrel/Error.h"
#include "quintrel/Pictures.h"
#include "quintrel/ReadBarcodes.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace quintrel::python {
namespace {

// The options of one call of quintrel.read().
struct ReadRequest {
    ReaderOptions Reader;
    PictureOptions Pictures;
};

// 'all' selects every type only when it is the sole name; beside other names it is looked up like
// any other and refused. Otherwise each name is added to the set by union.
BarcodeTypes TypesNamed(const std::vector<std::string>& Names)
{
    if (Names.size() == 1 && Names[0] == "all") return BarcodeTypes::All();
    BarcodeTypes types;
    for (const std::string& name : Names) {
        const std::optional<BarcodeType> type = BarcodeTypeFromName(name);
        if (!type)
            throw Error("there is no barcode type '" + name +
                        "': give i2of5, code39, pharma (or code32), code39-ascii, pzn, code128, gs1-128, ean13, "
                        "ean8, upca, upce, code93, codabar, a list of them, or 'all'");
        types = types | *type;
    }
    return types;
}

Orientations OrientationsOf(const std::vector<std::int32_t>& Angles)
{
    Orientations set;
    for (const std::int32_t angle : Angles) {
        // An angle that Orientations::Of cannot take gives an empty set, and that is what the
        // refusal tests.
        if (Orientations::Of(angle).Empty())
            throw Error("a turn of " + std::to_string(angle) +
                        " degrees cannot be read: give 0, 90, 180, 270, a list of them, or 'all'");
        set = set | Orientations::Of(angle);
    }
    return set;
}

// read()'s names of the settings, for its refusals.
const batch::SettingNames ArgumentNames = {"fast=True", "window=True", "head_size", "step", "binarize", "robust", "rotate", "types"};

// The ranges are checked by the read itself, with the library's messages.
ReadRequest MakeRequest(const std::optional<std::vector<std::string>>& Types,
                        const std::optional<std::vector<std::int32_t>>& Rotate, bool Fast, bool Window, bool Strict,
                        bool Robust, const std::optional<std::string>& Binarize, std::optional<std::int32_t> HeadSize,
                        std::optional<std::int32_t> Step, std::optional<std::int32_t> MaxCodes,
                        std::optional<std::int32_t> MinLen, std::optional<std::int32_t> MaxLen, std::int32_t Dpi,
                        bool PdfRender)
{
    // Only what the caller gave is set here; settings left unset stay empty for ResolveRead to
    // settle.
    batch::ReadSettings given;
    if (Types) given.Types = TypesNamed(*Types);
    if (Rotate) given.Rotate = OrientationsOf(*Rotate);
    given.Fast = Fast;
    given.Window = Window;
    given.Strict = Strict;
    given.Robust = Robust;
    if (Binarize) {
        // Checked first: without it, any word other than 'global' would quietly select adaptive.
        if (*Binarize != "global" && *Binarize != "adaptive")
            throw Error("binarize takes 'global' or 'adaptive', not '" + *Binarize + "'");
        given.Binarize = *Binarize == "global" ? Binarization::Global : Binarization::Adaptive;
    }
    given.HeadSize = HeadSize;
    given.MovingStep = Step;
    given.MaxCodes = MaxCodes;
    given.MinLen = MinLen;
    given.MaxLen = MaxLen;
    ReadRequest request;
    // ResolveRead fills the reader's options and returns a message when the settings conflict or
    // are out of range; ArgumentNames makes that message name read()'s arguments rather than the
    // command line's.
    if (const std::optional<std::string> refusal = batch::ResolveRead(given, ArgumentNames, request.Reader))
        throw Error(*refusal);
    // The PDF settings go to the picture options unchecked here; their range is published in
    // _SETTINGS.
    request.Pictures.PdfDpi = Dpi;
    request.Pictures.PdfRender = PdfRender;
    return request;
}

// Code texts are 8-bit characters: each byte becomes the character of the same number.
py::str Latin1String(const std::string& Bytes)
{
    // The decoder returns a new reference, which reinterpret_steal takes over without adding one;
    // every byte value has a Latin-1 character, so strict errors never trigger on content.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(Bytes.data(), static_cast<Py_ssize_t>(Bytes.size()), nullptr));
}

py::object Latin1OrNone(const std::string& Bytes)
{
    // An empty text reads as None, so an empty Code32 or Hri field shows as absent.
    return Bytes.empty() ? py::object(py::none()) : py::object(Latin1String(Bytes));
}

py::dict ReadingsOf(const Barcode& Code)
{
    py::dict readings;
    // Two readings with the same name leave only the later text.
    for (const Reading& reading : Code.Readings) readings[Latin1String(reading.Name)] = Latin1String(reading.Text);
    return readings;
}

// The fields of quintrel.Barcode, in its order.
py::tuple BarcodeFields(const Barcode& Code, std::int32_t Page)
{
    // The page number is passed in by the caller and placed last: 1 for pixels, the page's own
    // number for files.
    const Rect& area = Code.Area;
    return py::make_tuple(Latin1String(Code.Text), py::make_tuple(area.Left, area.Top, area.Right, area.Bottom),
                          Code.CheckValid, py::make_tuple(Code.BandFirst, Code.BandLast),
                          std::string(BarcodeTypeName(Code.Type)), Code.Orientation, Latin1OrNone(Code.Code32),
                          Latin1String(Code.Raw), ReadingsOf(Code), Latin1OrNone(Code.Hri), Page);
}

void AppendBarcodes(py::list& List, const std::vector<Barcode>& Codes, std::int32_t Page)
{
    for (const Barcode& code : Codes) List.append(BarcodeFields(code, Page));
}

// Pixels packed 1 bit per pixel (1 white, most significant bit first) when BitsWidth is
// given, otherwise 1 (grey), 3 (RGB) or 4 (RGBA) bytes per pixel. Rows may lie anywhere,
// but the pixels of a row must follow one another: the caller makes them so.
ImageView ViewOf(const py::buffer_info& Pixels, std::optional<std::int32_t> BitsWidth)
{
    // Two dimensions for grey or packed 1-bit rows, three with the bytes of each pixel last.
    if (Pixels.itemsize != 1 || Pixels.ndim < 2 || Pixels.ndim > 3)
        throw Error("the pixels must be rows of bytes, not " + std::to_string(Pixels.ndim) + "-D items of " +
                    std::to_string(Pixels.itemsize) + " bytes");
    const py::ssize_t channels = Pixels.ndim == 3 ? Pixels.shape[2] : 1;
    // For three dimensions, the bytes of a pixel must be adjacent and pixels exactly one pixel's
    // bytes apart: an RGB array of shape (h, w, 3) needs strides (any, 3, 1). Only the row stride
    // may be anything.
    const bool compact = Pixels.ndim == 2 ? Pixels.strides[1] == 1 : Pixels.strides[2] == 1 && Pixels.strides[1] == channels;
    if (!compact) throw Error("the pixels of a row must follow one another in memory");
    if (channels != 1 && channels != 3 && channels != 4)
        throw Error("a pixel must have 1, 3 or 4 bytes, not " + std::to_string(channels));
    // ImageView takes 32-bit sizes, so larger shapes are refused before the casts below.
    if (Pixels.shape[0] > INT32_MAX || Pixels.shape[1] > INT32_MAX)
        throw Error("the picture of " + std::to_string(Pixels.shape[0]) + " rows of " + std::to_string(Pixels.shape[1]) +
                    " pixels is too large to be read");
    const auto height = static_cast<std::int32_t>(Pixels.shape[0]);
    const auto data = static_cast<const std::uint8_t*>(Pixels.ptr);
    if (BitsWidth) {
        // Each row must hold the pixels asked for: rows of 100 bytes hold at most 800 one-bit
        // pixels.
        if (channels != 1 || *BitsWidth > Pixels.shape[1] * 8)
            throw Error("rows of " + std::to_string(Pixels.shape[1]) + " bytes cannot hold " +
                        std::to_string(*BitsWidth) + " pixels of 1 bit");
        return ImageView(data, *BitsWidth, height, Pixels.strides[0], PixelFormat::Mono1, 0);
    }
    const PixelFormat format = channels == 1 ? PixelFormat::Grey8 : channels == 3 ? PixelFormat::RGB24 : PixelFormat::RGBA32;
    return ImageView(data, static_cast<std::int32_t>(Pixels.shape[1]), height, Pixels.strides[0], format);
}

py::list ReadPixels(const ReadRequest& Request, const py::buffer& Pixels, std::optional<std::int32_t> BitsWidth)
{
    // The buffer stays exported, its memory in place, until the read is over.
    const py::buffer_info pixels = Pixels.request();
    const ImageView view = ViewOf(pixels, BitsWidth);
    std::vector<Barcode> codes;
    {
        // The read runs without the interpreter's lock, so other Python threads go on meanwhile.
        const py::gil_scoped_release unlocked;
        codes = ReadBarcodes(view, Request.Reader);
    }
    py::list list;
    // A buffer is one picture, so its codes are all numbered page 1.
    AppendBarcodes(list, codes, 1);
    return list;
}

// Text of the library's messages, which may hold a file name's bytes.
py::str MessageText(const std::string& Text)
{
    // Bytes that are not UTF-8, as in a file name of another encoding, become \xNN escapes instead
    // of raising.
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeUTF8(Text.data(), static_cast<Py_ssize_t>(Text.size()), "backslashreplace"));
}

// The pages of one file read one at a time, for quintrel.read_pages and read() of files.
// Its own lock keeps two threads from stepping one loop at once, since each step runs
// without the interpreter's lock.
class PythonPageLoop {
public:
    PythonPageLoop(const ReadRequest& Request, PageLoop::Opener Open)
        : loop_(std::move(Open), Request.Reader, Request.Pictures)
    {
    }

    // (number, pages, width, height, codes, error) of the next page; number 0 for a file
    // that could not be read at all.
    py::tuple Next()
    {
        std::optional<PageResult> result;
        {
            // The interpreter's lock is released before waiting for mutex_, so a thread waiting on
            // another's page does not block the rest of Python.
            const py::gil_scoped_release unlocked;
            const std::lock_guard lock(mutex_);
            result = loop_.Next();
        }
        // An empty result means no pages remain; stop_iteration ends Python's iteration.
        if (!result) throw py::stop_iteration();
        py::list codes;
        // Each code carries the number of the page it was found on.
        AppendBarcodes(codes, result->Barcodes, result->Page);
        return py::make_tuple(result->Page, result->Pages, result->Width, result->Height, codes,
                              result->Error ? py::object(MessageText(*result->Error)) : py::object(py::none()));
    }

private:
    std::mutex mutex_;
    PageLoop loop_;
};

std::unique_ptr<PythonPageLoop> PagesOfFile(const ReadRequest& Request, const std::filesystem::path& Path)
{
    // Path is captured by value and opened only when the loop calls the opener.
    return std::make_unique<PythonPageLoop>(Request, [Path](const PictureOptions& Options) { return PictureFile::Open(Path, Options); });
}

std::unique_ptr<PythonPageLoop> PagesOfBytes(const ReadRequest& Request, const py::buffer& Bytes)
{
    const py::buffer_info bytes = Bytes.request();
    // The same test as for pixels: one dimension of single bytes, one after another.
    if (bytes.itemsize != 1 || bytes.ndim != 1 || bytes.strides[0] != 1)
        throw Error("the bytes of a picture file must be one row of bytes");
    const auto* data = static_cast<const std::uint8_t*>(bytes.ptr);
    // A copy of its own: the caller's buffer may change while the pages are read.
    auto file = std::make_shared<std::vector<std::uint8_t>>(data, data + bytes.size);
    return std::make_unique<PythonPageLoop>(
        Request, [file](const PictureOptions& Options) { return PictureFile::FromBytes(std::move(*file), Options); });
}

} // namespace

void BindReading(py::module_& Module)
{
    // Keyed by read()'s argument names, each value the tuple (minimum, maximum, default).
    py::dict settings;
    const auto setting = [&](const char* Name, const SettingRange& Range) {
        settings[Name] = py::make_tuple(Range.Minimum, Range.Maximum, Range.Default);
    };
    setting("head_size", HeadSizeRange);
    setting("step", MovingStepRange);
    setting("max_codes", MaxCodesRange);
    setting("min_len", MinLenRange);
    setting("max_len", MaxLenRange);
    setting("dpi", PdfDpiRange);
    // (minimum, maximum, default) of read()'s numeric settings: the command line's.
    Module.attr("_SETTINGS") = settings;

    // Every argument is keyword-only and has no default, so the Python side passes all fourteen.
    py::class_<ReadRequest>(Module, "_ReadRequest", "The options of one call of quintrel.read().")
        .def(py::init(&MakeRequest), py::kw_only(), py::arg("types"), py::arg("rotate"), py::arg("fast"),
             py::arg("window"), py::arg("strict"), py::arg("robust"), py::arg("binarize"), py::arg("head_size"),
             py::arg("step"), py::arg("max_codes"), py::arg("min_len"), py::arg("max_len"), py::arg("dpi"), py::arg("pdf_render"));
    Module.def("_read_pixels", &ReadPixels, py::arg("request"), py::arg("pixels"), py::arg("bits_width") = py::none(),
               "The codes of pixels held in a buffer: rows of 1-bit, grey, RGB or RGBA pixels.");
    py::class_<PythonPageLoop>(Module, "_PageLoop", "The pages of one picture file, read one at a time.")
        .def("__iter__", [](PythonPageLoop& Loop) -> PythonPageLoop& { return Loop; })
        .def("__next__", &PythonPageLoop::Next);
    Module.def("_pages_of_file", &PagesOfFile, py::arg("request"), py::arg("path"),
               "The pages of a picture file, read one at a time.");
    Module.def("_pages_of_bytes", &PagesOfBytes, py::arg("request"), py::arg("data"),
               "The pages of a picture file held in memory, read one at a time.");
}

} // namespace quintrel::python
