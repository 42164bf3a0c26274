#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// The readings a read can give. Code 32 (pharma), Full ASCII and PZN are readings of
// Code 39 bars.
enum class BarcodeType : std::uint8_t {
    I2of5,        // Interleaved 2 of 5
    Code39,       // Code 39, its text as printed
    Pharma,       // the Italian pharmaceutical code (Code 32)
    Code39Ascii,  // Code 39 Full ASCII
    Pzn,          // the German pharmacy number
    Code128,      // Code 128
    Gs1_128,      // Code 128 whose first character after the start is FNC1: a GS1 element string
    Ean13,        // EAN-13, a UPC-A among them when UpcA is not asked for
    Ean8,         // EAN-8
    UpcA,         // UPC-A: an EAN-13 whose first digit is 0
    UpcE,         // UPC-E, the zero-suppressed UPC-A
    Code93,       // Code 93, its check characters C and K held
    Codabar,      // Codabar, its start and stop characters left out of the text
};

// How many types there are: each a value from 0 on.
inline constexpr std::size_t BarcodeTypeCount = 13;

// i2of5, code39, pharma, code39-ascii, pzn, code128, gs1-128, ean13, ean8, upca, upce,
// code93 or codabar: the names of the command line and of JSON.
std::string_view BarcodeTypeName(BarcodeType Type);
// The type of a name; code32 is another name for pharma.
std::optional<BarcodeType> BarcodeTypeFromName(std::string_view Name);

// Pixels, row 0 at the top of the picture as given; Right and Bottom exclusive.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Another reading of a code's characters, beside its own: for Code 39, "code32" (the
// printed form of a Code 32 whose check digit holds), "pzn" (the digits of a German
// pharmacy number whose check digit holds) or "ascii" (the Full ASCII text, when every
// $ % / + starts a pair of its table) and, for Code 93, the same when every shift
// character starts a pair of that table; for EAN and UPC, "addon" (the digits of a 2- or
// 5-digit add-on) and, for UPC-E, "upca" (the UPC-A it stands for).
struct Reading {
    std::string Name;
    std::string Text;

    friend bool operator==(const Reading&, const Reading&) = default;
};

// One code found.
struct Barcode {
    BarcodeType Type = BarcodeType::I2of5;
    // 8-bit characters: what the type reads. For pharma, the decimal number as the window
    // shows it (no leading zeros); Code32 holds the printed form. For code93 the data
    // characters without C and K, its shifts ($), (%), (/) and (+) written a, b, c and d;
    // for codabar the data without the start and stop characters.
    std::string Text;
    // The symbol's characters as its bars encode them, before any reading, a printed
    // check character included: Code 93's C and K, Codabar's start and stop.
    std::string Raw;
    bool CheckValid = false;
    Rect Area;
    // The first and last row of the scan band that read the code: at 90 and 270
    // degrees, columns of the picture as given.
    std::int32_t BandFirst = 0;
    std::int32_t BandLast = 0;
    // The clockwise turn (0, 90, 180 or 270) that made the code upright.
    std::int32_t Orientation = 0;
    // For pharma: "A" and the nine digits, leading zeros kept; empty otherwise.
    std::string Code32;
    // Every reading that fits a Code 39, Code 93, EAN or UPC symbol, outside the window's read; empty
    // otherwise.
    std::vector<Reading> Readings;
    // The text printed under the bars, where a symbology defines one beside the data: for
    // gs1-128 the element string with each Application Identifier in parentheses, empty
    // when a field breaks its AI's rules; empty otherwise.
    std::string Hri;

    friend bool operator==(const Barcode&, const Barcode&) = default;
};

} // namespace quintrel
