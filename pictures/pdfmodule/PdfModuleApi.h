#pragma once

// The narrow interface between the pictures library and its PDF module, a shared
// object opened only when a PDF is met, so that nothing else pays for loading poppler.
// Plain C, so that the two sides need no common C++ library build.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUINTREL_PDF_MODULE_VERSION 3
#define QUINTREL_PDF_MODULE_ENTRY "quintrel_pdf_module"

typedef struct QuintrelPdfDocument QuintrelPdfDocument;
typedef struct QuintrelPdfImage QuintrelPdfImage;

// Functions that can fail return 0 or null and write a one-line reason into Message,
// MessageSize bytes at most, the terminating zero included.
typedef struct QuintrelPdfModule {
    int Version;
    QuintrelPdfDocument* (*OpenFile)(const char* Path, char* Message, size_t MessageSize);
    // The bytes stay in place until the document is closed.
    QuintrelPdfDocument* (*OpenBytes)(const uint8_t* Data, size_t Size, char* Message, size_t MessageSize);
    void (*Close)(QuintrelPdfDocument* Document);
    int32_t (*PageCount)(const QuintrelPdfDocument* Document);
    // The size of page Index (from 0) rendered at Dpi, at most; nothing is rendered.
    int (*PageSize)(const QuintrelPdfDocument* Document, int32_t Index, double Dpi, int64_t* Width, int64_t* Height,
                    char* Message, size_t MessageSize);
    // The page rendered in 8-bit grey, 0 black.
    QuintrelPdfImage* (*Render)(const QuintrelPdfDocument* Document, int32_t Index, double Dpi, char* Message,
                                size_t MessageSize);
    // Whether page Index draws nothing but images (text in render mode 3, the OCR layer of a
    // searchable scan, aside): 1 with the frame the images are drawn into, the page at the
    // resolution of its largest image, its bits a pixel (1 when every image is black and
    // white, 8 otherwise), and the bytes its largest image takes decoded; 0 when the page
    // must be rendered; -1 when it cannot be read.
    int (*ImageFrame)(const QuintrelPdfDocument* Document, int32_t Index, int64_t* Width, int64_t* Height,
                      int32_t* Dpi, int32_t* Bits, int64_t* ImageBytes, char* Message, size_t MessageSize);
    // The images of page Index decoded and drawn into the frame ImageFrame gave, made white
    // first: at 8 bits in grey, 0 black, rows Width bytes apart; at 1 bit with 1 black, the
    // leftmost pixel in the top bit, rows (Width + 7) / 8 bytes apart. 0 when an image
    // cannot be decoded.
    int (*DrawImages)(const QuintrelPdfDocument* Document, int32_t Index, int32_t Dpi, int32_t Bits, uint8_t* Frame,
                      int64_t Width, int64_t Height, char* Message, size_t MessageSize);
    void (*ImageLayout)(const QuintrelPdfImage* Image, const uint8_t** Data, int32_t* Width, int32_t* Height,
                        ptrdiff_t* Stride);
    void (*FreeImage)(QuintrelPdfImage* Image);
} QuintrelPdfModule;

typedef const QuintrelPdfModule* (*QuintrelPdfModuleEntry)(void);

#ifdef __cplusplus
}
#endif
