// roadscoop: the one program. Windowed or headless game, the engine demo, and the save tools.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "app/SaveTool.h"
#include "core/EngineConfig.h"

// Parses the command line, then hands over to one entry point and returns its result as the exit
// code. The program's own run flags and those of the demo, preview and screens subcommands all
// write to the same `opt`, so they may stand before or after the subcommand's name.
int main(int argc, char** argv) {
    ConfigureEngine();
    CLI::App cli{"Roadscoop: steer the scoop, push the balls into the pit."};
    cli.set_version_flag("--version", ROADSCOOP_VERSION);
    app::AppOptions opt;
    app::AddRunFlags(cli, opt);

    auto* demo = cli.add_subcommand("demo", "Engine demo: a scoop pushes 50 balls into a counting pit");
    app::AddRunFlags(*demo, opt);

    std::string previewPath;
    auto* preview = cli.add_subcommand(
        "preview", "Show one stage piece, level template or scenery (Stages/12, Levels/Wide, Themes/3)");
    preview->add_option("PATH", previewPath, "resource path under assets/, without .json")->required();
    app::AddRunFlags(*preview, opt);

    std::string screensOut;
    auto* screens =
        cli.add_subcommand("screens", "Draw every screen of the level loop in its main states, one PNG each");
    screens->add_option("--out", screensOut, "folder for the pictures")->required();
    bool landscape = false;
    screens->add_flag("--landscape", landscape, "a 960x540 window instead of the portrait 540x960");
    app::AddRunFlags(*screens, opt);

    auto* save = cli.add_subcommand("save", "Inspect or edit a save file");
    // Exactly one of dump, write and check must follow, so a bare `save` is refused by the parser
    // instead of falling through to the game.
    save->require_subcommand(1);
    std::string file, json;
    auto* dump = save->add_subcommand("dump", "Print a save file as JSON");
    dump->add_option("FILE", file, "save file")->required();
    auto* write = save->add_subcommand("write", "Write a save file from JSON (atomically)");
    write->add_option("JSON", json, "JSON file as printed by 'save dump'")->required();
    write->add_option("FILE", file, "save file to write")->required();
    auto* check = save->add_subcommand("check", "Exit 0 for a readable save, 1 with a reason otherwise");
    check->add_option("FILE", file, "save file")->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every refused flag or value exits 2 before anything starts.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // A subcommand tests true once it has been parsed. The save tools come ahead of CheckRunFlags,
    // so run flags that it refuses do not stop them.
    if (*dump) return app::SaveDump(file);
    if (*write) return app::SaveWrite(json, file);
    if (*check) return app::SaveCheck(file);
    // Flags that parse one by one can still be refused here, with the same exit code 2 as a parse
    // error.
    if (!app::CheckRunFlags(opt)) return 2;
    if (*demo) return app::RunDemo(opt);
    if (*preview) return app::RunPreview(opt, previewPath);
    if (*screens) return app::RunScreens(opt, screensOut, landscape);
    return app::RunGame(opt);
}
