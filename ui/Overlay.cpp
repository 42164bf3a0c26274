#include "Overlay.h"

#include "PictureIO.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <array>

namespace quintrel {
namespace {

constexpr int ColourColumnsLimit = 2000;
constexpr int ColourRowsLimit = 3000;
constexpr int HatchRun = 4;
constexpr int DotRun = 1;

constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb White = qRgb(255, 255, 255);

using FrameSides = std::array<QRect, 4>;

// A picture in colour stays as it is, save an indexed one, which QPainter cannot paint on.
void ToDisplayFormat(QImage& Picture)
{
    const bool fitsInColour = Picture.width() < ColourColumnsLimit && Picture.height() < ColourRowsLimit;
    if ((IsMonochrome(Picture) && fitsInColour) || Picture.format() == QImage::Format_Indexed8)
        Picture.convertTo(QImage::Format_RGB32);
}

// A line drawn to the last column leaves that column out: columns 0 to W - 2.
QRect BandRect(const QImage& Picture, std::int32_t First, std::int32_t Last, BandAxis Axis)
{
    return Axis == BandAxis::Rows ? QRect(QPoint(0, First), QPoint(Picture.width() - 2, Last))
                                  : QRect(QPoint(First, 0), QPoint(Last, Picture.height() - 2));
}

// The outline of the Area, Right and Bottom exclusive; nothing for an empty Area.
FrameSides FrameRects(const TRect& Area)
{
    const QRect box(QPoint(Area.Left, Area.Top), QPoint(Area.Right - 1, Area.Bottom - 1));
    if (box.isEmpty()) return {};
    return {QRect(box.left(), box.top(), box.width(), 1), QRect(box.left(), box.bottom(), box.width(), 1),
            QRect(box.left(), box.top(), 1, box.height()), QRect(box.right(), box.top(), 1, box.height())};
}

// Sized in pixels, so the text looks the same whatever resolution the scan records.
QFont OverlayFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QRect TextBox(const TRect& Area, const QString& Text)
{
    const QFontMetrics metrics(OverlayFont());
    return QRect(QPoint(Area.Left, Area.Top), QSize(metrics.horizontalAdvance(Text), metrics.height()));
}

void PaintText(QPainter& Painter, const QRect& Box, const QString& Text)
{
    Painter.fillRect(Box, QColor(White));
    Painter.setFont(OverlayFont());
    Painter.setPen(QColor(Blue));
    Painter.drawText(Box, Qt::AlignLeft | Qt::AlignTop, Text);
}

void PaintColourMarks(QImage& Picture, const QRect& Band, const FrameSides& Frame, const QRect& Box,
                      const QString& Text)
{
    QPainter painter(&Picture);
    painter.fillRect(Band, QColor(Red));
    for (const QRect& side : Frame) painter.fillRect(side, QColor(Blue));
    PaintText(painter, Box, Text);
}

int DarkIndex(const QImage& Picture)
{
    const QList<QRgb> table = Picture.colorTable();
    return qGray(table.value(0, qRgb(0, 0, 0))) <= qGray(table.value(1, qRgb(0, 0, 0))) ? 0 : 1;
}

// Dark and light runs of RunLength pixels along the diagonals x + y.
void SetPattern(QImage& Picture, const QRect& Rect, int RunLength, int Dark)
{
    const QRect visible = Rect & Picture.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x)
            Picture.setPixel(x, y, (std::int64_t{x} + y) / RunLength % 2 == 0 ? Dark : 1 - Dark);
}

// The text is painted in colour on a scratch box, then copied: its white stays light.
void SetText(QImage& Picture, const QRect& Box, const QString& Text, int Dark)
{
    QImage scratch(Box.size(), QImage::Format_RGB32);
    if (scratch.isNull()) return;
    {
        QPainter painter(&scratch);
        PaintText(painter, scratch.rect(), Text);
    }
    const QRect visible = Box & Picture.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x)
            Picture.setPixel(x, y, scratch.pixel(x - Box.left(), y - Box.top()) == White ? 1 - Dark : Dark);
}

void SetMonochromeMarks(QImage& Picture, const QRect& Band, const FrameSides& Frame, const QRect& Box,
                        const QString& Text)
{
    const int dark = DarkIndex(Picture);
    SetPattern(Picture, Band, HatchRun, dark);
    for (const QRect& side : Frame) SetPattern(Picture, side, DotRun, dark);
    SetText(Picture, Box, Text, dark);
}

} // namespace

void DrawCodeOverlay(QImage& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                     const std::string& Data, BandAxis Axis)
{
    ToDisplayFormat(Picture);
    const QString text = QString::fromLatin1(Data.data(), static_cast<qsizetype>(Data.size()));
    const QRect band = BandRect(Picture, FirstRow, LastRow, Axis);
    const FrameSides frame = FrameRects(Area);
    const QRect box = TextBox(Area, text);
    if (IsMonochrome(Picture))
        SetMonochromeMarks(Picture, band, frame, box, text);
    else
        PaintColourMarks(Picture, band, frame, box, text);
}

} // namespace quintrel
