// The annotated pictures of quintrel-read: the window's marks drawn with Qt and the page
// encoded as PNG. Loaded only for --annotate.
#include "AnnotationModuleApi.h"

#include "quintrel/ImageView.h"
#include "ui/Overlay.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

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

// The page as a picture to mark; the overlay turns a 1-bit page to colour as the window's.
QImage PictureOf(const QuintrelAnnotationPage& Page)
{
    using quintrel::PixelFormat;
    const auto format = static_cast<PixelFormat>(Page.Format);
    QImage::Format qtFormat = QImage::Format_Mono;
    switch (format) {
    case PixelFormat::Mono1: qtFormat = QImage::Format_Mono; break;
    case PixelFormat::Grey8: qtFormat = QImage::Format_Grayscale8; break;
    case PixelFormat::RGB24: qtFormat = QImage::Format_RGB888; break;
    case PixelFormat::BGR24: qtFormat = QImage::Format_BGR888; break;
    case PixelFormat::RGBA32: qtFormat = QImage::Format_RGBA8888; break;
    case PixelFormat::BGRA32: qtFormat = QImage::Format_ARGB32; break;
    }
    QImage picture(Page.Width, Page.Height, qtFormat);
    if (picture.isNull()) return picture;
    const std::size_t rowBytes = (static_cast<std::size_t>(Page.Width) * quintrel::BitsPerPixel(format) + 7) / 8;
    for (int y = 0; y < Page.Height; ++y) std::memcpy(picture.scanLine(y), Page.Data + y * Page.Stride, rowBytes);
    if (format == PixelFormat::Mono1)
        picture.setColorTable(Page.BarBit == 1 ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                               : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Red and blue marks need colour.
    if (format == PixelFormat::Grey8) picture.convertTo(QImage::Format_RGB32);
    return picture;
}

int Annotate(const QuintrelAnnotationPage* Page, const QuintrelAnnotationMark* Marks, std::size_t MarkCount,
             QuintrelPngSink Sink, void* SinkContext, char* Message, std::size_t MessageSize)
{
    QImage picture = PictureOf(*Page);
    if (picture.isNull()) {
        WriteMessage(Message, MessageSize, "there is not enough memory to draw the picture");
        return 0;
    }
    {
        // Text shaping keeps caches that are not safe to share: one page is marked at a time.
        static std::mutex drawing;
        const std::lock_guard lock(drawing);
        for (std::size_t i = 0; i < MarkCount; ++i) {
            const QuintrelAnnotationMark& mark = Marks[i];
            if (!quintrel::DrawCodeOverlay(picture, mark.BandFirst, mark.BandLast,
                                           {mark.Left, mark.Top, mark.Right, mark.Bottom},
                                           std::string(mark.Text, mark.TextLength),
                                           mark.BandIsColumns ? quintrel::BandAxis::Columns
                                                              : quintrel::BandAxis::Rows)) {
                WriteMessage(Message, MessageSize, "there is not enough memory to draw the marks in colour");
                return 0;
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        WriteMessage(Message, MessageSize, "the picture could not be encoded as PNG");
        return 0;
    }
    Sink(SinkContext, png.constData(), static_cast<std::size_t>(png.size()));
    return 1;
}

constexpr QuintrelAnnotationModule Module = {QUINTREL_ANNOTATION_MODULE_VERSION, Start, Stop, Annotate};

} // namespace

extern "C" __attribute__((visibility("default"))) const QuintrelAnnotationModule* quintrel_annotation_module()
{
    return &Module;
}
