// Writes, as a gettext template, the texts that reach the translation lookup
// from data rather than from literals in the code: the group names and
// captions of the definition files the program reads, and the names of the
// operation kinds and categories.
//   qd_catalogue_texts OUT.pot
#include "FileIO.h"
#include "Ops.h"
#include "PInfo.h"

#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

class TTemplate {
public:
    void Add(const std::string& text, const std::string& where) {
        if (text.empty() || !FSeen.insert(text).second) return;
        FText += "#: " + where + "\nmsgid " + Quote(text) + "\nmsgstr \"\"\n\n";
    }
    void AddDefinitions(const TGPList& defs, const std::string& where) {
        for (int g = 0; g < defs.Count(); ++g) {
            TGPGroup* group = defs.GetVarList(g);
            Add(group->Name(), where);
            for (int i = 0; i < group->Count(); ++i) Add(group->Infos(i)->Caption(), where);
        }
    }
    std::string Text() const {
        return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
               "\"Content-Transfer-Encoding: 8bit\\n\"\n\n" +
               FText;
    }

private:
    std::set<std::string> FSeen;
    std::string FText;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qd_catalogue_texts OUT.pot\n";
        return 2;
    }
    TTemplate pot;
    // The definitions as the program reads them, beside it.
    if (RaceParamsDefinitions()->Count() == 0 || HoleParamsDefinitions()->Count() == 0) {
        std::cerr << "qd_catalogue_texts: racep.cfg or holep.cfg not found beside the program\n";
        return 1;
    }
    pot.AddDefinitions(*RaceParamsDefinitions(), "core/data/racep.cfg");
    pot.AddDefinitions(*HoleParamsDefinitions(), "core/data/holep.cfg");
    for (const TDrillOP& op : AllOperations) {
        pot.Add(std::string(op.name), "core/model/Ops.cpp");
        pot.Add(std::string(op.sname), "core/model/Ops.cpp");
    }
    // The categories of the kinds, of a code outside the table too, and the
    // short name of such a code.
    for (int32_t code = -1; code < kOperationKindCount; ++code)
        pot.Add(OperationGroupName(code), "core/model/Ops.cpp");
    pot.Add(OperationShortName(-1), "core/model/Ops.cpp");
    try {
        WriteFileAtomic(argv[1], pot.Text());
    } catch (const std::exception& e) {
        std::cerr << "qd_catalogue_texts: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
