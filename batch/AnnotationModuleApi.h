#pragma once

// The narrow interface between quintrel-read and its annotation module, a shared object
// opened only for --annotate, so that a read without it loads no window toolkit. Plain C,
// so that the two sides need no common C++ library build.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUINTREL_ANNOTATION_MODULE_VERSION 2
// A page is marked and encoded this many rows at a time: what it takes besides the page
// does not grow with its height.
#define QUINTREL_ANNOTATION_ROWS_AT_ONCE 64
#define QUINTREL_ANNOTATION_MODULE_ENTRY "quintrel_annotation_module"

// A page as the reader read it: Format is a quintrel::PixelFormat, BarBit the bit value of
// the bars of a 1-bit page. Row 0 at Data, Stride bytes between rows (negative: upwards).
typedef struct QuintrelAnnotationPage {
    const uint8_t* Data;
    int32_t Width;
    int32_t Height;
    ptrdiff_t Stride;
    uint8_t Format;
    uint8_t BarBit;
} QuintrelAnnotationPage;

// One code: the band that read it (rows, or columns when BandIsColumns), its area (right
// and bottom exclusive) and its text of 8-bit characters.
typedef struct QuintrelAnnotationMark {
    int32_t BandFirst;
    int32_t BandLast;
    int32_t BandIsColumns;
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
    const char* Text;
    size_t TextLength;
} QuintrelAnnotationMark;

// Receives the PNG file's bytes, in pieces.
typedef void (*QuintrelPngSink)(void* Context, const char* Bytes, size_t Size);

// Functions that can fail return 0 and write a one-line reason into Message, MessageSize
// bytes at most, the terminating zero included.
typedef struct QuintrelAnnotationModule {
    int Version;
    // Once, on the program's main thread, before any page: the toolkit on no display.
    int (*Start)(char* Message, size_t MessageSize);
    // Once, on the main thread, after the last page.
    void (*Stop)(void);
    // The page with its marks, as PNG bytes handed to Sink as they are made, in pieces;
    // pages may be drawn from several threads at once.
    int (*Annotate)(const QuintrelAnnotationPage* Page, const QuintrelAnnotationMark* Marks, size_t MarkCount,
                    QuintrelPngSink Sink, void* SinkContext, char* Message, size_t MessageSize);
} QuintrelAnnotationModule;

typedef const QuintrelAnnotationModule* (*QuintrelAnnotationModuleEntry)(void);

#ifdef __cplusplus
}
#endif
