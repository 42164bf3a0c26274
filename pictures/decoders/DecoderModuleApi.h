#pragma once

// The interface between the pictures library and its decoder modules (TIFF, PNG, JPEG),
// shared objects opened on the first file of their kind, so that a program reading other
// pictures starts without loading libtiff, libpng or libjpeg. Both sides are built from
// one tree by one compiler, so the interface is C++: a module hands back a PageSource that
// keeps the decoder's size checks, memory budget and errors.
#include "PageMemory.h"
#include "PageSource.h"

#include <filesystem>
#include <memory>

namespace quintrel::pictures {

constexpr int DecoderModuleVersion = 1;
constexpr char DecoderModuleEntryName[] = "quintrel_decoder_module";

struct DecoderModule {
    int Version = DecoderModuleVersion;
    // A file read from its path as needed.
    std::unique_ptr<PageSource> (*OpenPath)(const std::filesystem::path& Path, const PictureOptions& Options) = nullptr;
    // A file already held whole.
    std::unique_ptr<PageSource> (*OpenHeld)(std::shared_ptr<const HeldBytes> File, const PictureOptions& Options) = nullptr;
};

using DecoderModuleEntry = const DecoderModule* (*)();

} // namespace quintrel::pictures

// Each module defines this entry, the one symbol it exports.
#define QUINTREL_DECODER_MODULE(...)                                                                         \
    extern "C" __attribute__((visibility("default"))) const quintrel::pictures::DecoderModule*              \
    quintrel_decoder_module()                                                                                \
    {                                                                                                        \
        static const quintrel::pictures::DecoderModule module{__VA_ARGS__};                                  \
        return &module;                                                                                      \
    }
