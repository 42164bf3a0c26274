#include "CliOptions.h"

#include "../ui/SettingsModel.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

#ifndef QUINTREL_VERSION
#define QUINTREL_VERSION "unknown"
#endif

namespace quintrel::cli {
namespace {

struct IntegerOption {
    std::string_view Name;
    std::int32_t Min;
    std::int32_t Max;
};

// One of the window's numeric fields, with the range and default the window gives it.
struct SettingOption {
    std::string_view Name;
    const SpinRange& Range;
    std::string_view Meaning;
    std::int32_t ScanSettings::*Field;

    IntegerOption Option() const { return {Name, Range.Minimum, Range.Maximum}; }
};

const std::array<SettingOption, 5> SettingOptions = {{
    {"--head-size", HeadSizeRange, "Virtual Laser head size, half the band's height", &ScanSettings::HeadSize},
    {"--step", MovingStepRange, "Virtual Laser moving step, rows between bands", &ScanSettings::MovingStep},
    {"--max-codes", MaxCodesRange, "most codes read in one picture", &ScanSettings::MaxCodes},
    {"--min-len", MinLenRange, "fewest characters of a code", &ScanSettings::MinLen},
    {"--max-len", MaxLenRange, "most characters of a code", &ScanSettings::MaxLen},
}};

ScanSettings WindowDefaults()
{
    ScanSettings defaults;
    for (const SettingOption& setting : SettingOptions) defaults.*setting.Field = setting.Range.Default;
    return defaults;
}

constexpr IntegerOption JobsOption = {"--jobs", 1, 256};

constexpr std::array<std::string_view, 3> SymbologyNames = {"i2of5", "code39", "pharma"};

std::string RangeText(const IntegerOption& Option)
{
    return "a whole number from " + std::to_string(Option.Min) + " to " + std::to_string(Option.Max);
}

std::optional<std::int32_t> ParseInRange(std::string_view Text, const IntegerOption& Option)
{
    std::int64_t value = 0;
    const char* end = Text.data() + Text.size();
    const auto [stop, error] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || error != std::errc() || stop != end || value < Option.Min || value > Option.Max)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string RefusedValue(const IntegerOption& Option, std::string_view Value)
{
    return std::string(Option.Name) + " takes " + RangeText(Option) + ", not '" + std::string(Value) + "'";
}

std::optional<std::int32_t> ParseSymbology(std::string_view Name)
{
    for (std::size_t i = 0; i < SymbologyNames.size(); ++i)
        if (SymbologyNames[i] == Name) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// Walks the argument words, handing out option values given as "--name=value" or
// as the next word.
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& Args) : args_(Args) {}

    bool AtEnd() const { return index_ >= args_.size(); }

