#include "PictureBox.h"

#include "PictureView.h"
#include "ZoomSteps.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quintrel {

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;

// Room left around a code brought into view, in screen pixels.
constexpr int ViewMargin = 16;

// The scroll value nearest to Value at which the span [Start, End) lies within a
// page of Page pixels; Start when the span is longer than the page.
int ValueShowing(int Value, int Page, int Start, int End)
{
    if (End - Start > Page || Start < Value) return Start;
    if (End > Value + Page) return End - Page;
    return Value;
}

} // namespace

PictureBox::PictureBox(QWidget* Parent) : QScrollArea(Parent)
{
    setWidget(new PictureView);
}

PictureView* PictureBox::View() const
{
    return static_cast<PictureView*>(widget());
}

void PictureBox::ShowPicture(QImage Picture)
{
    View()->SetPicture(std::move(Picture));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void PictureBox::ZoomIn()
{
    ZoomInAt(ViewportMiddle());
}

void PictureBox::ZoomOut()
{
    ZoomOutAt(ViewportMiddle());
}

void PictureBox::ZoomToFit()
{
    SetZoom(FitZoom(View()->Picture().size(), maximumViewportSize()), ViewportMiddle());
}

void PictureBox::ZoomToActualSize()
{
    SetZoom(1.0, ViewportMiddle());
}

void PictureBox::ScrollIntoView(const QRect& Area)
{
    const double zoom = View()->Zoom();
    const QRect shown = QRectF(Area.left() * zoom, Area.top() * zoom, Area.width() * zoom, Area.height() * zoom)
                            .toAlignedRect()
                            .adjusted(-ViewMargin, -ViewMargin, ViewMargin, ViewMargin);
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    across->setValue(ValueShowing(across->value(), viewport()->width(), shown.left(), shown.right() + 1));
    down->setValue(ValueShowing(down->value(), viewport()->height(), shown.top(), shown.bottom() + 1));
}

void PictureBox::wheelEvent(QWheelEvent* Event)
{
    if (!(Event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(Event);
        return;
    }
    // A touchpad sends fractions of a notch; they add up to whole steps.
    wheelAngle_ += Event->angleDelta().y();
    for (; wheelAngle_ >= WheelNotch; wheelAngle_ -= WheelNotch) ZoomInAt(Event->position());
    for (; wheelAngle_ <= -WheelNotch; wheelAngle_ += WheelNotch) ZoomOutAt(Event->position());
    Event->accept();
}

void PictureBox::ZoomInAt(const QPointF& Anchor)
{
    SetZoom(ZoomedIn(View()->Zoom()), Anchor);
}

// Zooming out stops once the whole picture is in the box, or at 1:1 for a picture
// that is smaller.
void PictureBox::ZoomOutAt(const QPointF& Anchor)
{
    const double floor = std::min(1.0, FitZoom(View()->Picture().size(), maximumViewportSize()));
    SetZoom(ZoomedOut(View()->Zoom(), floor), Anchor);
}

void PictureBox::SetZoom(double Zoom, const QPointF& Anchor)
{
    PictureView* view = View();
    if (view->Picture().isNull()) return;
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    const QPointF scrolled(across->value(), down->value());
    const QPointF picturePoint = (Anchor + scrolled) / view->Zoom();
    view->SetZoom(Zoom);
    const QPointF kept = picturePoint * Zoom - Anchor;
    across->setValue(static_cast<int>(std::lround(kept.x())));
    down->setValue(static_cast<int>(std::lround(kept.y())));
}

QPointF PictureBox::ViewportMiddle() const
{
    return QRectF(viewport()->rect()).center();
}

} // namespace quintrel
