/*
 * Finds and loads the shared module that decodes TIFF, PNG or JPEG pictures, once for each format.
 * PlaceOf gives a format's environment variable, file name and installed and built paths.
 * LoadModule hands these to OpenModule, calls the entry point and checks the table it returns.
 * ModuleOf keeps that outcome in a function-local static, so a failed load is kept as text and
 * thrown again for each later file of the kind.
 */
#include "DecoderModules.h"

#include "ModuleLoader.h"

#include "quintrel/Error.h"

#include <string>

namespace quintrel::pictures {
namespace {

struct ModulePlace {
    const char* EnvironmentVariable;
    const char* FileName;
    const char* Installed;
    const char* Built;
};

// Only TIFF, PNG and JPEG have a place; every other value leaves the switch and reaches the throw.
ModulePlace PlaceOf(PictureFormat Format)
{
    switch (Format) {
    case PictureFormat::Tiff:
        return {"QUINTREL_TIFF_MODULE", "quintrel-tiff.so", QUINTREL_TIFF_MODULE_INSTALLED, QUINTREL_TIFF_MODULE_BUILT};
    case PictureFormat::Png:
        return {"QUINTREL_PNG_MODULE", "quintrel-png.so", QUINTREL_PNG_MODULE_INSTALLED, QUINTREL_PNG_MODULE_BUILT};
    case PictureFormat::Jpeg:
        return {"QUINTREL_JPEG_MODULE", "quintrel-jpeg.so", QUINTREL_JPEG_MODULE_INSTALLED, QUINTREL_JPEG_MODULE_BUILT};
    case PictureFormat::Bmp:
    case PictureFormat::Pnm:
    case PictureFormat::Pdf: break;
    }
    throw Error(std::string(PictureFormatName(Format)) + " pictures are decoded without a module");
}

struct LoadedModule {
    const DecoderModule* Api = nullptr;
    // The message thrown again while Api is null; empty when the load worked.
    std::string Failure;
};

LoadedModule LoadModule(PictureFormat Format)
{
    const std::string name = std::string("the ") + std::string(PictureFormatName(Format)) + " module";
    // Errors from PlaceOf or OpenModule become a returned Failure instead of escaping, so
    // ModuleOf's static is still set and the load is not tried again.
    try {
        const ModulePlace place = PlaceOf(Format);
        const OpenedModule opened =
            OpenModule(ModuleCandidates(place.EnvironmentVariable, place.FileName, {place.Installed, place.Built}),
                       DecoderModuleEntryName, name,
                       std::string(PictureFormatName(Format)) + " pictures need " + name);
        const auto entry = reinterpret_cast<DecoderModuleEntry>(opened.Entry);
        const DecoderModule* api = entry != nullptr ? entry() : nullptr;
        // Refused when the entry is missing or returns null, its Version differs from
        // DecoderModuleVersion, or OpenHeld is null.
        if (api == nullptr || api->Version != DecoderModuleVersion || api->OpenHeld == nullptr)
            return {nullptr, name + " at " + opened.Path.string() + " is not one this library can use"};
        return {api, {}};
    } catch (const Error& failure) {
        return {nullptr, failure.what()};
    }
}

template <PictureFormat Format>
const DecoderModule& ModuleOf()
{
    // Loaded once; a failure is kept and given to every file of the kind.
    static const LoadedModule module = LoadModule(Format);
    if (module.Api == nullptr) throw Error(module.Failure);
    return *module.Api;
}

} // namespace

// Each case is its own template instantiation, so each format keeps its own loaded module or
// failure.
const DecoderModule& DecoderModuleFor(PictureFormat Format)
{
    switch (Format) {
    case PictureFormat::Tiff: return ModuleOf<PictureFormat::Tiff>();
    case PictureFormat::Png: return ModuleOf<PictureFormat::Png>();
    case PictureFormat::Jpeg: return ModuleOf<PictureFormat::Jpeg>();
    case PictureFormat::Bmp:
    case PictureFormat::Pnm:
    case PictureFormat::Pdf: break;
    }
    throw Error(std::string(PictureFormatName(Format)) + " pictures are decoded without a module");
}

} // namespace quintrel::pictures
