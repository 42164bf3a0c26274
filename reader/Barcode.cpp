/*
 * Maps barcode types to their names and back by position in one table, so the table's order must
 * follow BarcodeType's values.
 */
#include "quintrel/Barcode.h"

#include <array>

namespace quintrel {
namespace {

constexpr std::array<std::string_view, BarcodeTypeCount> TypeNames = {"i2of5", "code39",       "pharma", "code39-ascii",
                                                                      "pzn",   "code128", "gs1-128",
                                                                      "ean13", "ean8",    "upca",   "upce",
                                                                      "code93", "codabar"};

} // namespace

// at() throws std::out_of_range for a value beyond the table.
std::string_view BarcodeTypeName(BarcodeType Type) { return TypeNames.at(static_cast<std::size_t>(Type)); }

std::optional<BarcodeType> BarcodeTypeFromName(std::string_view Name)
{
    // 'code32' is another name for Pharma; BarcodeTypeName gives 'pharma' back.
    if (Name == "code32") return BarcodeType::Pharma;
    for (std::size_t i = 0; i < TypeNames.size(); ++i)
        if (TypeNames[i] == Name) return static_cast<BarcodeType>(i);
    return std::nullopt;
}

} // namespace quintrel
