/*
 * Checks the single JSON line that JsonLine makes from a page read. Where the layout matters the
 * line is compared byte for byte; elsewhere it is read back with Qt's JSON parser, so both the
 * exact key order and the validity of the text are tested. The escaping helper
 * AppendLatin1JsonString and the UTF-8 check IsValidUtf8 are each tested on their own against
 * tables of bytes and expected results. File names of any bytes must also stay valid JSON, with a
 * base64 copy of the bytes when they are not UTF-8.
 */
#include "batch/JsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintrel::batch {
namespace {

// Parses with an independent JSON reader, which refuses malformed UTF-8 and bad escapes.
QJsonObject ParseLine(const std::string& Line)
{
    // A parse failure is reported together with the offending line. The object is still returned,
    // and it is empty when parsing failed, so the caller's checks fail rather than crash.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(Line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << Line;
    return document.object();
}

// The bytes a reader gets back from a Latin-1 text: one per character.
std::string Latin1Bytes(const QString& Text)
{
    // toLatin1 turns each character up to U+00FF into exactly one byte, so a string decoded from
    // Latin-1 bytes gives those bytes back unchanged.
    const QByteArray bytes = Text.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}


// Builds a page with two codes covering both forms of each optional field. The first leaves
// orientation, Code32, readings and the check flag at their defaults. The second sets them,
// including a reading that holds a quote needing an escape.
PageRead ReadWithCodes()
{
    PageRead read;
    read.Path = "scans/page 1.bmp";
    read.Width = 640;
    read.Height = 480;
    read.ElapsedMs = 47;
    Barcode first;
    first.Type = BarcodeType::Code39;
    first.Area = {120, 340, 415, 392};
    first.Text = "ABC-12";
    first.Raw = "ABC-12";
    first.CheckValid = true;
    first.BandFirst = 32;
    first.BandLast = 38;
    Barcode second;
    second.Type = BarcodeType::Pharma;
    second.Area = {10, 20, 50, 40};
    second.Text = "12346";
    second.Code32 = "A000012346";
    second.BandFirst = 64;
    second.BandLast = 70;
    second.Orientation = 270;
    second.Raw = "0BCD1";
    second.Readings = {{"code32", "A000012346"}, {"ascii", "a\"b"}};
    read.Codes = {first, second};
    return read;
}

// The whole line is fixed. Keys come in this order, and unset values such as dpi, hri and error
// are written as null rather than left out. The area is a four-number array and the band a pair,
// and the line ends with one newline. The type argument becomes the page's "type", while each code
// carries its own type name.
TEST(JsonLineTest, ReadWithCodesIsOneExactLine)
{
    EXPECT_EQ(JsonLine(ReadWithCodes(), "code39"),
              R"({"file":"scans/page 1.bmp","file_base64":null,"width":640,"height":480,"dpi":null,"type":"code39","elapsed_ms":47,)"
              R"("codes":[{"data":"ABC-12","area":[120,340,415,392],"check_valid":true,"band":[32,38],)"
              R"("type":"code39","orientation":0,"code32":null,"raw":"ABC-12","readings":{},"hri":null},)"
              R"({"data":"12346","area":[10,20,50,40],"check_valid":false,"band":[64,70],"type":"pharma",)"
              R"("orientation":270,"code32":"A000012346","raw":"0BCD1","readings":{"code32":"A000012346",)"
              R"("ascii":"a\"b"},"hri":null}],"error":null})"
              "\n");
}

// A file of several pages gives each line its page, so that jq needs no defaults.
TEST(JsonLineTest, PagesCarryTheirNumbers)
{
    // rfind with position 0 can only match at the start, so this checks a prefix. "page" and
    // "pages" sit between "file_base64" and "width", and they are absent from the exact line
    // above, where the page fields are left unset.
    PageRead read = ReadWithCodes();
    read.Page = 3;
    read.Pages = 12;
    EXPECT_EQ(JsonLine(read, "all").rfind(R"({"file":"scans/page 1.bmp","file_base64":null,"page":3,"pages":12,"width":640,)", 0), 0u);
}

TEST(JsonLineTest, UnreadFileHasNullsAndItsError)
{
    // A read that failed has only a path and an error. Its size and time fields become null, its
    // codes an empty array, and the error text is copied as given.
    PageRead read;
    read.Path = "missing.bmp";
    read.Error = "cannot open the file: No such file or directory";
    EXPECT_EQ(JsonLine(read, "pharma"), R"({"file":"missing.bmp","file_base64":null,"width":null,"height":null,"dpi":null,"type":"pharma","elapsed_ms":null,)"
                              R"("codes":[],"error":"cannot open the file: No such file or directory"})"
                              "\n");
}

TEST(JsonLineTest, EveryByteOfDataSurvivesAsLatin1)
{
    PageRead read = ReadWithCodes();
    std::string everyByte;
    // All 256 byte values, NUL and control bytes included, go into one code's text. Converting the
    // parsed string back to Latin-1 must give the same 256 bytes, so nothing is dropped or merged
    // on the way.
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    read.Codes[0].Text = everyByte;
    const QJsonObject object = ParseLine(JsonLine(read, "code39"));
    EXPECT_EQ(Latin1Bytes(object["codes"].toArray()[0].toObject()["data"].toString()), everyByte);
}

