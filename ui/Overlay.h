#pragma once

#include "../engine/ScanTypes.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace quintrel {

// Marks one found code on the displayed picture: the band's rows in red, the Area
// framed in blue and the Data written at the frame's top-left corner.
void DrawCodeOverlay(QImage& Picture, std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                     const std::string& Data);

} // namespace quintrel