    // Splits the next word into its option name and an attached value, if any.
    void Advance()
    {
        const std::string& word = args_[index_++];
        const std::size_t equals = word.find('=');
        if (word.starts_with("--") && equals != std::string::npos) {
            name_ = word.substr(0, equals);
            attached_ = word.substr(equals + 1);
        } else if (word.starts_with("-j") && word.size() > 2) {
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
        if (attached_) return std::exchange(attached_, std::nullopt);
        if (AtEnd()) return std::nullopt;
        return args_[index_++];
    }

    void TakeRestAsPaths(std::vector<std::string>& Paths)
    {
        Paths.insert(Paths.end(), args_.begin() + static_cast<std::ptrdiff_t>(index_), args_.end());
        index_ = args_.size();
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

const SettingOption* FindSettingOption(std::string_view Name)
{
    for (const SettingOption& setting : SettingOptions)
        if (setting.Name == Name) return &setting;
    return nullptr;
}

bool IsFlag(std::string_view Name)
{
    return Name == "--" || Name == "--json" || Name == "--quiet" || Name == "-q" || Name == "--help" || Name == "-h" ||
           Name == "--version";
}

// Reads one integer option's value into Target; the error text when it is refused.
std::optional<std::string> TakeInteger(ArgumentCursor& Cursor, const IntegerOption& Option, std::int32_t& Target)
{
    const std::optional<std::string> value = Cursor.TakeValue();
    if (!value) return std::string(Option.Name) + " needs a value: " + RangeText(Option);
    const std::optional<std::int32_t> number = ParseInRange(*value, Option);
    if (!number) return RefusedValue(Option, *value);
    Target = *number;
    return std::nullopt;
}

} // namespace

std::string_view SymbologyName(std::int32_t Symbology)
{
    return Symbology >= 0 && Symbology < static_cast<std::int32_t>(SymbologyNames.size())
               ? SymbologyNames[static_cast<std::size_t>(Symbology)]
               : std::string_view("unknown");
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& Args)
{
    ParsedCommandLine parsed;
    CliOptions& options = parsed.Options;
    options.Settings = WindowDefaults();
    ArgumentCursor cursor(Args);
    while (!cursor.AtEnd()) {
        cursor.Advance();
        const std::string& name = cursor.Name();
        if (name.size() < 2 || name[0] != '-') {
            options.Paths.push_back(name);
        } else if (IsFlag(name) && cursor.HasAttachedValue()) {
            return Refuse(name + " takes no value");
        } else if (name == "--") {
            cursor.TakeRestAsPaths(options.Paths);
        } else if (name == "--help" || name == "-h") {
            parsed.Action = CommandAction::ShowHelp;
            return parsed;
        } else if (name == "--version") {
            parsed.Action = CommandAction::ShowVersion;
            return parsed;
        } else if (name == "--json") {
            options.Output = OutputForm::Json;
        } else if (name == "--quiet" || name == "-q") {
            options.Quiet = true;
        } else if (name == "--type") {
            const std::optional<std::string> value = cursor.TakeValue();
            if (!value) return Refuse("--type needs a value: i2of5, code39 or pharma");
            const std::optional<std::int32_t> symbology = ParseSymbology(*value);
            if (!symbology) return Refuse("--type takes i2of5, code39 or pharma, not '" + *value + "'");
            options.Settings.Symbology = *symbology;
        } else if (name == "--annotate") {
            const std::optional<std::string> value = cursor.TakeValue();
            if (!value || value->empty()) return Refuse("--annotate needs a directory");
            options.AnnotateDir = *value;
        } else if (name == "--jobs" || name == "-j") {
            const IntegerOption asTyped = {name, JobsOption.Min, JobsOption.Max};
            if (auto error = TakeInteger(cursor, asTyped, options.Jobs)) return Refuse(*error);
        } else if (const SettingOption* setting = FindSettingOption(name)) {
            if (auto error = TakeInteger(cursor, setting->Option(), options.Settings.*setting->Field))
                return Refuse(*error);
        } else {
            return Refuse("unknown option '" + name + "'");
        }
    }
    if (options.Paths.empty()) return Refuse("no picture or directory given");
    return parsed;
}

std::string HelpText()
{
    std::string settingLines;
    for (const SettingOption& setting : SettingOptions)
        settingLines += "  " + std::string(setting.Name) + " N\n      " + std::string(setting.Meaning) + ": " +
                        std::to_string(setting.Range.Minimum) + " to " + std::to_string(setting.Range.Maximum) +
                        ", default " + std::to_string(setting.Range.Default) + "\n";
    return "Usage: quintrel-read [OPTIONS] PATH...\n"
           "\n"
           "Reads the one-dimensional barcodes of 1-bit BMP pictures exactly as the Quintrel\n"
           "window does, and writes what it finds on standard output.\n"
           "\n"
           "Each PATH is a picture file or a directory. A directory is searched, its\n"
           "sub-directories included, for files whose name ends in .bmp in any letter case,\n"
           "in order of name (byte order); a directory met twice through symbolic links is\n"
           "searched once. A picture is read only when it holds one bit per pixel.\n"
           "\n"
           "Settings, as in the window:\n"
           "  --type TYPE\n"
           "      i2of5 (Interleaved 2 of 5), code39 (Code 39) or pharma (PharmaCode);\n"
           "      default i2of5\n" +
           settingLines +
           "\n"
           "Output:\n"
           "  (no option)\n"
           "      for each file: its path on a line of its own when there are several files,\n"
           "      then the lines of the window's results box, or the \"No code found !\"\n"
           "      advice when the file holds no code. The elapsed time has a '.' decimal\n"
           "      point.\n"
           "  --json\n"
           "      one JSON object per file, one per line:\n"
           "        {\"file\": PATH, \"width\": W, \"height\": H, \"type\": TYPE, \"elapsed_ms\": MS,\n"
           "         \"codes\": [{\"data\": TEXT, \"area\": [LEFT, TOP, RIGHT, BOTTOM],\n"
           "                    \"check_valid\": true|false, \"band\": [FIRST_ROW, LAST_ROW]}],\n"
           "         \"error\": null or the message}\n"
           "      RIGHT and BOTTOM are exclusive; \"band\" holds the rows of the scan band\n"
           "      that read the code. Width and height are null when the picture could not\n"
           "      be loaded, elapsed_ms when the read did not end. Code data are texts of\n"
           "      8-bit characters: each byte 0-255 becomes the character of the same\n"
           "      number (Latin-1), so every byte survives. File names are written as they\n"
           "      are when they are UTF-8, and otherwise byte by byte, the same Latin-1 way.\n"
           "  --annotate DIR\n"
           "      also writes each picture read as DIR/NAME.png with the marks the window\n"
           "      draws (the band rows red, each code framed in blue with its text). NAME is\n"
           "      the file name without its extension; when two files share one, the later\n"
           "      ones get NAME-2, NAME-3, ... in input order. DIR is made when missing.\n"
           "\n"
           "Running:\n"
           "  -j N, --jobs N\n"
           "      reads N files at once, " + RangeText(JobsOption) + ";\n"
           "      default: the number of cores. The output keeps the order of the input.\n"
           "  -q, --quiet\n"
           "      no progress line. Progress (files done / total, codes found, files per\n"
           "      second) goes to standard error when it is a terminal and there are several\n"
           "      files.\n"
           "  -h, --help      this text\n"
           "  --version       the version\n"
           "\n"
           "Errors: a file that cannot be opened, is not a picture, is not 1-bit, or whose\n"
           "read fails gets one line \"PATH: message\" on standard error, and its \"error\" in\n"
           "JSON; every other file is still read and reported.\n"
           "\n"
           "Exit status:\n"
           "  0  every file was read and at least one code was found\n"
           "  1  some file could not be read, or its annotated picture could not be written\n"
           "  2  the command line was refused, or the --annotate directory could not be\n"
           "     made; no file was read\n"
           "  4  every file was read and no code was found at all\n"
           "\n"
           "Examples:\n"
           "  quintrel-read --type i2of5 invoice.bmp\n"
           "  quintrel-read --type code39 --head-size 5 --step 16 scans/\n"
           "  quintrel-read --type pharma --json boxes/ | jq -r '.codes[].data'\n";
}

std::string VersionText() { return std::string("quintrel-read ") + QUINTREL_VERSION + "\n"; }

} // namespace quintrel::cli
