// The layer check: reads the includes of every .h and .cpp in the program's
// library folders and names each one that breaks the layering the folders
// stand for, with its file, line and header and the rule it breaks. CTest
// runs it on the source tree; anything found ends it with exit status 1.
//
//   layer_check SOURCE_DIR WIDGETS_HEADERS
//
// WIDGETS_HEADERS is Qt's QtWidgets include folder: a header found there is
// a widget, whatever its name. tests/, bench/ and fuzz/ may include anything
// and are not read.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers bottom up; a file may include from its own layer and those
// below. engines/ holds three, between the engine interface and access/:
// the engines' shared helpers, then one folder per engine, then the
// factory (the files directly in engines/), the one place naming them all.
constexpr int EngineCommonRank = 4;
constexpr int EngineRank = 5;
constexpr int FactoryRank = 6;
constexpr int UiRank = 12;
const struct
{
    const char* Folder;
    int Rank;  // for engines/, LayerOf tells which of its three
} Layers[] = {
    {"base", 0}, {"values", 1}, {"config", 2}, {"engine", 3}, {"engines", EngineCommonRank}, {"access", 7},
    {"grid", 8}, {"compare", 9}, {"version", 10}, {"resources", 11}, {"ui", UiRank}, {"app", 13},
};

struct TLayer
{
    std::string Folder;  // the top folder: "engines", "compare"...
    std::string Engine;  // under engines/: "common", "sqlite"...; "" for the factory
    int Rank = 0;

    bool InEngines() const { return Folder == "engines"; }
    bool IsFactory() const { return InEngines() && Engine.empty(); }
    // As the messages name it: "engines/sqlite/", "engines/EngineFactory", "grid/".
    std::string Name() const
    {
        if (IsFactory())
            return "engines/EngineFactory";
        return Folder + "/" + (Engine.empty() ? "" : Engine + "/");
    }
};

// The engine headers a comparison may include: SQL text and a record of
// what an engine can do, nothing that speaks to a database.
bool IsPlainEngineData(const std::string& header)
{
    const std::string name = fs::path(header).filename().string();
    return name == "Dialect.h" || name == "EngineCapabilities.h" || name == "SchemaObjects.h";
}

// The layer a path from the source root lies in, if any.
std::optional<TLayer> LayerOf(const fs::path& path)
{
    std::vector<std::string> parts;
    for (const fs::path& part : path.lexically_normal())
        parts.push_back(part.string());
    if (parts.size() < 2)
        return std::nullopt;
    for (const auto& layer : Layers) {
        if (parts[0] != layer.Folder)
            continue;
        TLayer found{parts[0], {}, layer.Rank};
        if (found.InEngines()) {
            if (parts.size() == 2) {
                found.Rank = FactoryRank;
            } else {
                found.Engine = parts[1];
                found.Rank = found.Engine == "common" ? EngineCommonRank : EngineRank;
            }
        }
        return found;
    }
    return std::nullopt;
}

struct TInclude
{
    int Line;
    std::string Header;
    bool Angle;  // <...> rather than "..."
};

std::vector<TInclude> IncludesOf(const fs::path& file)
{
    std::vector<TInclude> includes;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        size_t at = text.find_first_not_of(" \t");
        if (at == std::string::npos || text[at] != '#')
            continue;
        at = text.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || text.compare(at, 7, "include") != 0)
            continue;
        at = text.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (text[at] != '"' && text[at] != '<'))
            continue;
        const char close = text[at] == '"' ? '"' : '>';
        const size_t end = text.find(close, at + 1);
        if (end == std::string::npos)
            continue;
        includes.push_back({line, text.substr(at + 1, end - at - 1), close == '>'});
    }
    return includes;
}

class TChecker
{
public:
    TChecker(fs::path root, fs::path widgets) : FRoot(std::move(root)), FWidgets(std::move(widgets)) {}

