// qdtool: the command-line companion of Quendel, built on the qdcore library.
#include "Command.h"

#include "FileIO.h"
#include "Translate.h"
#include "misc.h"

#include <iostream>

// A function-local static is built on the first call, so a registration object that runs before
// main in another source file never meets an unconstructed list.
std::vector<TCommand>& Commands() {
    static std::vector<TCommand> commands;
    return commands;
}

void PrintJson(const nlohmann::json& j) { std::cout << j.dump(2) << "\n"; }

// Writes what must stand before the next element. After a key that is nothing, since the value
// stays on the key's line; at the top level nothing either; otherwise a comma unless it is the
// first, then a new line indented two spaces per open bracket.
void TJsonStream::Element() {
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (FCounts.empty()) return;
    FOut << (FCounts.back()++ ? ",\n" : "\n") << std::string(2 * FCounts.size(), ' ');
}

void TJsonStream::Open(char bracket) {
    Element();
    FOut << bracket;
    FCounts.push_back(0);
}

void TJsonStream::Close(char bracket) {
    // The count must be read before the pop. An empty container closes on the same line, as []
    // does in dump(2).
    bool empty = FCounts.back() == 0;
    FCounts.pop_back();
    if (!empty) FOut << "\n" << std::string(2 * FCounts.size(), ' ');
    FOut << bracket;
}

void TJsonStream::Key(const std::string& key) {
    Element();
    FOut << nlohmann::json(key).dump() << ": ";
    FAfterKey = true;
}

void TJsonStream::Value(const nlohmann::json& value) {
    Element();
    // A nested value's lines move in by the depth it is written at.
    std::string text = value.dump(2);
    std::string indent = "\n" + std::string(2 * FCounts.size(), ' ');
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        FOut.write(text.data() + from, std::streamsize(nl - from)) << indent;
    FOut.write(text.data() + from, std::streamsize(text.size() - from));
}

void PutDateTime(nlohmann::json& j, const std::string& name, double days) {
    j[name] = DateTimeToIso(days);
    j[name + "Days"] = days;
}

int main(int argc, char** argv) {
    CLI::App app{"qdtool: browse, inspect and convert drilling station data with the Quendel core."};
    app.require_subcommand(1);
    std::string lang = "ru";
    app.add_option("--lang", lang, "Language of texts (catalogue code, Russian by default)");

    // Parsing only stores the chosen command. It runs after the locale and the language are set,
    // so a command may rely on both.
    std::function<int()> action;
    for (auto& command : Commands()) {
        CLI::App* sub = app.add_subcommand(command.Name, command.Description);
        auto run = command.Setup(*sub);
        sub->callback([&action, run] { action = run; });
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help ends with 0 and wrong usage with 2, which leaves 1 for a command that throws.
        return app.exit(e) == 0 ? 0 : 2;
    }

    LoadLocaleFormatSettings();
    UseLanguage(lang);
    try {
        return action ? action() : 2;
    } catch (const std::exception& e) {
        std::cerr << "qdtool: " << DisplayPath(e.what()) << "\n";
        return 1;
    }
}
