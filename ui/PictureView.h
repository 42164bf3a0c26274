#pragma once

#include "Overlay.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace quintrel {

// Shows a picture from the top-left corner at a zoom, 1 at first, and takes the
// size of the picture at that zoom. Only the part on screen is painted, so a picture
// of any size can be shown, including a one-bit page far too large to be held in
// colour.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* Parent = nullptr);

    // Shows Picture at zoom 1.
    void SetPicture(QImage Picture);
    // The picture shown; call update() after drawing on it.
    QImage& Picture() { return picture_; }

    double Zoom() const { return zoom_; }
    void SetZoom(double Zoom);

    // Marks drawn on the picture, painted again over it at the view's scale: a reduced
    // view would fade a one-pixel frame into the paper, and a page with no memory for
    // a colour copy holds them nowhere else. Kept until the next picture.
    void AddMarks(CodeMarks Marks);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void PaintMagnified(QPainter& Painter, const QRect& Exposed) const;
    void PaintReduced(QPainter& Painter, const QRect& Exposed);
    QImage Reduced(const QRect& ViewRect) const;
    QRect PictureRectUnder(const QRect& ViewRect) const;

    QImage picture_;
    QList<CodeMarks> marks_;
    double zoom_ = 1.0;
    // The whole view at reducedZoom_ of the picture whose cache key is reducedKey_.
    QImage reduced_;
    qint64 reducedKey_ = 0;
    double reducedZoom_ = 0.0;
};

} // namespace quintrel
