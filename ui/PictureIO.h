#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace quintrel {

// Reads a picture file with the reader its extension names; throws Exception with a
// message naming what went wrong when the file cannot be read.
QImage LoadPicture(const QString& Path);

// Whether the picture holds one bit per pixel, the only pictures a read accepts.
bool IsMonochrome(const QImage& Picture);

// The picture as BMP file bytes in the layout the image unit reads.
void WriteBmp(const QImage& Picture, std::vector<std::uint8_t>& Bytes);

} // namespace quintrel