    void Check(const fs::path& file)
    {
        const fs::path relative = file.lexically_relative(FRoot);
        const std::optional<TLayer> own = LayerOf(relative);
        if (!own)
            return;
        ++FFiles;
        for (const TInclude& include : IncludesOf(file))
            CheckInclude(relative, *own, include);
    }

    int Files() const { return FFiles; }
    int Found() const { return FFound; }

private:
    void CheckInclude(const fs::path& file, const TLayer& own, const TInclude& include)
    {
        const std::optional<TLayer> target = TargetOf(file, include);
        if (!target) {
            if (own.Rank < UiRank && IsWidget(include.Header))
                Report(file, include, "a widget below ui/: <" + include.Header + "> is a Qt Widgets header, which only ui/ and app/ include");
            return;
        }
        if (target->Rank > own.Rank)
            Report(file, include, "climbs a layer: " + own.Name() + " is below " + target->Name());
        // The dialect writes SQL text and the capabilities are a plain record;
        // neither reaches a database, so a comparison may hold them.
        if (own.Folder == "compare" && (target->InEngines() || (target->Folder == "engine" && !IsPlainEngineData(include.Header))))
            Report(file, include, "compare/ never includes engine/ or engines/: a comparison asks the open database's handle "
                                  "(engine/Dialect.h, engine/EngineCapabilities.h and engine/SchemaObjects.h aside)");
        if (own.InEngines() && !own.Engine.empty() && target->InEngines() && !target->Engine.empty()
            && target->Engine != own.Engine && target->Engine != "common")
            Report(file, include, "crosses engines: " + own.Name() + " never includes " + target->Name());
        if (!own.InEngines() && target->InEngines() && !(own.Folder == "access" && target->IsFactory()))
            Report(file, include, "reaches an engine from outside engines/: only access/ includes one, and only the factory engines/EngineFactory.h");
    }

    // The project file an include names, as a path from the source root:
    // written from the root, or next to the including file.
    std::optional<TLayer> TargetOf(const fs::path& file, const TInclude& include) const
    {
        const fs::path header(include.Header);
        if (!include.Angle && fs::exists(FRoot / file.parent_path() / header))
            if (std::optional<TLayer> layer = LayerOf((file.parent_path() / header).lexically_normal()))
                return layer;
        if (fs::exists(FRoot / header) || header.has_parent_path())
            return LayerOf(header);
        return std::nullopt;
    }

    bool IsWidget(const std::string& header) const
    {
        if (header == "QtWidgets" || header.rfind("QtWidgets/", 0) == 0)
            return true;
        return header.find('/') == std::string::npos && fs::exists(FWidgets / header);
    }

    void Report(const fs::path& file, const TInclude& include, const std::string& rule)
    {
        ++FFound;
        const std::string shown = include.Angle ? "<" + include.Header + ">" : "\"" + include.Header + "\"";
        std::cout << file.generic_string() << ":" << include.Line << ": #include " << shown << ": " << rule << "\n";
    }

    fs::path FRoot;
    fs::path FWidgets;
    int FFiles = 0;
    int FFound = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: layer_check SOURCE_DIR WIDGETS_HEADERS\n";
        return 2;
    }
    const fs::path root = fs::path(argv[1]);
    const fs::path widgets = fs::path(argv[2]);
    if (!fs::is_directory(root) || !fs::is_directory(widgets)) {
        std::cerr << "layer_check: no folder " << (fs::is_directory(root) ? widgets : root).string() << "\n";
        return 2;
    }
    // Sorted, so that a run lists its findings in the same order each time.
    std::vector<fs::path> files;
    for (const auto& layer : Layers) {
        const fs::path folder = root / layer.Folder;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    TChecker checker(root, widgets);
    for (const fs::path& file : files)
        checker.Check(file);
    if (checker.Found() > 0) {
        std::cout << checker.Found() << " include(s) break the layers, in " << checker.Files() << " files read\n";
        return 1;
    }
    std::cout << checker.Files() << " files read, every include within the layers\n";
    return 0;
}
