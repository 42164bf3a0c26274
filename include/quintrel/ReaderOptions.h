#pragma once

#include "quintrel/Barcode.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quintrel {

class MemoryBudget;

// A set of barcode types.
class BarcodeTypes {
public:
    constexpr BarcodeTypes() = default;
    constexpr BarcodeTypes(BarcodeType Type) : bits_(Bit(Type)) {}

    // Every type the reader knows.
    static constexpr BarcodeTypes All()
    {
        BarcodeTypes types;
        for (std::size_t t = 0; t < BarcodeTypeCount; ++t) types = types | static_cast<BarcodeType>(t);
        return types;
    }

    constexpr bool Contains(BarcodeType Type) const { return (bits_ & Bit(Type)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    // Whether a reading of Code 39 bars (pharma, code39-ascii, pzn) was asked for by name,
    // not only as part of everything: then it becomes the type and text of the codes it fits.
    constexpr bool NamesReading(BarcodeType Type) const { return *this != All() && Contains(Type); }
    constexpr BarcodeTypes operator|(BarcodeTypes Other) const { return FromBits(bits_ | Other.bits_); }
    // The one member of a set of one.
    constexpr std::optional<BarcodeType> Single() const
    {
        for (std::size_t t = 0; t < BarcodeTypeCount; ++t)
            if (bits_ == (1u << t)) return static_cast<BarcodeType>(t);
        return std::nullopt;
    }
    friend constexpr bool operator==(BarcodeTypes, BarcodeTypes) = default;

private:
    static constexpr std::uint16_t Bit(BarcodeType Type) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(Type)); }
    static constexpr BarcodeTypes FromBits(std::uint16_t Bits)
    {
        BarcodeTypes Types;
        Types.bits_ = Bits;
        return Types;
    }

    std::uint16_t bits_ = 0;
};

// A set of orientations: the clockwise turns 0, 90, 180 and 270 that a read tries.
class Orientations {
public:
    constexpr Orientations() = default;
    static constexpr Orientations Of(std::int32_t Degrees) { return FromBits(Bit(Degrees)); }
    static constexpr Orientations All() { return FromBits(0xF); }

    constexpr bool Contains(std::int32_t Degrees) const { return (bits_ & Bit(Degrees)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr Orientations operator|(Orientations Other) const { return FromBits(bits_ | Other.bits_); }
    friend constexpr bool operator==(Orientations, Orientations) = default;

private:
    // 0 for anything but a quarter turn, so that a wrong angle never enters a set.
    static constexpr std::uint8_t Bit(std::int32_t Degrees)
    {
        return Degrees == 0 ? 1 : Degrees == 90 ? 2 : Degrees == 180 ? 4 : Degrees == 270 ? 8 : 0;
    }
    static constexpr Orientations FromBits(std::uint8_t Bits)
    {
        Orientations Set;
        Set.bits_ = Bits;
        return Set;
    }

    std::uint8_t bits_ = 0;
};

// How a grey or colour picture becomes bars and spaces.
enum class Binarization : std::uint8_t {
    Global,    // one threshold for the whole picture
    Adaptive,  // a threshold that follows the lighting, for uneven scans
};

// The bounds and the default of a numeric setting.
struct SettingRange {
    std::int32_t Minimum;
    std::int32_t Maximum;
    std::int32_t Default;
};

inline constexpr SettingRange HeadSizeRange{0, 128, 3};
inline constexpr SettingRange MovingStepRange{1, 128, 32};
inline constexpr SettingRange MaxCodesRange{1, 1023, 4};
inline constexpr SettingRange MinLenRange{1, 63, 3};
inline constexpr SettingRange MaxLenRange{1, 63, 15};

// How a read goes about a picture.
enum class ReadMethod : std::uint8_t {
    // For scans as they come, degraded ones included: bands close together find the guards
    // of codes, each followed along its own axis; grey and colour pictures are read in their
    // grey levels (Binarize, HeadSize and MovingStep do not apply). Clean results.
    Robust,
    // The window's bands over a 1-bit picture, with clean results.
    Fast,
    // Exactly the window's read, with its results: one of i2of5, code39 and pharma, upright.
    Window,
};

// What a read looks for and how. The defaults are the best read: every type the reader
// knows, every orientation, 1 to 63 characters (Interleaved 2 of 5 from 4 digits), up to
// 1023 codes, robust. Fast() and Window() are the other two reads.
struct ReaderOptions {
    BarcodeTypes Types = BarcodeTypes::All();
    std::int32_t HeadSize = HeadSizeRange.Default;      // half the band's height, in rows
    std::int32_t MovingStep = MovingStepRange.Default;  // rows from one band's centre to the next
    std::int32_t MaxCodes = MaxCodesRange.Maximum;      // the read stops at this many codes
    // Fewest characters of a code; unset, each type's own: 4 digits for Interleaved 2 of
    // 5, whose short codes print often hides by chance, and 1 character otherwise.
    std::optional<std::int32_t> MinLen;
    std::int32_t MaxLen = MaxLenRange.Maximum;  // most characters of a code
    Orientations Rotate = Orientations::All();
    ReadMethod Method = ReadMethod::Robust;
    Binarization Binarize = Binarization::Global;
    // Memory that the read's own copies of the picture reserve; none when null.
    MemoryBudget* Budget = nullptr;

    // Every type and orientation with clean results, in the window's bands.
    static ReaderOptions Fast()
    {
        ReaderOptions options;
        options.Method = ReadMethod::Fast;
        return options;
    }

    // The window's read with the window's defaults: Interleaved 2 of 5, a band of 7 rows
    // every 32 rows, at most 4 codes of 3 to 15 characters, upright only.
    static ReaderOptions Window()
    {
        ReaderOptions options;
        options.Types = BarcodeType::I2of5;
        options.MaxCodes = MaxCodesRange.Default;
        options.MinLen = MinLenRange.Default;
        options.MaxLen = MaxLenRange.Default;
        options.Rotate = Orientations::Of(0);
        options.Method = ReadMethod::Window;
        return options;
    }

    // The fewest characters of a code of Type.
    std::int32_t LeastLength(BarcodeType Type) const
    {
        return MinLen.value_or(Type == BarcodeType::I2of5 ? 4 : 1);
    }

    friend bool operator==(const ReaderOptions&, const ReaderOptions&) = default;
};

} // namespace quintrel
