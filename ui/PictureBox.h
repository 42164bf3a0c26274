#pragma once

#include <QScrollArea>

class QImage;

namespace quintrel {

class PictureView;

// The scrolling box around the picture view. Ctrl + wheel zooms about the pointer;
// the other zoom steps keep the middle of the box in place.
class PictureBox : public QScrollArea {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* Parent = nullptr);

    PictureView* View() const;

    // Shows a new picture at 1:1 from its top-left corner.
    void ShowPicture(QImage Picture);

    void ZoomIn();
    void ZoomOut();
    // The whole picture in the box, without scroll bars.
    void ZoomToFit();
    void ZoomToActualSize();

    // Scrolls so that the picture's Area, in picture pixels, is in view, or its
    // top-left part when it is larger than the box.
    void ScrollIntoView(const QRect& Area);

protected:
    void wheelEvent(QWheelEvent* Event) override;

private:
    void ZoomInAt(const QPointF& Anchor);
    void ZoomOutAt(const QPointF& Anchor);
    // Zooms so that the picture point under Anchor, in viewport pixels, stays there.
    void SetZoom(double Zoom, const QPointF& Anchor);
    QPointF ViewportMiddle() const;

    int wheelAngle_ = 0;
};

} // namespace quintrel
