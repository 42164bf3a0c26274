// Reading picture files: grey and colour pictures read as well as 1-bit ones of the same
// symbols, and a file that does not open gives one result holding why.
#include "PictureTools.h"
#include "SymbolFiles.h"

#include "quintrel/Pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <span>
#include <string_view>

namespace quintrel::testing {
namespace {

struct Symbol {
    std::string ZintType;
    std::string Data;
    BarcodeType Type;
};

// Ten symbols of each kind the reader reads by default.
std::vector<Symbol> Symbols()
{
    std::vector<Symbol> symbols;
    for (int i = 0; i < 10; ++i) {
        symbols.push_back({"CODE39", "QX" + std::to_string(100 + 37 * i), BarcodeType::Code39});
        symbols.push_back({"C25INTER", std::to_string(10000000 + 7919 * i), BarcodeType::I2of5});
        symbols.push_back({"CODE32", std::to_string(10000000 + 104729 * i), BarcodeType::Pharma});
    }
    return symbols;
}

bool Found(const std::vector<PageResult>& Results, const Symbol& Wanted)
{
    if (Results.size() != 1) return false;
    for (const Barcode& code : Results[0].Barcodes) {
        if (code.Type != Wanted.Type) continue;
        // A Code 32's printed form is A, the eight digits and a check digit.
        if (Wanted.Type == BarcodeType::Pharma ? code.Code32.rfind("A" + Wanted.Data, 0) == 0 : code.Text == Wanted.Data)
            return true;
    }
    return false;
}

// The same symbols as zint draws them at 1 bit, as 8-bit grey blurred and with noise,
// and as a colour JPEG of quality 75 in dark blue ink on cream paper.
TEST(ReadPages, GreyAndColourReadAsWellAsOneBit)
{
    const ToolDir dir;
    const std::vector<std::string> forms = {"1-bit BMP", "grey, blur and noise", "colour JPEG q75"};
    std::map<std::string, int> found;
    const std::vector<Symbol> symbols = Symbols();
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& symbol = symbols[i];
        const std::string name = dir / std::to_string(i);
        const std::vector<std::string> zint = {"zint", "-b", symbol.ZintType, "-d", symbol.Data, "--height=20",
                                               "--scale=2", "--quietzones", "--notext", "-o"};
        std::vector<std::string> drawn = zint, mono = zint;
        drawn.push_back(name + ".png");
        mono.push_back(name + ".bmp");
        RunTool(drawn);
        RunTool(mono);
        RunTool({Convert, name + ".png", "-colorspace", "Gray", "-depth", "8", "-blur", "0x1.2", "-seed",
                 std::to_string(i + 1), "-attenuate", "0.6", "+noise", "Gaussian", name + "-grey.png"});
        RunTool({Convert, name + ".png", "-fill", "#1A2A5A", "-opaque", "black", "-fill", "#F4ECD8", "-opaque", "white",
                 "-type", "TrueColor", "-quality", "75", name + ".jpg"});
        const std::vector<std::string> files = {name + ".bmp", name + "-grey.png", name + ".jpg"};
        for (std::size_t form = 0; form < forms.size(); ++form)
            for (const Binarization method : {Binarization::Global, Binarization::Adaptive}) {
                ReaderOptions options = ReaderOptions::Window();
                options.Types = symbol.Type;
                options.Binarize = method;
                const std::string key = forms[form] + (method == Binarization::Global ? ", global" : ", adaptive");
                found[key] += Found(ReadPages(files[form], options), symbol) ? 1 : 0;
            }
    }
    for (const auto& [form, count] : found) std::printf("%-34s %2d of %zu read\n", form.c_str(), count, symbols.size());
    for (const std::string method : {", global", ", adaptive"}) {
        EXPECT_GE(found[forms[1] + method], found[forms[0] + method]) << method;
        EXPECT_GE(found[forms[2] + method], found[forms[0] + method]) << method;
    }
    EXPECT_EQ(found[forms[0] + ", global"], static_cast<int>(symbols.size()));
}

TEST(ReadPages, AFileThatDoesNotOpenGivesOneResult)
{
    const ToolDir dir;
    const std::vector<PageResult> results = ReadPages(dir / "missing.png");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Page, 0);
    EXPECT_EQ(results[0].Pages, 0);
    EXPECT_EQ(results[0].Error, "it cannot be opened: No such file or directory");
    EXPECT_TRUE(results[0].Barcodes.empty());
    // A file of no page is one result too.
    const std::string_view empty = "%PDF-1.0\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                   "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    const std::vector<PageResult> none = ReadPages(std::span(reinterpret_cast<const std::uint8_t*>(empty.data()), empty.size()));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Page, 0);
    EXPECT_EQ(none[0].Error, "the file holds no page");
}

} // namespace
} // namespace quintrel::testing