TEST(JsonLineTest, EscapesAreThoseJsonRequires)
{
    struct Case {
        std::string Bytes;
        std::string Json;
    };
    const std::vector<Case> cases = {
        {"plain", R"("plain")"},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"\xe9", "\"\xc3\xa9\""},  // byte 0xE9 is U+00E9
        {"\xff", "\"\xc3\xbf\""},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendLatin1JsonString(out, c.Bytes);
        EXPECT_EQ(out, c.Json);
    }
}

TEST(JsonLineTest, IsValidUtf8TellsWellFormedFromMalformed)
{
    struct Case {
        std::string Bytes;
        bool Valid;
    };
    // Strict UTF-8 rules apply: at most four bytes per sequence, no overlong forms, no surrogates
    // and nothing past U+10FFFF. An empty string counts as valid.
    const std::vector<Case> cases = {
        {"", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac", true},          // U+20AC
        {"\xf0\x9f\x98\x80", true},      // U+1F600
        {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
        {"caf\xe9", false},              // Latin-1 byte
        {"\x80", false},                 // lone continuation
        {"\xc3", false},                 // cut short
        {"\xe2\x82", false},             // cut short
        {"\xc0\x80", false},             // overlong NUL
        {"\xe0\x80\xaf", false},         // overlong '/'
        {"\xed\xa0\x80", false},         // surrogate
        {"\xf4\x90\x80\x80", false},     // past U+10FFFF
        {"\xf8\x88\x80\x80\x80", false}, // five bytes
        {"\xc3\x28", false},             // bad continuation
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Bytes;
}

TEST(JsonLineTest, FileNamesStayValidJsonWhateverTheirBytes)
{
    struct Case {
        std::string Path;
        QString Expected;
    };
    // A path that is valid UTF-8 is decoded as UTF-8. Otherwise the whole path is read as Latin-1,
    // which is why the third case turns its valid pair into two separate characters. The error
    // text gets the same treatment because it contains the path.
    const std::vector<Case> cases = {
        {"scans/caf\xc3\xa9.bmp", QStringLiteral(u"scans/café.bmp")},         // UTF-8 kept as it is
        {"scans/caf\xe9.bmp", QStringLiteral(u"scans/café.bmp")},             // not UTF-8: Latin-1
        {"a\xc3\xa9\xff.bmp", QString::fromLatin1("a\xc3\xa9\xff.bmp")},      // one bad byte: all Latin-1
        {"tab\there\"q\".bmp", QStringLiteral(u"tab\there\"q\".bmp")},
    };
    for (const Case& c : cases) {
        PageRead read;
        read.Path = c.Path;
        read.Error = c.Path + ": broken";
        const QJsonObject object = ParseLine(JsonLine(read, "code39"));
        EXPECT_EQ(object["file"].toString(), c.Expected);
        EXPECT_EQ(object["error"].toString(), c.Expected + QStringLiteral(": broken"));
    }
}

// A name that is not UTF-8 and the UTF-8 name of the same Latin-1 characters share a
// "file"; "file_base64", null for the second, gives back the first's bytes.
TEST(JsonLineTest, FileNameNotInUtf8IsToldApartByItsBytes)
{
    // HasBytes marks the paths that are not valid UTF-8.
    struct Case {
        std::string Path;
        bool HasBytes;
    };
    const std::vector<Case> cases = {
        {"x\xff\xfe.tif", true}, {"x\xc3\xbf\xc3\xbe.tif", false}, {"\xe9", true}, {"ab\xe9", true}, {"abc\xe9", true},
    };
    // Each path is written with no codes and parsed back, so every one of these lines must also be
    // valid JSON.
    const auto lineOf = [](const std::string& Path) {
        PageRead read;
        read.Path = Path;
        return ParseLine(JsonLine(read, "code39"));
    };
    // For a name that is not UTF-8, file_base64 must decode to exactly the original bytes, and any
    // decoding error makes the result differ. For a UTF-8 name it is null, and "file" converted
    // back to UTF-8 gives the bytes.
    for (const Case& c : cases) {
        const QJsonObject object = lineOf(c.Path);
        ASSERT_TRUE(object.contains("file_base64")) << c.Path;
        ASSERT_EQ(object["file_base64"].isNull(), !c.HasBytes) << c.Path;
        const std::string bytes = c.HasBytes
                                      ? QByteArray::fromBase64(object["file_base64"].toString().toLatin1(),
                                                               QByteArray::AbortOnBase64DecodingErrors)
                                            .toStdString()
                                      : object["file"].toString().toStdString();
        EXPECT_EQ(bytes, c.Path);
    }
    // The first two cases decode to the same characters, so their "file" values are equal and only
    // file_base64 tells them apart.
    EXPECT_EQ(lineOf(cases[0].Path)["file"], lineOf(cases[1].Path)["file"]);
}

} // namespace
} // namespace quintrel::batch
