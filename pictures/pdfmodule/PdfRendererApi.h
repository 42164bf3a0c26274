#pragma once

// What the pictures library and the PDF renderer, a program it starts for each PDF page,
// share: the descriptors the renderer finds open and the header of the page's frame.
//
//   quintrel-pdf-render MODULE PARENT PAGE DPI WIDTH HEIGHT images|render [PATH]
//
// The renderer opens the PDF module at MODULE, the document at PATH or, without one, from
// the bytes of FileDescriptor, and draws page PAGE (from 0) into the frame: its images at
// DPI when asked for "images", the page rendered at DPI otherwise. It ends with the
// process PARENT.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUINTREL_PDF_RENDERER_NAME "quintrel-pdf-render"

// A memory file: the header, then at QUINTREL_PDF_FRAME_PIXELS_AT rows of WIDTH bytes.
#define QUINTREL_PDF_FRAME_DESCRIPTOR 3
// The document's bytes, when no PATH is given.
#define QUINTREL_PDF_FILE_DESCRIPTOR 4
#define QUINTREL_PDF_FRAME_PIXELS_AT 4096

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
