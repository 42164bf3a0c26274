#include "PictureView.h"

#include "ZoomSteps.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quintrel {

namespace {

// A reduced view is made in strips of at most this many picture pixels, so that a
// page's colour copy for the smooth reduction stays small.
constexpr qsizetype StripPicturePixels = qsizetype{1} << 22;

// A reduced view of at most this many pixels is kept whole between repaints.
constexpr qsizetype KeptReducedPixels = qsizetype{1} << 22;

} // namespace

PictureView::PictureView(QWidget* Parent) : QWidget(Parent)
{
    resize(0, 0);
}

void PictureView::SetPicture(QImage Picture)
{
    picture_ = std::move(Picture);
    marks_.clear();
    reduced_ = QImage();
    zoom_ = 1.0;
    resize(picture_.size());
    update();
}

void PictureView::SetZoom(double Zoom)
{
    zoom_ = Zoom;
    resize(ZoomedSize(picture_.size(), zoom_));
    update();
}

void PictureView::AddMarks(CodeMarks Marks)
{
    marks_.append(std::move(Marks));
    update();
}

void PictureView::paintEvent(QPaintEvent* Event)
{
    const QRect exposed = Event->rect() & rect();
    if (picture_.isNull() || exposed.isEmpty()) return;
    QPainter painter(this);
    if (zoom_ >= 1.0)
        PaintMagnified(painter, exposed);
    else
        PaintReduced(painter, exposed);
    for (const CodeMarks& marks : marks_) PaintMarks(painter, marks, zoom_);
}

// Each picture pixel becomes a square of whole screen pixels; at zoom 1 the picture
// is copied as it is.
void PictureView::PaintMagnified(QPainter& Painter, const QRect& Exposed) const
{
    const QRect source = PictureRectUnder(Exposed);
    const QRectF target(source.x() * zoom_, source.y() * zoom_, source.width() * zoom_, source.height() * zoom_);
    Painter.drawImage(target, picture_.copy(source));
}

// Reducing a whole page takes a tenth of a second, too long for every repaint, so a
// reduced view small enough is kept until the picture or the zoom changes.
void PictureView::PaintReduced(QPainter& Painter, const QRect& Exposed)
{
    if (qsizetype{width()} * height() > KeptReducedPixels) {
        Painter.drawImage(Exposed.topLeft(), Reduced(Exposed));
        return;
    }
    if (reduced_.isNull() || reducedKey_ != picture_.cacheKey() || reducedZoom_ != zoom_) {
        reduced_ = Reduced(rect());
        reducedKey_ = picture_.cacheKey();
        reducedZoom_ = zoom_;
    }
    Painter.drawImage(Exposed.topLeft(), reduced_, Exposed);
}

// The view pixels of ViewRect, each the average of the picture pixels it covers, so
// that thin bars and one-pixel marks fade rather than vanish.
QImage PictureView::Reduced(const QRect& ViewRect) const
{
    QImage reduced(ViewRect.size(), QImage::Format_RGB32);
    QPainter painter(&reduced);
    const int sourceWidth = std::max(1, PictureRectUnder(ViewRect).width());
    const int stripRows = std::max(1, static_cast<int>(StripPicturePixels / sourceWidth * zoom_));
    for (int top = ViewRect.top(); top <= ViewRect.bottom(); top += stripRows) {
        const QRect strip(ViewRect.left(), top, ViewRect.width(), std::min(stripRows, ViewRect.bottom() + 1 - top));
        const QImage part = picture_.copy(PictureRectUnder(strip));
        painter.drawImage(strip.topLeft() - ViewRect.topLeft(),
                          part.scaled(strip.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return reduced;
}

// The picture pixels that the view pixels of ViewRect show, whole pixels only.
QRect PictureView::PictureRectUnder(const QRect& ViewRect) const
{
    const int left = static_cast<int>(std::floor(ViewRect.left() / zoom_));
    const int top = static_cast<int>(std::floor(ViewRect.top() / zoom_));
    const int right = static_cast<int>(std::ceil((ViewRect.right() + 1) / zoom_));
    const int bottom = static_cast<int>(std::ceil((ViewRect.bottom() + 1) / zoom_));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & picture_.rect();
}

} // namespace quintrel
