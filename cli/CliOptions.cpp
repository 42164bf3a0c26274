/*
 * Turns the command-line words into a ParsedCommandLine and writes the help and version texts.
 * ArgumentCursor walks the words. ParseCommandLine sorts each word into a path, a value-less flag,
 * help, version or an option for TakeOption. TakeOption stores values in the batch options or in a
 * ReadSettings that records what was given. Only after every word is read does batch::ResolveRead
 * combine those settings into the reader's, so conflicts are judged on the whole line. Parsing
 * stops at the first refused word, and the same option tables build the help text, so its ranges
 * match what is accepted.
 */
#include "CliOptions.h"

#include "quintrel/Barcode.h"
#include "quintrel/Pictures.h"
#include "quintrel/Version.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace quintrel::cli {
namespace {

using batch::InputSource;
using batch::OutputForm;
using batch::ReadSettings;
using batch::SettingNames;

// An option taking a whole number, with the inclusive bounds that ParseInRange enforces and
// RangeText describes.
struct IntegerOption {
    std::string_view Name;
    std::int64_t Min;
    std::int64_t Max;
};

// One of the window's numeric settings, with the range the window gives it.
struct SettingOption {
    std::string_view Name;
    // Refers to a range object defined elsewhere, so the table copies no bounds and follows any
    // change to them.
    const SettingRange& Range;
    std::string_view Meaning;
    // Pointer to the ReadSettings member the value is stored into, applied to the given settings
    // with .*.
    std::optional<std::int32_t> ReadSettings::*Field;

