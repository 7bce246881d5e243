// The commands of qdtool: each registers itself from its own file.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TGeoObject;
class TRoot;

struct TCommand {
    std::string Name;
    std::string Description;
    // Declares the command's options on its sub-app and returns the action to run.
    std::function<std::function<int()>(CLI::App&)> Setup;
};

std::vector<TCommand>& Commands();

// Each command file registers its command with one of these, named after the
// command (`treeCommand`): the release build compiles the files together as one
// (a unity build), so the names in their anonymous namespaces must differ.
struct TRegisterCommand {
    explicit TRegisterCommand(TCommand c) { Commands().push_back(std::move(c)); }
};

// A tree built for an OBJECT argument (a hole directory or a run file) and the
// object in it. Throws Exception with a clear message when OBJECT is neither.
struct TObjectArg {
    std::unique_ptr<TRoot> Root;
    TGeoObject* Object = nullptr;
};
TObjectArg ResolveObject(const std::string& path);
// The tree of a data directory and its area NAME: the area caption without the
// word "Площадь" and the quotes (the whole caption also does), matched without
// regard to letter case. Throws Exception naming the areas there are when
// none matches.
TObjectArg ResolveArea(const std::string& dataDir, const std::string& name);

// Prints one JSON document on standard output.
void PrintJson(const nlohmann::json& j);

// Writes one JSON document piece by piece exactly as PrintJson would print it
// whole, so that output growing with the data is never held in memory: the
// caller opens and closes objects and arrays, gives the keys of an object in
// the order PrintJson sorts them, and hands over small values whole. The text
// goes to the stream some kilobytes at a time, the rest at End() or when the
// writer is destroyed.
class TJsonStream {
public:
    explicit TJsonStream(std::ostream& out) : FOut(out) {}
    ~TJsonStream();
    TJsonStream(const TJsonStream&) = delete;
    TJsonStream& operator=(const TJsonStream&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);
    void Value(const nlohmann::json& value);
    // Texts and whole numbers without a JSON value built for each: a tree or a
    // journal gives hundreds of thousands of them.
    void Value(std::string_view text);
    void Value(const std::string& text) { Value(std::string_view(text)); }
    void Value(const char* text) { Value(std::string_view(text)); }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void Value(T number) {
        Element();
        char text[24];
        FText.append(text, size_t(std::to_chars(text, text + sizeof text, number).ptr - text));
    }
    // After the outermost value: the line end PrintJson ends with.
    void End();

private:
    static constexpr size_t kFlushBytes = size_t(64) << 10;
    void Element();  // separator and indentation before an element
    void Open(char bracket);
    void Close(char bracket);
    void Text(std::string_view text);  // a JSON string
    void Indent();  // the line end and indentation of the current depth
    void Flush();

    std::ostream& FOut;
    std::string FText;  // written, not yet handed to the stream
    std::vector<size_t> FCounts;  // elements so far in each open container
    bool FAfterKey = false;
};
// Date-time as text plus the raw day count under name + "Days".
void PutDateTime(nlohmann::json& j, const std::string& name, double days);
