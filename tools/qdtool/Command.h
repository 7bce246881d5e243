// The commands of qdtool: each registers itself from its own file.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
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

// Prints one JSON document on standard output.
void PrintJson(const nlohmann::json& j);
// Date-time as text plus the raw day count under name + "Days".
void PutDateTime(nlohmann::json& j, const std::string& name, double days);
