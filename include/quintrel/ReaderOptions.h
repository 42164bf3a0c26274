#pragma once

#include "Barcode.h"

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

    // i2of5, code39 and pharma: what "all" asks for. Full ASCII and PZN are asked for by name.
    static constexpr BarcodeTypes All()
    {
        return BarcodeTypes(BarcodeType::I2of5) | BarcodeType::Code39 | BarcodeType::Pharma;
    }

    constexpr bool Contains(BarcodeType Type) const { return (bits_ & Bit(Type)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr BarcodeTypes operator|(BarcodeTypes Other) const { return FromBits(bits_ | Other.bits_); }
    // The one member of a set of one.
    constexpr std::optional<BarcodeType> Single() const
    {
        for (std::uint8_t t = 0; t < 5; ++t)
            if (bits_ == (1u << t)) return static_cast<BarcodeType>(t);
        return std::nullopt;
    }
    friend constexpr bool operator==(BarcodeTypes, BarcodeTypes) = default;

private:
    static constexpr std::uint8_t Bit(BarcodeType Type) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(Type)); }
    static constexpr BarcodeTypes FromBits(std::uint8_t Bits)
    {
        BarcodeTypes Types;
        Types.bits_ = Bits;
        return Types;
    }

    std::uint8_t bits_ = 0;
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

// What a read looks for and how. The defaults are the window's: Interleaved 2 of 5,
// a band of 7 rows every 32 rows, at most 4 codes of 3 to 15 characters, upright only.
struct ReaderOptions {
    BarcodeTypes Types = BarcodeType::I2of5;
    std::int32_t HeadSize = HeadSizeRange.Default;      // half the band's height, in rows
    std::int32_t MovingStep = MovingStepRange.Default;  // rows from one band's centre to the next
    std::int32_t MaxCodes = MaxCodesRange.Default;      // the read stops at this many codes
    std::int32_t MinLen = MinLenRange.Default;          // fewest characters of a code
    std::int32_t MaxLen = MaxLenRange.Default;          // most characters of a code
    Orientations Rotate = Orientations::Of(0);
    // Clean results: no cut, repeated or phantom codes. They are on in every read that is
    // not shaped like the window's (one of i2of5, code39 and pharma, upright, not robust),
    // and on for one that is when Strict is true.
    std::optional<bool> Strict;
    // The robust read for degraded scans; it chooses its own bands, implies clean results
    // and reads grey and colour pictures in their grey levels: Binarize does not apply.
    bool Robust = false;
    Binarization Binarize = Binarization::Global;
    // Memory that the read's own copies of the picture reserve; none when null.
    MemoryBudget* Budget = nullptr;

    // Whether the read is shaped like the window's: one of its three symbologies, upright, not robust.
    bool IsWindowShaped() const
    {
        return Types.Single() && *Types.Single() <= BarcodeType::Pharma && Rotate == Orientations::Of(0) && !Robust;
    }
    bool CleanResults() const { return !IsWindowShaped() || Strict.value_or(false); }
    // Whether this is exactly the read the window makes, with the window's results.
    bool IsWindowRead() const { return !CleanResults(); }
};

} // namespace quintrel
