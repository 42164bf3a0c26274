#include "symbologies/Gs1.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quintrel::gs1 {
namespace {

constexpr char GroupSeparator = '\x1d';

// What one Application Identifier (or a family of them sharing Prefix) asks of its field.
struct AiRule {
    std::string_view Prefix;
    std::uint8_t AiLength;  // digits of the AI, Prefix and the digits after it
    std::uint8_t Least;     // characters of the field
    std::uint8_t Most;
    std::uint8_t Numeric;   // leading characters that must be digits
    std::uint8_t Checked;   // leading digits that end in a mod-10 check digit; 0 for none
};

// Numeric fields: every character a digit.
constexpr AiRule Digits(std::string_view Prefix, std::uint8_t AiLength, std::uint8_t Least, std::uint8_t Most,
                        std::uint8_t Checked = 0)
{
    return {Prefix, AiLength, Least, Most, Most, Checked};
}
// Fields of GS1's 82 characters, the first Numeric of them digits.
constexpr AiRule Text(std::string_view Prefix, std::uint8_t AiLength, std::uint8_t Least, std::uint8_t Most,
                      std::uint8_t Numeric = 0, std::uint8_t Checked = 0)
{
    return {Prefix, AiLength, Least, Most, Numeric, Checked};
}

constexpr std::array Rules = {
    Digits("00", 2, 18, 18, 18), Digits("01", 2, 14, 14, 14), Digits("02", 2, 14, 14, 14), Digits("03", 2, 14, 14, 14),
    Text("10", 2, 1, 20), Digits("11", 2, 6, 6), Digits("12", 2, 6, 6), Digits("13", 2, 6, 6), Digits("15", 2, 6, 6),
    Digits("16", 2, 6, 6), Digits("17", 2, 6, 6), Digits("20", 2, 2, 2), Text("21", 2, 1, 20), Text("22", 2, 1, 20),
    Text("235", 3, 1, 28), Text("240", 3, 1, 30), Text("241", 3, 1, 30), Digits("242", 3, 1, 6), Text("243", 3, 1, 20),
    Text("250", 3, 1, 30), Text("251", 3, 1, 30), Text("253", 3, 13, 30, 13, 13), Text("254", 3, 1, 20),
    Digits("255", 3, 13, 25, 13), Digits("30", 2, 1, 8),
    // Trade measures: the AI's fourth digit places the decimal point.
    Digits("31", 4, 6, 6), Digits("32", 4, 6, 6), Digits("33", 4, 6, 6), Digits("34", 4, 6, 6), Digits("35", 4, 6, 6),
    Digits("36", 4, 6, 6), Digits("37", 2, 1, 8), Digits("390", 4, 1, 15), Digits("391", 4, 4, 18),
    Digits("392", 4, 1, 15), Digits("393", 4, 4, 18), Digits("394", 4, 4, 4), Digits("395", 4, 6, 6),
    Text("400", 3, 1, 30), Text("401", 3, 1, 30), Digits("402", 3, 17, 17, 17), Text("403", 3, 1, 30),
    // Global Location Numbers.
    Digits("41", 3, 13, 13, 13), Text("420", 3, 1, 20), Text("421", 3, 4, 12, 3), Digits("422", 3, 3, 3),
    Digits("423", 3, 4, 15), Digits("424", 3, 3, 3), Digits("425", 3, 3, 15), Digits("426", 3, 3, 3),
    Text("427", 3, 1, 3), Digits("7001", 4, 13, 13), Text("7002", 4, 1, 30), Digits("7003", 4, 10, 10),
    Digits("7004", 4, 1, 4), Text("7005", 4, 1, 12), Digits("7006", 4, 6, 6), Digits("7007", 4, 6, 12),
    Text("7008", 4, 1, 3), Text("7009", 4, 1, 10), Text("7010", 4, 1, 2), Text("702", 4, 1, 30),
    Text("703", 4, 4, 30, 3), Text("71", 3, 1, 20), Digits("8001", 4, 14, 14), Text("8002", 4, 1, 20),
    Text("8003", 4, 14, 30, 14, 14), Text("8004", 4, 1, 30), Digits("8005", 4, 6, 6), Digits("8006", 4, 18, 18, 14),
    Text("8007", 4, 1, 34), Digits("8008", 4, 9, 12), Text("8009", 4, 1, 50), Text("8010", 4, 1, 30),
    Digits("8011", 4, 1, 12), Text("8012", 4, 1, 20), Text("8013", 4, 1, 25), Digits("8017", 4, 18, 18, 18),
    Digits("8018", 4, 18, 18, 18), Digits("8019", 4, 1, 10), Text("8020", 4, 1, 25), Digits("8026", 4, 18, 18, 14),
    Text("8110", 4, 1, 70), Digits("8111", 4, 4, 4), Text("8112", 4, 1, 70), Text("8200", 4, 1, 70),
    Text("90", 2, 1, 30), Text("91", 2, 1, 90), Text("92", 2, 1, 90), Text("93", 2, 1, 90), Text("94", 2, 1, 90),
    Text("95", 2, 1, 90), Text("96", 2, 1, 90), Text("97", 2, 1, 90), Text("98", 2, 1, 90), Text("99", 2, 1, 90),
};

bool IsDigit(char Character) { return Character >= '0' && Character <= '9'; }

// GS1's 82 characters: digits, letters and 20 marks.
bool IsGs1Character(char Character)
{
    constexpr std::string_view Marks = "!\"%&'()*+,-./:;<=>?_";
    return IsDigit(Character) || (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z') ||
           Marks.find(Character) != std::string_view::npos;
}

// The rule of the AI at the start of Rest, longest prefix first so that "703" is not "70".
const AiRule* RuleAt(std::string_view Rest)
{
    const AiRule* found = nullptr;
    for (const AiRule& rule : Rules)
        if (Rest.size() >= rule.AiLength && Rest.starts_with(rule.Prefix) &&
            std::all_of(Rest.begin(), Rest.begin() + rule.AiLength, IsDigit) &&
            (found == nullptr || rule.Prefix.size() > found->Prefix.size()))
            found = &rule;
    return found;
}

bool FieldHolds(std::string_view Field, const AiRule& Rule)
{
    if (Field.size() < Rule.Least || Field.size() > Rule.Most) return false;
    for (std::size_t i = 0; i < Field.size(); ++i)
        if (!(i < Rule.Numeric ? IsDigit(Field[i]) : IsGs1Character(Field[i]))) return false;
    return Rule.Checked == 0 || CheckDigitHolds(Field.substr(0, Rule.Checked));
}

} // namespace

bool CheckDigitHolds(std::string_view Digits)
{
    if (Digits.size() < 2 || !std::all_of(Digits.begin(), Digits.end(), IsDigit)) return false;
    int sum = 0;
    for (std::size_t i = 0; i + 1 < Digits.size(); ++i) {
        const int digit = Digits[Digits.size() - 2 - i] - '0';
        sum += i % 2 == 0 ? 3 * digit : digit;
    }
    return (10 - sum % 10) % 10 == Digits.back() - '0';
}

std::optional<std::string> HumanReadable(std::string_view ElementString)
{
    std::string text;
    std::string_view rest = ElementString;
    while (!rest.empty()) {
        const AiRule* rule = RuleAt(rest);
        if (rule == nullptr) return std::nullopt;
        const std::string_view ai = rest.substr(0, rule->AiLength);
        rest.remove_prefix(rule->AiLength);
        // A field of fixed length needs no separator after it, though some printers add one.
        const std::size_t end = rule->Least == rule->Most ? std::min<std::size_t>(rule->Most, rest.size())
                                                           : std::min(rest.find(GroupSeparator), rest.size());
        const std::string_view field = rest.substr(0, end);
        if (!FieldHolds(field, *rule)) return std::nullopt;
        rest.remove_prefix(end);
        // A separator ends a field only when another follows it.
        if (!rest.empty() && rest.front() == GroupSeparator) {
            rest.remove_prefix(1);
            if (rest.empty()) return std::nullopt;
        }
        text.append("(").append(ai).append(")").append(field);
    }
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace quintrel::gs1
