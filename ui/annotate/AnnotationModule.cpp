// The annotated pictures of quintrel-read: the window's marks drawn with Qt and the page
// encoded as PNG. Loaded only for --annotate.
#include "batch/AnnotationModuleApi.h"

#include "Overlay.h"
#include "quintrel/ImageView.h"

#include <QGuiApplication>
#include <QImage>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::unique_ptr<QGuiApplication> Application;

void WriteMessage(char* Message, std::size_t Size, const char* Text)
{
    if (Size > 0) std::snprintf(Message, Size, "%s", Text);
}

// Qt's own notes would break the reader's one line per failed file.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int Start(char* Message, std::size_t MessageSize)
{
    // The reader needs no display: whatever the variable says, no display is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtMessages);
    static int argumentCount = 1;
    static char programName[] = "quintrel-read";
    static char* arguments[] = {programName, nullptr};
    Application = std::make_unique<QGuiApplication>(argumentCount, arguments);
    if (!Application) {
        WriteMessage(Message, MessageSize, "the drawing toolkit cannot start");
        return 0;
    }
    return 1;
}

void Stop() { Application.reset(); }

QImage::Format QtFormatOf(quintrel::PixelFormat Format)
{
    using quintrel::PixelFormat;
    switch (Format) {
    case PixelFormat::Mono1: return QImage::Format_Mono;
    case PixelFormat::Grey8: return QImage::Format_Grayscale8;
    case PixelFormat::RGB24: return QImage::Format_RGB888;
    case PixelFormat::BGR24: return QImage::Format_BGR888;
    case PixelFormat::RGBA32: return QImage::Format_RGBA8888;
    case PixelFormat::BGRA32: return QImage::Format_ARGB32;
    }
    return QImage::Format_Mono;
}

bool HasAlpha(quintrel::PixelFormat Format)
{
    return Format == quintrel::PixelFormat::RGBA32 || Format == quintrel::PixelFormat::BGRA32;
}

