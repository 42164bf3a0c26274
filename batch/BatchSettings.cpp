/*
 * Turns batch settings into bytes for a worker and back, and fits a read's given settings to its
 * mode. EncodeSettings writes the tag, then visits every field through BatchSettings::Fields and
 * appends it as name, length and bytes. DecodeSettings splits the encoding into a map by name,
 * then visits the same fields, taking and removing each one, so a missing, repeated or unknown
 * field is refused. Each field type has a matching Encode and Decode overload, chosen by the
 * field's type. ResolveRead checks that the given options fit the chosen read before laying them
 * over the mode's defaults.
 */
#include "BatchSettings.h"

#include "quintrel/Error.h"

#include <array>
#include <charconv>
#include <map>
#include <string_view>

namespace quintrel::batch {
namespace {

// Each field is its name, a NUL, the value's length in decimal, a NUL and the value's
// bytes, so that a value may hold any byte. The tag changes when the form does.
constexpr std::string_view EncodingTag = "quintrel-batch-settings-2";
// The order in which the turns of an Orientations are written out.
constexpr std::array<std::int32_t, 4> Turns = {0, 90, 180, 270};

// Every malformed encoding gives this one error, whatever is wrong with it.
Error Unreadable() { return Error("the settings sent to a worker are not those of this version of quintrel"); }

template <typename Number>
Number ParseNumber(std::string_view Text)
{
    Number value{};
    const char* end = Text.data() + Text.size();
    const auto [stop, failure] = std::from_chars(Text.data(), end, value);
    // The whole text must be one number: empty text, trailing characters as in "12x", or a value
    // out of the type's range are refused.
    if (Text.empty() || failure != std::errc() || stop != end) throw Unreadable();
    return value;
}

// Comma-separated items; none for an empty text.
template <typename Each>
void ForEachItem(std::string_view Text, Each&& Take)
{
    while (!Text.empty()) {
        const std::size_t comma = Text.find(',');
        Take(Text.substr(0, comma));
        // Example: "a," gives "a" and then an empty rest, so no empty last item; "a,,b" gives "a",
        // an empty item, then "b".
        Text = comma == std::string_view::npos ? std::string_view() : Text.substr(comma + 1);
    }
}

std::string Encode(std::int32_t Value) { return std::to_string(Value); }
std::string Encode(bool Value) { return Value ? "1" : "0"; }
std::string Encode(const std::string& Value) { return Value; }
std::string Encode(OutputForm Value)
{
    return Value == OutputForm::Json ? "json" : Value == OutputForm::Plain ? "plain" : "text";
}
std::string Encode(ReadMethod Value)
{
    return Value == ReadMethod::Robust ? "robust" : Value == ReadMethod::Fast ? "fast" : "window";
}
// An unset optional is written as empty text, which Decode turns back into unset.
std::string Encode(const std::optional<std::int32_t>& Value) { return Value ? std::to_string(*Value) : ""; }
std::string Encode(Binarization Value) { return Value == Binarization::Adaptive ? "adaptive" : "global"; }
std::string Encode(const std::optional<std::uint64_t>& Value) { return Value ? std::to_string(*Value) : ""; }

std::string Encode(BarcodeTypes Value)
{
    std::string names;
    for (std::size_t type = 0; type < BarcodeTypeCount; ++type)
        if (Value.Contains(static_cast<BarcodeType>(type)))
            names += (names.empty() ? "" : ",") + std::string(BarcodeTypeName(static_cast<BarcodeType>(type)));
    return names;
}

std::string Encode(Orientations Value)
{
    std::string turns;
    for (const std::int32_t turn : Turns)
        if (Value.Contains(turn)) turns += (turns.empty() ? "" : ",") + std::to_string(turn);
    return turns;
}

void Decode(std::string_view Text, std::int32_t& Value) { Value = ParseNumber<std::int32_t>(Text); }
void Decode(std::string_view Text, std::string& Value) { Value = Text; }

void Decode(std::string_view Text, bool& Value)
{
    // Only the two texts Encode writes are accepted.
    if (Text != "0" && Text != "1") throw Unreadable();
    Value = Text == "1";
}

void Decode(std::string_view Text, OutputForm& Value)
{
    if (Text != "text" && Text != "json" && Text != "plain") throw Unreadable();
    Value = Text == "json" ? OutputForm::Json : Text == "plain" ? OutputForm::Plain : OutputForm::Text;
}

void Decode(std::string_view Text, ReadMethod& Value)
{
    if (Text != "robust" && Text != "fast" && Text != "window") throw Unreadable();
    Value = Text == "robust" ? ReadMethod::Robust : Text == "fast" ? ReadMethod::Fast : ReadMethod::Window;
}

void Decode(std::string_view Text, std::optional<std::int32_t>& Value)
{
    Value.reset();
    if (!Text.empty()) Value = ParseNumber<std::int32_t>(Text);
}

void Decode(std::string_view Text, Binarization& Value)
{
    if (Text != "global" && Text != "adaptive") throw Unreadable();
    Value = Text == "adaptive" ? Binarization::Adaptive : Binarization::Global;
}

void Decode(std::string_view Text, std::optional<std::uint64_t>& Value)
{
    Value.reset();
    if (!Text.empty()) Value = ParseNumber<std::uint64_t>(Text);
}

void Decode(std::string_view Text, BarcodeTypes& Value)
{
    // Starting empty makes an empty text decode to no types.
    Value = {};
    ForEachItem(Text, [&](std::string_view Name) {
        const std::optional<BarcodeType> type = BarcodeTypeFromName(Name);
        if (!type) throw Unreadable();
        Value = Value | *type;
    });
}

void Decode(std::string_view Text, Orientations& Value)
{
    Value = {};
    ForEachItem(Text, [&](std::string_view Turn) {
        const Orientations turn = Orientations::Of(ParseNumber<std::int32_t>(Turn));
        // A turn for which Orientations::Of gives an empty set is refused.
        if (turn.Empty()) throw Unreadable();
        Value = Value | turn;
    });
}

void AppendField(std::string& Out, std::string_view Name, std::string_view Value)
{
    // Example: the name "quiet" with value "1" appends quiet, NUL, 1, NUL, 1. The decimal length
    // lets a value hold NULs and commas.
    Out.append(Name).append(1, '\0').append(std::to_string(Value.size())).append(1, '\0').append(Value);
}

// The fields of an encoding by name; throws when it is not one.
std::map<std::string_view, std::string_view> SplitFields(std::string_view Encoded)
{
    std::map<std::string_view, std::string_view> fields;
    const auto takeUntilNul = [&] {
        const std::size_t nul = Encoded.find('\0');
        if (nul == std::string_view::npos) throw Unreadable();
        const std::string_view part = Encoded.substr(0, nul);
        Encoded.remove_prefix(nul + 1);
        return part;
    };
    // The first part must be the tag, so an encoding of another form is refused before any field
    // is read.
    if (takeUntilNul() != EncodingTag) throw Unreadable();
    while (!Encoded.empty()) {
        const std::string_view name = takeUntilNul();
        const std::size_t size = ParseNumber<std::size_t>(takeUntilNul());
        // A length past the remaining bytes, or a name seen twice, is refused. The views point
        // into Encoded, which must outlive the map.
        if (size > Encoded.size() || !fields.emplace(name, Encoded.substr(0, size)).second) throw Unreadable();
        Encoded.remove_prefix(size);
    }
    return fields;
}

} // namespace

std::string EncodeSettings(const BatchSettings& Settings)
{
    std::string encoded(EncodingTag);
    encoded.push_back('\0');
    BatchSettings::Fields(Settings, [&](std::string_view Name, const auto& Value) { AppendField(encoded, Name, Encode(Value)); });
    return encoded;
}

BatchSettings DecodeSettings(const std::string& Encoded)
{
    std::map<std::string_view, std::string_view> fields = SplitFields(Encoded);
    BatchSettings settings;
    // Each field found is erased, so any name left over afterwards is one these settings do not
    // have.
    BatchSettings::Fields(settings, [&](std::string_view Name, auto& Value) {
        const auto field = fields.find(Name);
        if (field == fields.end()) throw Unreadable();
        Decode(field->second, Value);
        fields.erase(field);
    });
    if (!fields.empty()) throw Unreadable();
    return settings;
}

namespace {

bool IsWindowType(const BarcodeTypes& Types)
{
    const std::optional<BarcodeType> single = Types.Single();
    // Only a single type, and one at or before Pharma in BarcodeType's order, passes.
    return single && *single <= BarcodeType::Pharma;
}

} // namespace

std::optional<std::string> ResolveRead(const ReadSettings& Given, const SettingNames& Names, ReaderOptions& Reader)
{
    const std::string fast(Names.Fast), window(Names.Window);
    // The checks return the first refusal met, in this order; Reader is not changed on a refusal.
    if (Given.Fast && Given.Window) return fast + " and " + window + " are two different reads: give one of them";
    const std::string applies = " applies with " + window + " or " + fast;
    if (!Given.Fast && !Given.Window) {
        // The robust read chooses its own bands and reads grey levels.
        if (Given.HeadSize) return std::string(Names.HeadSize) + applies;
        if (Given.MovingStep) return std::string(Names.Step) + applies;
        if (Given.Binarize) return std::string(Names.Binarize) + applies;
    }
    const std::string robustRead = ": the default read is the robust one";
    if (Given.Robust && Given.Fast) return std::string(Names.Robust) + " does not apply with " + fast + robustRead;
    if (Given.Window) {
        if (Given.Robust) return std::string(Names.Robust) + " does not apply with " + window + robustRead;
        if (Given.Rotate)
            return std::string(Names.Rotate) + " does not apply with " + window + ": the window reads upright codes only";
        if (Given.Types && !IsWindowType(*Given.Types))
            return std::string(Names.Type) + " with " + window + " takes one of i2of5, code39 and pharma (or code32)";
    }
    // The mode's defaults come first, then each given setting is laid over them.
    Reader = Given.Window ? ReaderOptions::Window() : Given.Fast ? ReaderOptions::Fast() : ReaderOptions{};
    // The window's read with clean results: its bands and settings, as the fast read reads them.
    if (Given.Window && Given.Strict) Reader.Method = ReadMethod::Fast;
    if (Given.Types) Reader.Types = *Given.Types;
    if (Given.Rotate) Reader.Rotate = *Given.Rotate;
    if (Given.HeadSize) Reader.HeadSize = *Given.HeadSize;
    if (Given.MovingStep) Reader.MovingStep = *Given.MovingStep;
    if (Given.MaxCodes) Reader.MaxCodes = *Given.MaxCodes;
    if (Given.MinLen) Reader.MinLen = *Given.MinLen;
    if (Given.MaxLen) Reader.MaxLen = *Given.MaxLen;
    if (Given.Binarize) Reader.Binarize = *Given.Binarize;
    return std::nullopt;
}

} // namespace quintrel::batch
