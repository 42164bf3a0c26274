// The floor of reading TIFF files: every page of every file decoded by libtiff alone,
// into a buffer of the page's rows, on as many threads as asked. What quintrel-read adds
// to this is its own work.
#include <tiffio.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Silence: a floor prints nothing per file.
void Ignore(const char*, const char*, va_list) {}

// The bytes of every page, decoded strip by strip; the number of bytes, so that nothing
// can be left out.
std::uint64_t DecodeFile(const std::string& Path)
{
    TIFF* tiff = TIFFOpen(Path.c_str(), "r");
    if (tiff == nullptr) return 0;
    std::uint64_t bytes = 0;
    std::vector<unsigned char> strip(static_cast<std::size_t>(TIFFStripSize(tiff)));
    do {
        strip.resize(static_cast<std::size_t>(TIFFStripSize(tiff)));
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tiff); ++s) {
            const tmsize_t got = TIFFReadEncodedStrip(tiff, s, strip.data(), static_cast<tmsize_t>(strip.size()));
            if (got > 0) bytes += static_cast<std::uint64_t>(got);
        }
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return bytes;
}

} // namespace

// tiff-decode-floor JOBS FILE...
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tiff-decode-floor JOBS FILE...\n");
        return 2;
    }
    TIFFSetErrorHandler(Ignore);
    TIFFSetWarningHandler(Ignore);
    const int jobs = std::max(1, std::atoi(argv[1]));
    std::atomic<int> next = 2;
    std::atomic<std::uint64_t> total = 0;
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back([&] {
            for (int i; (i = next++) < argc;) total += DecodeFile(argv[i]);
        });
    for (std::thread& thread : threads) thread.join();
    std::printf("%llu bytes decoded\n", static_cast<unsigned long long>(total.load()));
    return 0;
}