// Rows First to First + Count - 1 of the page, in colour, for red and blue marks: RGBA
// bytes for a page with alpha, RGB bytes for any other. A null picture when there is no
// memory for them.
QImage ColourRows(const QuintrelAnnotationPage& Page, int First, int Count)
{
    const auto format = static_cast<quintrel::PixelFormat>(Page.Format);
    QImage rows(Page.Width, Count, QtFormatOf(format));
    if (rows.isNull()) return rows;
    const std::size_t rowBytes = (static_cast<std::size_t>(Page.Width) * quintrel::BitsPerPixel(format) + 7) / 8;
    for (int y = 0; y < Count; ++y) std::memcpy(rows.scanLine(y), Page.Data + (First + y) * Page.Stride, rowBytes);
    if (format == quintrel::PixelFormat::Mono1)
        rows.setColorTable(Page.BarBit == 1 ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                            : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return rows.convertToFormat(HasAlpha(format) ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
}

bool Touches(const quintrel::CodeMarks& Marks, const QRect& Rows)
{
    return Marks.Band.intersects(Rows) || Marks.TextBox.intersects(Rows) ||
           std::any_of(Marks.Frame.begin(), Marks.Frame.end(), [&](const QRect& Side) { return Side.intersects(Rows); });
}

quintrel::CodeMarks Shifted(quintrel::CodeMarks Marks, int Rows)
{
    Marks.Band.translate(0, -Rows);
    for (QRect& side : Marks.Frame) side.translate(0, -Rows);
    Marks.TextBox.translate(0, -Rows);
    return Marks;
}

// libpng reports errors by a long jump: each call is made from a frame of its own, with
// nothing to destroy between the jump's two ends.
struct PngWriter {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    QuintrelPngSink Sink = nullptr;
    void* SinkContext = nullptr;
};

void WritePngData(png_structp Png, png_bytep Data, png_size_t Size)
{
    const auto* writer = static_cast<const PngWriter*>(png_get_io_ptr(Png));
    writer->Sink(writer->SinkContext, reinterpret_cast<const char*>(Data), Size);
}

void FlushPng(png_structp) {}

bool StartPng(PngWriter& Writer, int Width, int Height, bool Alpha)
{
    if (setjmp(png_jmpbuf(Writer.Png))) return false;
    png_set_write_fn(Writer.Png, &Writer, WritePngData, FlushPng);
    png_set_IHDR(Writer.Png, Writer.Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
                 Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(Writer.Png, Writer.Info);
    return true;
}

bool WritePngRows(PngWriter& Writer, png_bytepp Rows, png_uint_32 Count)
{
    if (setjmp(png_jmpbuf(Writer.Png))) return false;
    png_write_rows(Writer.Png, Rows, Count);
    return true;
}

bool EndPng(PngWriter& Writer)
{
    if (setjmp(png_jmpbuf(Writer.Png))) return false;
    png_write_end(Writer.Png, nullptr);
    return true;
}

// libpng's own messages would break the reader's one line per failed file.
void DropPngMessage(png_structp, png_const_charp) {}

void FailPng(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }

class PngStream {
public:
    PngStream(QuintrelPngSink Sink, void* SinkContext)
    {
        writer_.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailPng, DropPngMessage);
        if (writer_.Png != nullptr) writer_.Info = png_create_info_struct(writer_.Png);
        writer_.Sink = Sink;
        writer_.SinkContext = SinkContext;
    }
    ~PngStream() { png_destroy_write_struct(&writer_.Png, &writer_.Info); }
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    bool Start(int Width, int Height, bool Alpha)
    {
        return writer_.Info != nullptr && StartPng(writer_, Width, Height, Alpha);
    }
    bool Write(QImage& Rows)
    {
        std::vector<png_bytep> rows(static_cast<std::size_t>(Rows.height()));
        for (int y = 0; y < Rows.height(); ++y) rows[static_cast<std::size_t>(y)] = Rows.scanLine(y);
        return WritePngRows(writer_, rows.data(), static_cast<png_uint_32>(rows.size()));
    }
    bool End() { return EndPng(writer_); }

private:
    PngWriter writer_;
};

int Annotate(const QuintrelAnnotationPage* Page, const QuintrelAnnotationMark* Marks, std::size_t MarkCount,
             QuintrelPngSink Sink, void* SinkContext, char* Message, std::size_t MessageSize)
{
    // Text shaping keeps caches that are not safe to share: one page is marked at a time.
    static std::mutex drawing;
    std::vector<quintrel::CodeMarks> marks;
    {
        const std::lock_guard lock(drawing);
        for (std::size_t i = 0; i < MarkCount; ++i) {
            const QuintrelAnnotationMark& mark = Marks[i];
            marks.push_back(quintrel::MarksOf(QSize(Page->Width, Page->Height), mark.BandFirst, mark.BandLast,
                                              {mark.Left, mark.Top, mark.Right, mark.Bottom},
                                              std::string(mark.Text, mark.TextLength),
                                              mark.BandIsColumns ? quintrel::BandAxis::Columns
                                                                 : quintrel::BandAxis::Rows));
        }
    }
    // The page is marked and encoded a band of rows at a time, so that a page of a
    // gigabyte is not copied whole, nor its PNG held whole.
    PngStream png(Sink, SinkContext);
    if (!png.Start(Page->Width, Page->Height, HasAlpha(static_cast<quintrel::PixelFormat>(Page->Format)))) {
        WriteMessage(Message, MessageSize, "the picture could not be encoded as PNG");
        return 0;
    }
    for (int first = 0; first < Page->Height; first += QUINTREL_ANNOTATION_ROWS_AT_ONCE) {
        QImage rows = ColourRows(*Page, first, std::min(QUINTREL_ANNOTATION_ROWS_AT_ONCE, Page->Height - first));
        if (rows.isNull()) {
            WriteMessage(Message, MessageSize, "there is not enough memory to draw the picture");
            return 0;
        }
        {
            const std::lock_guard lock(drawing);
            for (const quintrel::CodeMarks& mark : marks)
                if (Touches(mark, QRect(0, first, rows.width(), rows.height())))
                    quintrel::DrawCodeOverlay(rows, Shifted(mark, first));
        }
        if (!png.Write(rows)) {
            WriteMessage(Message, MessageSize, "the picture could not be encoded as PNG");
            return 0;
        }
    }
    if (!png.End()) {
        WriteMessage(Message, MessageSize, "the picture could not be encoded as PNG");
        return 0;
    }
    return 1;
}

constexpr QuintrelAnnotationModule Module = {QUINTREL_ANNOTATION_MODULE_VERSION, Start, Stop, Annotate};

} // namespace

extern "C" __attribute__((visibility("default"))) const QuintrelAnnotationModule* quintrel_annotation_module()
{
    return &Module;
}
