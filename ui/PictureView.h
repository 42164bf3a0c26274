#pragma once

#include <QImage>
#include <QWidget>

namespace quintrel {

// Shows a picture at its natural size from the top-left corner and takes its size.
// Only the part on screen is painted, so a picture of any size can be shown,
// including a one-bit page far too large to be held in colour.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* Parent = nullptr);

    void SetPicture(QImage Picture);
    // The picture shown; call update() after drawing on it.
    QImage& Picture() { return picture_; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage picture_;
};

} // namespace quintrel
