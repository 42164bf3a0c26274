// libjpeg's default error manager prints its warnings on stderr. Our JPEG decoder sets
// its own, but poppler's decoding of the JPEG images inside PDF pages keeps the default
// for warnings ("Corrupt JPEG data: ..."), and poppler is loaded later, inside the PDF
// module. This definition, exported from the program, comes before libjpeg's in every
// lookup, poppler's included: it hands out libjpeg's manager with warnings dropped.
// Programs that set their own output_message afterwards (Qt's reader) keep it.
#include <cstdio>

#include <dlfcn.h>
#include <jpeglib.h>

// libjpeg's soname carries the version of its API: libjpeg.so.62 for JPEG_LIB_VERSION 62.
#define QUINTREL_TEXT(Number) #Number
#define QUINTREL_LIBJPEG_SONAME(Version) "libjpeg.so." QUINTREL_TEXT(Version)

namespace {

using StdError = jpeg_error_mgr* (*)(jpeg_error_mgr*);

void DropMessage(j_common_ptr) {}

} // namespace

extern "C" __attribute__((visibility("default"))) jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* Errors)
{
    // libjpeg comes in with the JPEG or PDF module, opened locally: asked for by its
    // name, since RTLD_NEXT sees only the global scope.
    static const auto libjpeg = [] {
        void* library = dlopen(QUINTREL_LIBJPEG_SONAME(JPEG_LIB_VERSION), RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<StdError>(dlsym(library != nullptr ? library : RTLD_NEXT, "jpeg_std_error"));
    }();
    libjpeg(Errors);
    Errors->output_message = DropMessage;
    return Errors;
}
