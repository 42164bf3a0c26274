#pragma once

// What the pictures library and the PDF renderer, a program it starts for each PDF
// document, share: the descriptors the renderer finds open, the page requests it takes and
// the header of each page's frame.
//
//   quintrel-pdf-render MODULE PARENT [PATH]
//
// The renderer opens the PDF module at MODULE and the document at PATH or, without one,
// from the bytes of QUINTREL_PDF_FILE_DESCRIPTOR, and says it is ready with one byte on the
// request socket, or why not on its standard error. It then takes page requests from the
// socket, each with the page's frame as a descriptor beside it, draws the page into the
// frame and answers with one byte. It ends when the socket is closed, and with the process
// PARENT.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUINTREL_PDF_RENDERER_NAME "quintrel-pdf-render"

// A Unix socket of sequenced packets: a QuintrelPdfRequest with the frame's descriptor in,
// one byte out once the frame's header is written.
#define QUINTREL_PDF_REQUEST_DESCRIPTOR 3
// The document's bytes, when no PATH is given.
#define QUINTREL_PDF_FILE_DESCRIPTOR 4
// A frame is a memory file: the header, then at QUINTREL_PDF_FRAME_PIXELS_AT rows of
// WIDTH bytes in 8-bit grey (0 black), or of (WIDTH + 7) / 8 bytes at 1 bit a pixel (1
// black, the leftmost pixel in the top bit).
#define QUINTREL_PDF_FRAME_PIXELS_AT 4096

typedef struct QuintrelPdfRequest {
    int32_t Page;  // from 0
    int32_t Dpi;
    int64_t Width;
    int64_t Height;
    int32_t Images;  // 1: the page's images drawn at Dpi; 0: the page rendered at Dpi
    int32_t Bits;    // of a pixel of the frame: 1 or 8
    // What the page may add to the renderer's memory; past it the renderer is stopped.
    uint64_t AllowedBytes;
} QuintrelPdfRequest;

// Written by the renderer; Done last, once the rows are in place.
typedef struct QuintrelPdfFrameHeader {
    int32_t Width;
    int32_t Height;
    int32_t Done;
    char Message[512];
} QuintrelPdfFrameHeader;

#ifdef __cplusplus
}
#endif
