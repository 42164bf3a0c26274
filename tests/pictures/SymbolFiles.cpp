/*
 * Draws zint symbols into the suite's tool directory and has convert mark each as a 300 dpi PNG,
 * then makes a white blank of the Code 39 symbol's size. Make runs tool steps in order, filling in
 * paths for placeholders.
 */
#include "SymbolFiles.h"

namespace quintrel::testing {
namespace {

std::string DrawSymbol(const ToolDir& Dir, const std::string& Type, const std::string& Data)
{
    const std::string drawn = Dir / (Type + "-zint.png"), marked = Dir / (Type + ".png");
    RunTool({"zint", "-b", Type, "-d", Data, "--height=20", "--scale=2", "--quietzones", "--notext", "-o", drawn});
    RunTool({Convert, drawn, "-units", "PixelsPerInch", "-density", "300", marked});
    return marked;
}

} // namespace

// Members start in declaration order, so dir_ exists before either symbol is drawn into it.
SymbolFiles::SymbolFiles()
    : code39_(DrawSymbol(dir_, "CODE39", "AB12")), i2of5_(DrawSymbol(dir_, "C25INTER", "12345678")),
      blank_(dir_ / "blank.png")
{
    RunTool({Convert, code39_, "-fill", "white", "-colorize", "100", blank_});
}

std::string SymbolFiles::Make(const std::string& Source, const std::string& Name,
                              const std::vector<std::vector<std::string>>& Steps) const
{
    const std::string out = dir_ / Name, mid = dir_ / ("mid-" + Name);
    for (std::vector<std::string> step : Steps) {
        for (std::string& arg : step) {
            // Only the first occurrence of each mark in an argument is replaced; each step is a
            // copy, so Steps is left unchanged.
            for (const auto& [mark, path] : {std::pair<std::string, std::string>{"%in", Source}, {"%out", out}, {"%mid", mid}})
                if (const auto at = arg.find(mark); at != std::string::npos) arg.replace(at, mark.size(), path);
        }
        RunTool(step);
    }
    return out;
}

} // namespace quintrel::testing