    // Turns the setting's range into the bounds that TakeInteger checks.
    IntegerOption Option() const { return {Name, Range.Minimum, Range.Maximum}; }
};

// The order here is the order of the help text's setting lines. Lookup by name is a linear search,
// so a duplicate name would hide the later entry.
const std::array<SettingOption, 5> SettingOptions = {{
    {"--head-size", HeadSizeRange, "Virtual Laser head size, half the band's height", &ReadSettings::HeadSize},
    {"--step", MovingStepRange, "Virtual Laser moving step, rows between bands", &ReadSettings::MovingStep},
    {"--max-codes", MaxCodesRange, "most codes read in one picture", &ReadSettings::MaxCodes},
    {"--min-len", MinLenRange, "fewest characters of a code", &ReadSettings::MinLen},
    {"--max-len", MaxLenRange, "most characters of a code", &ReadSettings::MaxLen},
}};

// TakeOption rebuilds this option under the name typed, so "-j" gets the same bounds.
constexpr IntegerOption JobsOption = {"--jobs", 1, 256};
constexpr IntegerOption PdfDpiOption = {"--pdf-dpi", PdfDpiRange.Minimum, PdfDpiRange.Maximum};
// Seconds; 86400 is one day.
constexpr IntegerOption TimeoutOption = {"--timeout", 1, 86400};

// Fixes the order of TypeNameOf's comma list, whatever order the user typed.
constexpr std::array<BarcodeType, BarcodeTypeCount> TypeOrder = {
    BarcodeType::I2of5, BarcodeType::Code39,  BarcodeType::Pharma,  BarcodeType::Code39Ascii,
    BarcodeType::Pzn,   BarcodeType::Code128, BarcodeType::Gs1_128,
    BarcodeType::Ean13, BarcodeType::Ean8,    BarcodeType::UpcA,    BarcodeType::UpcE,
    BarcodeType::Code93, BarcodeType::Codabar};
// Shown in the refusal of a --type value, both when it is missing and when it is wrong.
constexpr std::string_view TypeChoices = "i2of5, code39, pharma (or code32), code39-ascii, pzn, code128, gs1-128, "
                                         "ean13, ean8, upca, upce, code93, codabar, a comma list or all";
constexpr std::string_view RotateChoices = "0, 90, 180, 270, a comma list or all";

std::string RangeText(const IntegerOption& Option)
{
    // For JobsOption this gives "a whole number from 1 to 256".
    return "a whole number from " + std::to_string(Option.Min) + " to " + std::to_string(Option.Max);
}

std::optional<std::int64_t> ParseInRange(std::string_view Text, const IntegerOption& Option)
{
    std::int64_t value = 0;
    const char* end = Text.data() + Text.size();
    // from_chars takes an optional minus sign but no plus sign or spaces. It reports values beyond
    // 64 bits as an error rather than wrapping them.
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    // stop != end refuses trailing characters, so "12x" stops at x and is refused. "0" is refused
    // for JobsOption because it is below Min.
    if (Text.empty() || error != std::errc() || stop != end || value < Option.Min || value > Option.Max)
        return std::nullopt;
    return value;
}

std::string RefusedValue(const IntegerOption& Option, std::string_view Value)
{
    // Example: --jobs with "many" gives "--jobs takes a whole number from 1 to 256, not 'many'".
    return std::string(Option.Name) + " takes " + RangeText(Option) + ", not '" + std::string(Value) + "'";
}

// The comma-separated items of a list value; an empty item makes the list wrong.
std::optional<std::vector<std::string_view>> ListItems(std::string_view Text)
{
    std::vector<std::string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = Text.find(',', start);
        // With no further comma the length is npos, so substr takes the rest of the text.
        const std::string_view item = Text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        // An empty text and a leading, doubled or trailing comma all leave an empty item, so
        // "0,,90" and "0," are refused.
        if (item.empty()) return std::nullopt;
        items.push_back(item);
        // Items are views into Text, so the caller's string must outlive them.
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::optional<BarcodeTypes> ParseTypes(std::string_view Text)
{
    // "all" is recognised only as the whole value.
    if (Text == "all") return BarcodeTypes::All();
    const auto items = ListItems(Text);
    if (!items) return std::nullopt;
    BarcodeTypes types;
    for (const std::string_view item : *items) {
        const std::optional<BarcodeType> type = BarcodeTypeFromName(item);
        if (!type) return std::nullopt;
        // Names are OR-ed into the set, so repeating a name has no further effect; one unknown
        // name refuses the whole list.
        types = types | *type;
    }
    return types;
}

// The JSON name of a set: "all" for every type, else its members in a fixed order.
std::string TypeNameOf(BarcodeTypes Types)
{
    // Comparing with All first gives "all" whenever every type is chosen, whether by "all" or by
    // listing each type.
    if (Types == BarcodeTypes::All()) return "all";
    std::string name;
    // TypeOrder fixes the order, so "code39,i2of5" and "i2of5,code39" give the same text.
    for (const BarcodeType type : TypeOrder)
        if (Types.Contains(type)) name += (name.empty() ? "" : ",") + std::string(BarcodeTypeName(type));
    return name;
}

std::optional<Orientations> ParseOrientations(std::string_view Text)
{
    // As for --type, "all" counts only as the whole value.
    if (Text == "all") return Orientations::All();
    const auto items = ListItems(Text);
    if (!items) return std::nullopt;
    Orientations set;
    for (const std::string_view item : *items) {
        // The empty option name is never shown, since TakeChoice writes its own message; the range
        // lets only 0 to 270 through.
        const std::optional<std::int64_t> degrees = ParseInRange(item, {"", 0, 270});
        // A number in range that Orientations::Of turns into an empty set is refused too, so each
        // accepted item adds a turn.
        if (!degrees || Orientations::Of(static_cast<std::int32_t>(*degrees)).Empty()) return std::nullopt;
        set = set | Orientations::Of(static_cast<std::int32_t>(*degrees));
    }
    return set;
}

// A size in bytes: a whole number with an optional K, M, G or T (powers of 1024).
std::optional<std::uint64_t> ParseSize(std::string_view Text)
{
    std::uint64_t value = 0;
    const char* end = Text.data() + Text.size();
    // Unsigned parsing refuses a leading minus; whatever follows the digits is left for the unit
    // check.
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    // Zero is refused, so a budget is never empty.
    if (Text.empty() || error != std::errc() || value == 0) return std::nullopt;
    const std::string_view unit(stop, static_cast<std::size_t>(end - stop));
    int shift = 0;
    // The unit is one letter in either case with nothing after it: "512M" is accepted, but "512MB"
    // and "512 M" are not.
    if (unit == "K" || unit == "k") shift = 10;
    else if (unit == "M" || unit == "m") shift = 20;
    else if (unit == "G" || unit == "g") shift = 30;
    else if (unit == "T" || unit == "t") shift = 40;
    else if (!unit.empty()) return std::nullopt;
    // Checks that the shift cannot lose bits. With T, ~0 >> 40 is 16777215, so 16777215T is the
    // largest size taken and 16777216T is refused.
    if (value > (~std::uint64_t{0} >> shift)) return std::nullopt;
    // For example, "512M" gives 512 << 20 = 536870912 bytes.
    return value << shift;
}

// Walks the argument words, handing out option values given as "--name=value" or
// as the next word.
class ArgumentCursor {
public:
    // Holds a reference to Args, which must outlive the cursor.
    explicit ArgumentCursor(const std::vector<std::string>& Args) : args_(Args) {}

    bool AtEnd() const { return index_ >= args_.size(); }

    // Splits the next word into its option name and an attached value, if any.
    void Advance()
    {
        // The caller checks AtEnd first; Advance itself does not bound the index.
        const std::string& word = args_[index_++];
        const std::size_t equals = word.find('=');
        // Only a word starting with -- is split, at its first "=". So "--type=code39" names
        // --type, and "--format=" attaches an empty value.
        if (word.starts_with("--") && equals != std::string::npos) {
            name_ = word.substr(0, equals);
            attached_ = word.substr(equals + 1);
        } else if (word.starts_with("-j") && word.size() > 2) {
            // "-j4" attaches 4 to -j; a plain "-j" leaves its value to the next word.
            name_ = "-j";
            attached_ = word.substr(2);
        } else {
            name_ = word;
            attached_.reset();
        }
    }

    const std::string& Name() const { return name_; }
    bool HasAttachedValue() const { return attached_.has_value(); }

    std::optional<std::string> TakeValue()
    {
        // An attached value is used once and then cleared. Otherwise the next word is consumed
        // whatever it is, so "--type --json" takes "--json" as the type list and refuses it.
        if (attached_) return std::exchange(attached_, std::nullopt);
        if (AtEnd()) return std::nullopt;
        return args_[index_++];
    }

    std::vector<std::string> TakeRest()
    {
        // Used after "--": every remaining word is handed back and the cursor ends.
        std::vector<std::string> rest(args_.begin() + static_cast<std::ptrdiff_t>(index_), args_.end());
        index_ = args_.size();
        return rest;
    }

private:
    const std::vector<std::string>& args_;
    std::size_t index_ = 0;
    std::string name_;
    std::optional<std::string> attached_;
};

ParsedCommandLine Refuse(std::string Error)
{
    ParsedCommandLine refused;
    refused.Action = CommandAction::RefuseUsage;
    refused.Error = std::move(Error);
    return refused;
}

// nullptr means the name is not a numeric window setting, and TakeOption then reports an unknown
// option.
const SettingOption* FindSettingOption(std::string_view Name)
{
    for (const SettingOption& setting : SettingOptions)
        if (setting.Name == Name) return &setting;
    return nullptr;
}

// Words that take no value. With an attached value, as in "--json=yes", ParseCommandLine refuses
// them.
bool IsFlag(std::string_view Name)
{
    return Name == "--" || Name == "--json" || Name == "--quiet" || Name == "-q" || Name == "--help" || Name == "-h" ||
           Name == "--version" || Name == "--strict" || Name == "--robust" || Name == "--fast" || Name == "--window" ||
           Name == "--pdf-render";
}

// Reads one integer option's value into Target; the error text when it is refused.
std::optional<std::string> TakeInteger(ArgumentCursor& Cursor, const IntegerOption& Option, auto& Target)
{
    // Target may be a plain integer or an optional one. The value is checked against Option's
    // bounds before it is narrowed to 32 bits.
    const std::optional<std::string> value = Cursor.TakeValue();
    // A missing value names the range it needs, for example "--timeout needs a value: a whole
    // number from 1 to 86400".
    if (!value) return std::string(Option.Name) + " needs a value: " + RangeText(Option);
    const std::optional<std::int64_t> number = ParseInRange(*value, Option);
    if (!number) return RefusedValue(Option, *value);
    Target = static_cast<std::int32_t>(*number);
    return std::nullopt;
}

// Reads the value of an option whose choices are named; the error text when it is refused.
template <typename Parse>
std::optional<std::string> TakeChoice(ArgumentCursor& Cursor, const std::string& Name, std::string_view Choices,
                                      Parse&& Apply)
{
    // Apply both checks the value and stores it, returning false to refuse. The stored field may
    // already have changed when it refuses.
    const std::optional<std::string> value = Cursor.TakeValue();
    if (!value) return Name + " needs a value: " + std::string(Choices);
    if (!Apply(*value)) return Name + " takes " + std::string(Choices) + ", not '" + *value + "'";
    return std::nullopt;
}

// Every option but help and version; the error text when its value is refused.
std::optional<std::string> TakeOption(ArgumentCursor& Cursor, batch::BatchSettings& Options, ReadSettings& Given)
{
    const std::string& name = Cursor.Name();
    // Each branch either sets a field and reaches the common success return, or returns the result
    // of TakeChoice, TakeInteger or its own check directly.
    if (name == "--json") {
        Options.Output = OutputForm::Json;
    } else if (name == "--format") {
        return TakeChoice(Cursor, name, "text, json or plain", [&](const std::string& Value) {
            if (Value != "text" && Value != "json" && Value != "plain") return false;
            Options.Output = Value == "text" ? OutputForm::Text : Value == "json" ? OutputForm::Json : OutputForm::Plain;
            return true;
        });
    } else if (name == "--quiet" || name == "-q") {
        Options.Quiet = true;
    } else if (name == "--pdf-render") {
        Options.PdfRender = true;
    } else if (name == "--fast") {
        // Read choices are only recorded in Given here. Whether --fast, --window, --strict and
        // --robust fit together is decided later by ResolveRead.
        Given.Fast = true;
    } else if (name == "--window") {
        Given.Window = true;
    } else if (name == "--strict") {
        Given.Strict = true;
    } else if (name == "--robust") {
        Given.Robust = true;
    } else if (name == "--type") {
        return TakeChoice(Cursor, name, TypeChoices, [&](const std::string& Value) {
            Given.Types = ParseTypes(Value);
            return Given.Types.has_value();
        });
    } else if (name == "--rotate") {
        return TakeChoice(Cursor, name, RotateChoices, [&](const std::string& Value) {
            Given.Rotate = ParseOrientations(Value);
            return Given.Rotate.has_value();
        });
    } else if (name == "--binarize") {
        return TakeChoice(Cursor, name, "global or adaptive", [&](const std::string& Value) {
            if (Value != "global" && Value != "adaptive") return false;
            Given.Binarize = Value == "global" ? Binarization::Global : Binarization::Adaptive;
            return true;
        });
    } else if (name == "--memory") {
        // A refused size leaves MemoryBytes empty and returns the refusal.
        return TakeChoice(Cursor, name, "a size in bytes, with K, M, G or T", [&](const std::string& Value) {
            Options.MemoryBytes = ParseSize(Value);
            return Options.MemoryBytes.has_value();
        });
    } else if (name == "--annotate") {
        const std::optional<std::string> value = Cursor.TakeValue();
        // An attached empty value, as in "--annotate=", is refused like a missing one.
        if (!value || value->empty()) return "--annotate needs a directory";
        Options.AnnotateDir = *value;
    } else if (name == "--files-from" || name == "--files-from0") {
        const std::optional<std::string> value = Cursor.TakeValue();
        if (!value || value->empty()) return name + " needs a file ('-' for standard input)";
        // Lists sit among the path inputs in command-line order; their Kind says how the list file
        // separates its entries.
        Options.Inputs.push_back({name == "--files-from" ? InputSource::Kind::ListByLine : InputSource::Kind::ListByNul,
                                  *value});
    } else if (name == "--jobs" || name == "-j") {
        // Builds the option under the name used, so refusals say -j or --jobs as typed.
        return TakeInteger(Cursor, {name, JobsOption.Min, JobsOption.Max}, Options.Jobs);
    } else if (name == "--pdf-dpi") {
        return TakeInteger(Cursor, PdfDpiOption, Options.PdfDpi);
    } else if (name == "--timeout") {
        return TakeInteger(Cursor, TimeoutOption, Options.TimeoutSeconds);
    } else if (const SettingOption* setting = FindSettingOption(name)) {
        // The table entry alone chooses the range and the field the value goes into.
        return TakeInteger(Cursor, setting->Option(), Given.*setting->Field);
    } else {
        // Any other word beginning with "-" ends up here, including single-dash forms other than
        // -q, -h and -j.
        return "unknown option '" + name + "'";
    }
    return std::nullopt;
}

// The command line's names of the settings, for its refusals.
const SettingNames OptionNames = {"--fast", "--window", "--head-size", "--step", "--binarize", "--robust", "--rotate", "--type"};

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& Args)
{
    // Options are filled in place in the result; the read settings wait in a separate ReadSettings
    // until ResolveRead.
    ParsedCommandLine parsed;
    batch::BatchSettings& options = parsed.Options;
    ReadSettings given;
    ArgumentCursor cursor(Args);
    while (!cursor.AtEnd()) {
        cursor.Advance();
        const std::string& name = cursor.Name();
        // A word shorter than two characters, or one not starting with "-", is a path. So "-"
        // alone stays a path, meaning standard input.
        if (name.size() < 2 || name[0] != '-') {
            options.Inputs.push_back({InputSource::Kind::Path, name});
        } else if (IsFlag(name) && cursor.HasAttachedValue()) {
            // Checked before help and version, so "--help=x" is refused rather than showing help.
            return Refuse(name + " takes no value");
        } else if (name == "--") {
            // Everything after "--" is a path, even words that begin with "-".
            for (std::string& path : cursor.TakeRest()) options.Inputs.push_back({InputSource::Kind::Path, std::move(path)});
        } else if (name == "--help" || name == "-h") {
            // Help and version return at once, so later words are not checked. "--help --bogus"
            // shows help, while "--bogus --help" is refused.
            parsed.Action = CommandAction::ShowHelp;
            return parsed;
        } else if (name == "--version") {
            parsed.Action = CommandAction::ShowVersion;
            return parsed;
        } else if (std::optional<std::string> error = TakeOption(cursor, options, given)) {
            return Refuse(std::move(*error));
        }
    }
    // Runs once after every word, so conflicts are found wherever the options appear. Its refusal
    // comes before the missing-input check.
    if (std::optional<std::string> error = batch::ResolveRead(given, OptionNames, options.Reader))
        return Refuse(std::move(*error));
    // Derived from the resolved types, so the JSON name reflects the defaults as well as --type.
    options.TypeName = TypeNameOf(options.Reader.Types);
    options.Window = given.Window;
    // A line with only options, even valid ones, is refused.
    if (options.Inputs.empty()) return Refuse("no picture or directory given");
    return parsed;
}

// The fixed text is joined around settingLines, the RangeText of --pdf-dpi, --jobs and --timeout,
// and the default timeout, so those numbers follow the code.
std::string HelpText()
{
    std::string settingLines;
    // Each window setting gets two lines built from the parser's own table: "  --step N", then its
    // meaning with the range's minimum and maximum.
    for (const SettingOption& setting : SettingOptions)
        settingLines += "  " + std::string(setting.Name) + " N\n      " + std::string(setting.Meaning) + ": " +
                        std::to_string(setting.Range.Minimum) + " to " + std::to_string(setting.Range.Maximum) + "\n";
    return "Usage: quintrel-read [OPTIONS] PATH...\n"
           "\n"
           "Reads the one-dimensional barcodes of scanned pictures and writes what it finds on\n"
           "standard output: Interleaved 2 of 5 and Code 39, with the readings of Code 39\n"
           "(Code 32 pharma codes, PZN, Full ASCII), in every orientation.\n"
           "\n"
           "Each PATH is a picture file, a directory, or - for one picture on standard input.\n"
           "A directory is searched, its sub-directories included, for files whose name ends\n"
           "in .bmp, .tif, .tiff, .png, .jpg, .jpeg, .pbm, .pgm or .pdf in any letter case, in\n"
           "order of name (byte order); a directory met twice through symbolic links is\n"
           "searched once. A file is read by what its content is, whatever its name: BMP,\n"
           "TIFF (every page), PNG, JPEG, PBM, PGM or PDF (every page).\n"
           "  --files-from FILE\n"
           "      also reads the paths listed in FILE, one per line (- for standard input)\n"
           "  --files-from0 FILE\n"
           "      the same with paths ended by NUL bytes, as find -print0 writes them\n"
           "\n"
           "Three reads:\n"
           "  (default)\n"
           "      the best read, for scans as they come, degraded ones included (ink spread\n"
           "      and erosion, specks, blur, codes tilted up to 15 degrees, short bars): every\n"
           "      type, every orientation, 1 to 63 characters (Interleaved 2 of 5 from 4\n"
           "      digits), up to 1023 codes, with clean results (a code ends at its quiet\n"
           "      zone, one result per printed code, none from code-free print). It chooses\n"
           "      its own bands and reads grey pictures in their grey levels, so --head-size,\n"
           "      --step and --binarize are refused.\n"
           "  --fast\n"
           "      the same types, orientations, lengths and clean results, read in the\n"
           "      window's bands over a black and white picture: several times faster, for\n"
           "      clean prints. --head-size, --step and --binarize apply; --robust is refused.\n"
           "  --window\n"
           "      exactly the read of the Quintrel window, with its report: one type (i2of5\n"
           "      by default, code39 or pharma), upright codes only (--rotate is refused), 3\n"
           "      to 15 characters, at most 4 codes, and the window's cut, repeated and\n"
           "      phantom results. With --strict, the same settings with clean results.\n"
           "\n"
           "Settings:\n"
           "  --type LIST\n"
           "      i2of5 (Interleaved 2 of 5), code39 (Code 39), pharma (Code 32, also called\n"
           "      code32), code39-ascii (Code 39 Full ASCII), pzn (German pharmacy number),\n"
           "      code128 (Code 128), gs1-128 (GS1-128), ean13, ean8, upca, upce (EAN and\n"
           "      UPC, with 2- and 5-digit add-ons), code93 (Code 93), codabar (Codabar), a\n"
           "      comma list such as i2of5,code39, or all (every type; the default). A Code\n"
           "      39 symbol is reported as code39, its characters as printed, with the\n"
           "      readings that fit it beside (code32, pzn, ascii). A reading becomes a\n"
           "      code's type and data only when it is named here (pharma, pzn,\n"
           "      code39-ascii), and then only for the symbols it fits. A Code 128 symbol\n"
           "      whose first character is FNC1 is gs1-128 when gs1-128 is asked for,\n"
           "      code128 otherwise. Code 128 codes may be longer than --max-len's 63\n"
           "      characters when it is left at 63. A UPC-A is upca when upca is asked for\n"
           "      and a 13-digit ean13 otherwise; a UPC-E is upce, or the upca it stands for\n"
           "      when only upca is asked for. Codabar has no check character: its codes\n"
           "      have 3 data characters at least.\n"
           "  --rotate LIST\n"
           "      the clockwise turns codes are read at: 0, 90, 180, 270, a comma list or all\n"
           "      (the default)\n" +
           settingLines +
           "      Defaults: --max-codes 1023 and the lengths above; with --window, the\n"
           "      window's: --head-size 3, --step 32, --max-codes 4, --min-len 3, --max-len\n"
           "      15. --head-size and --step apply with --window or --fast.\n"
           "  --strict\n"
           "      with --window, clean results for the window's settings; the other reads\n"
           "      have them already, and take it with no effect\n"
           "  --robust\n"
           "      no effect: the default read is the robust one (refused with --fast and\n"
           "      --window)\n"
           "  --binarize global|adaptive\n"
           "      with --window or --fast, how grey and colour pictures become black and\n"
           "      white: one threshold for the page (default), or one that follows uneven\n"
           "      lighting\n"
           "  --pdf-dpi N\n"
           "      the resolution PDF pages are rendered at, " + RangeText(PdfDpiOption) + ";\n"
           "      default 300. A page of nothing but images (a scan) is read from its\n"
           "      images at the resolution of the largest, and rendered only when it draws\n"
           "      anything else or an image cannot be decoded\n"
           "  --pdf-render\n"
           "      every PDF page rendered at the PDF resolution, none read from its images\n"
           "\n"
           "Output:\n"
           "  --format text|json|plain\n"
           "      text (the default): for each file its path on a line of its own when there\n"
           "      are several files (\"PATH, page P of N\" for a page of a file of several\n"
           "      pages), then the codes found, each with its type, its turn when not 0 and\n"
           "      its readings, or \"No code found !\". With --window, the lines of the\n"
           "      window's results box, or its \"No code found !\" advice. The elapsed time\n"
           "      has a '.' decimal point. Control characters in a path are written escaped,\n"
           "      as ls quotes them.\n"
           "      plain: one TYPE:DATA line per code, headed PATH: when there are several\n"
           "      files and PATH:PAGE: for a page of a file of several pages; control\n"
           "      characters and \\ in the data are written \\xNN.\n"
           "  --json\n"
           "      the same as --format json: one JSON object per file (per page for a file\n"
           "      of several pages), one per line, with the same keys in every read:\n"
           "        {\"file\": PATH, \"width\": W, \"height\": H, \"dpi\": null, \"type\": TYPE,\n"
           "         \"elapsed_ms\": MS, \"codes\": [{\"data\": TEXT,\n"
           "         \"area\": [LEFT, TOP, RIGHT, BOTTOM], \"check_valid\": true|false,\n"
           "         \"band\": [FIRST, LAST], \"type\": TYPE, \"orientation\": TURN,\n"
           "         \"code32\": TEXT or null, \"raw\": TEXT, \"readings\": {NAME: TEXT},\n"
           "         \"hri\": TEXT or null}], \"error\": null or the message}\n"
           "      A page of a file of several pages also has \"page\" and \"pages\". The\n"
           "      top-level \"type\" is what was asked for (\"all\" by default); a code's\n"
           "      \"type\" is i2of5, code39, pharma, code39-ascii, pzn, code128, gs1-128,\n"
           "      ean13, ean8, upca, upce, code93 or codabar.\n"
           "      \"data\" is what the type reads (for pharma the number without leading\n"
           "      zeros; \"code32\" holds \"A\" and nine digits; for code128 and gs1-128 the\n"
           "      text, a GS for every FNC1 but a leading one; for EAN and UPC the digits,\n"
           "      an add-on after a space; for code93 the text without C and K, its shifts\n"
           "      written a, b, c, d; for codabar the text without the start and stop),\n"
           "      \"raw\" the characters as the bars encode them, a printed check character\n"
           "      included (for Code 128 each symbol character's value, start and check\n"
           "      included; for a UPC-A its 13 digits; Code 93's C and K; Codabar's start\n"
           "      and stop), \"readings\" the other readings of a Code 39 symbol (code32,\n"
           "      pzn, ascii), of an EAN or UPC symbol (addon, and a UPC-E's upca) and a\n"
           "      Code 93 symbol's Full ASCII text (ascii), and \"hri\" a\n"
           "      gs1-128 code's element string with its Application Identifiers in\n"
           "      parentheses, null when a field breaks its rules. \"orientation\" is the\n"
           "      clockwise turn 0, 90, 180 or 270 that made the code upright. RIGHT and\n"
           "      BOTTOM are exclusive; \"band\" holds the first and last row of the scan\n"
           "      band that read the code (columns of the picture at 90 and 270). Width and\n"
           "      height are null when the picture could not be loaded, elapsed_ms when the\n"
           "      read did not end.\n"
           "      Code data are texts of 8-bit characters: each byte 0-255 becomes the\n"
           "      character of the same number (Latin-1), so every byte survives. File names\n"
           "      and messages are written as they are when they are UTF-8, and otherwise\n"
           "      byte by byte, the same Latin-1 way.\n"
           "  --annotate DIR\n"
           "      also writes each picture read as DIR/NAME.png with the marks the window\n"
           "      draws (the band rows red, each code framed in blue with its text). NAME is\n"
           "      the file name without its extension (-pP for page P of several); when two\n"
           "      files share one, the later ones get NAME-2, NAME-3, ... in input order. DIR\n"
           "      is made when missing.\n"
           "\n"
           "Running:\n"
           "  -j N, --jobs N\n"
           "      reads N files at once, " + RangeText(JobsOption) + ";\n"
           "      default: the number of cores. The output keeps the order of the input.\n"
           "  --memory SIZE\n"
           "      the memory the pictures being read may take at once (for example 512M or\n"
           "      2G); a read waits for room, so that results never depend on -j. Default: a\n"
           "      share of the smallest of the available memory, the cgroup's limit and the\n"
           "      process's address-space and data limits.\n"
           "  --timeout SECONDS\n"
           "      the time one file's read may take, " + RangeText(TimeoutOption) + ";\n"
           "      default: " + std::to_string(batch::DefaultTimeoutSeconds) + ". Past it the read stops, between pages and\n"
           "      within a page's decoding, and the file gets an error naming the limit.\n"
           "  -q, --quiet\n"
           "      no progress line. Progress (files done / total, codes found, files per\n"
           "      second) goes to standard error when it is a terminal and there are several\n"
           "      files.\n"
           "  -h, --help      this text\n"
           "  --version       the version\n"
           "\n"
           "Errors: a file or page that cannot be opened or read gets one line \"PATH: message\"\n"
           "on standard error, and its \"error\" in JSON; every other file is still read and\n"
           "reported. When the output itself cannot be written, the run says so once and stops.\n"
           "\n"
           "Exit status:\n"
           "  0  every file was read and at least one code was found\n"
           "  1  some file could not be read, or its annotated picture could not be written\n"
           "  2  the command line was refused, a list of files could not be read, or the\n"
           "     --annotate directory could not be made; no file was read\n"
           "  3  the output could not be written (a full disk, a closed stream); the run\n"
           "     stopped there\n"
           "  4  every file was read and no code was found at all\n"
           "\n"
           "Examples:\n"
           "  quintrel-read invoice.tif\n"
           "  quintrel-read --format plain scans/\n"
           "  quintrel-read --type pharma --json boxes/ | jq -r '.codes[].data'\n"
           "  quintrel-read --fast --type i2of5 --rotate 0 clean-prints/\n"
           "  quintrel-read --window --type code39 --head-size 5 --step 16 scans/\n"
           "  find /archive -name '*.tif' -print0 | quintrel-read --files-from0 - --json\n";
}

// QUINTREL_VERSION comes in through quintrel/Version.h, and the text ends with a newline.
std::string VersionText() { return std::string("quintrel-read ") + QUINTREL_VERSION + "\n"; }

} // namespace quintrel::cli
