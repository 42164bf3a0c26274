#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace quintrel {

// The file-open dialog's one file type.
inline constexpr char PictureFileFilter[] = "BMP (*.Bmp)";

// The most memory a loaded picture may take: 1 GiB.
inline constexpr qsizetype MaxPictureBytes = qsizetype{1} << 30;

// The extension of a file name, from its last dot, the dot included; empty when
// the name has no dot.
QString FileExtension(const QString& Path);

// Whether a chosen file is passed over without a word: its extension is ".tif" in
// any letter case (".tiff" is not).
bool IsIgnoredPictureFile(const QString& Path);

// Reads a picture file with the reader its extension names, never guessing from the
// content. Throws Exception with a message naming the file and the reason when the
// file cannot be read or the picture would take more than MaxPictureBytes.
QImage LoadPicture(const QString& Path);

// The same reading from a device already open, for a file named Name: the reader is
// the one Name's extension names. For a path that has no QString form (a file name
// that is not valid in the locale's encoding), opened by its bytes.
QImage DecodePicture(QIODevice& Source, const QString& Name);

// Whether the picture holds one bit per pixel, the only pictures a read accepts.
bool IsMonochrome(const QImage& Picture);

// The picture as BMP file bytes in the layout the image unit reads: 14-byte file
// header, 40-byte info header, the colour table (two entries for one bit), rows
// bottom row first. Replaces the contents of Bytes.
void WriteBmp(const QImage& Picture, std::vector<std::uint8_t>& Bytes);

} // namespace quintrel
