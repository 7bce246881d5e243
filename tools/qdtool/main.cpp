// qdtool: the command-line companion of Quendel, built on the qdcore library.
#include "Command.h"

#include "CodePage.h"
#include "FileIO.h"
#include "Translate.h"
#include "misc.h"

#include <array>
#include <iostream>

// A function-local static is built on the first call, so a registration object that runs before
// main in another source file never meets an unconstructed list.
std::vector<TCommand>& Commands() {
    static std::vector<TCommand> commands;
    return commands;
}

void PrintJson(const nlohmann::json& j) { std::cout << j.dump(2) << "\n"; }

TJsonStream::~TJsonStream() { Flush(); }

void TJsonStream::Flush() {
    FOut.write(FText.data(), std::streamsize(FText.size()));
    FText.clear();
}

void TJsonStream::Indent() {
    FText += '\n';
    FText.append(2 * FCounts.size(), ' ');
}

void TJsonStream::Element() {
    if (FText.size() >= kFlushBytes) Flush();
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (FCounts.empty()) return;
    if (FCounts.back()++) FText += ',';
    Indent();
}

void TJsonStream::Open(char bracket) {
    Element();
    FText += bracket;
    FCounts.push_back(0);
}

void TJsonStream::Close(char bracket) {
    bool empty = FCounts.back() == 0;
    FCounts.pop_back();
    if (!empty) Indent();
    FText += bracket;
}

void TJsonStream::End() {
    FText += '\n';
    Flush();
}

namespace {

// What a byte asks of a JSON string: kEscape for a control character, a quote
// or a backslash, kBeyondAscii for a byte of a multi-byte character.
constexpr uint8_t kEscape = 1, kBeyondAscii = 2;
constexpr std::array<uint8_t, 256> kByteKinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (int b = 0; b < 256; ++b)
        kinds[size_t(b)] =
            uint8_t((b < 0x20 || b == '"' || b == '\\' ? kEscape : 0) | (b >= 0x80 ? kBeyondAscii : 0));
    return kinds;
}();

}  // namespace

// Valid UTF-8 without a character to escape is written as it is; anything
// else as dump writes it (which escapes, and throws on invalid UTF-8).
void TJsonStream::Text(std::string_view text) {
    uint8_t kinds = 0;
    for (char c : text) kinds |= kByteKinds[uint8_t(c)];
    if (!(kinds & kEscape) && (!(kinds & kBeyondAscii) || IsValidUtf8(text))) {
        FText += '"';
        FText += text;
        FText += '"';
    } else {
        FText += nlohmann::json(text).dump();
    }
}

void TJsonStream::Key(std::string_view key) {
    Element();
    Text(key);
    FText += ": ";
    FAfterKey = true;
}

void TJsonStream::Value(std::string_view text) {
    Element();
    Text(text);
}

void TJsonStream::Value(const nlohmann::json& value) {
    Element();
    // A nested value's lines move in by the depth it is written at.
    std::string text = value.dump(2);
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        FText.append(text, from, nl - from);
        Indent();
    }
    FText.append(text, from, std::string::npos);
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
