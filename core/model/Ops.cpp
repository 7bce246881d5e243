// The table of operation kinds and the catalogue of kinds and groups.
#include "Ops.h"

#include "Text.h"
#include "Translate.h"

// Supplies texts and categories for operation kind codes, and builds the catalogue that files
// kinds and groups by short name. The free functions read this table through Row, which gives null
// outside 0..53 so that each of them can fall back. The catalogue is a separate structure, built
// by OpList with its groups first, and it repeats codes of this table with short names of its own.
// A row's position is its kind code, and journal records and report parameters carry such codes,
// so inserting or reordering rows would change their meaning.
const std::array<TDrillOP, kOperationKindCount> AllOperations{{
    {0, 10, "Неизвестно", "неизв"}, {0, 13, "СПО", "спо"},       {0, 11, "Бурение", "бур"},
    {1, 15, "Проработка", "прор"},  {1, 14, "Промывка", "пром"}, {6, 6, "Простой", "прост"},
    {1, 1, "ГИС", "гис"},           {6, 21, "Ремонт", "рем"},    {0, 20, "Наращивание", "наращ"},
    {0, 23, "Расширка", "расш"},    {2, 12, "ПЗР", "пзр"},       {2, 18, "ОЗЦ", "озц"},
    {2, 2, "Спуск ОК", "спо обс"},  {1, 12, "ПЗР", "пзр"},       {1, 1, "Инклинометрия", "инкл"},
    {1, 19, "Тех.р", "тех.р"},      {1, 1, "ПВО", "пво"},        {1, 1, "ВСП", "всп"},
    {2, 13, "спо бур", "спо бур"},  {2, 14, "пром", "пром"},     {2, 17, "цем", "цем"},
    {2, 19, "Тех.р", "тех.р"},      {2, 2, "всп", "всп"},        {2, 2, "Проработка", "прор"},
    {3, 11, "бур", "бур"},          {3, 12, "пзр", "пзр"},       {3, 13, "спо", "спо"},
    {3, 14, "пром", "пром"},        {3, 15, "прр", "прр"},       {3, 16, "пгр", "пгр"},
    {3, 18, "озц", "озц"},          {3, 19, "тех.р", "тех.р"},   {3, 20, "нар", "нар"},
    {3, 22, "гис", "гис"},          {4, 11, "бур", "бур"},       {4, 12, "пзр", "пзр"},
    {4, 13, "спо", "спо"},          {4, 14, "пром", "пром"},     {4, 15, "прр", "прр"},
    {4, 16, "пгр", "пгр"},          {4, 19, "тех.р", "тех.р"},   {4, 20, "нар", "нар"},
    {4, 21, "рем", "рем"},          {4, 22, "гис", "гис"},       {5, 11, "бур", "бур"},
    {5, 12, "пзр", "пзр"},          {5, 13, "спо", "спо"},       {5, 14, "пром", "пром"},
    {5, 15, "прр", "прр"},          {5, 16, "пгр", "пгр"},       {5, 19, "тех.р", "тех.р"},
    {5, 20, "нар", "нар"},          {5, 21, "рем", "рем"},       {5, 22, "гис", "гис"},
}};

namespace {

// Must stay outside the six names of OperationGroupName, so that unknown codes and the table's own
// category 6 rows both come out as "Прочее".
constexpr int32_t kOtherCategory = 6;

const TDrillOP* Row(int32_t code) {
    // The range is tested before the cast, since a negative code would turn into a huge index.
    return code >= 0 && code < kOperationKindCount ? &AllOperations[size_t(code)] : nullptr;
}

}  // namespace

std::string OperationName(int32_t code) {
    // Code 0 is a real row and gives "Неизвестно"; only codes such as -1 or 54 reach the fallback
    // with the number in it.
    const TDrillOP* r = Row(code);
    // The table's names are translated by the caller; the text of an unknown
    // code is built here, in the interface's language.
    return r ? std::string(r->name) : FormatText(_("Неизв.(%s)"), std::to_string(code));
}

// These are not catalogue keys: code 3 gives "прор" here, while the catalogue files it under
// "ПРР".
std::string OperationShortName(int32_t code) {
    const TDrillOP* r = Row(code);
    return r ? std::string(r->sname) : "неизв";
}

int32_t OperationGroup(int32_t code) {
    const TDrillOP* r = Row(code);
    return r ? r->tepgroup : kOtherCategory;
}

std::string OperationGroupName(int32_t code) {
    static constexpr std::array<std::string_view, 6> names{
        "Проходка", "Вспомогательные работы", "Крепление", "Осложнения", "Брак", "Аварии"};
    int32_t g = OperationGroup(code);
    // Code 7 has category 6, one past the last name, and so gives "Прочее"; code 10 has category 2
    // and gives "Крепление".
    return std::string(g >= 0 && g < int32_t(names.size()) ? names[size_t(g)] : "Прочее");
}

// ---- catalogue ----

TSingleOperation::TSingleOperation(int32_t ACode, std::string AName, std::string AShortName)
    : FCode(ACode), FShortName(std::move(AShortName)), FName(std::move(AName)) {}

// Membership is recorded in the group alone; the kind keeps no link back to it.
void TSingleOperation::Join(TOperationGroup* AGroup) { AGroup->Add(this); }

TOperationGroup::TOperationGroup(std::string AName, std::string AShortName)
    : FShortName(std::move(AShortName)), FName(std::move(AName)) {}

void TOperationGroup::Add(TSingleOperation* op) {
    // Members are compared by address, so two different kinds with equal names would both be kept.
    for (TSingleOperation* member : FList)
        if (member == op) return;
    FList.push_back(op);
}

TSingleOperation* TOperationGroup::GetOperation(int index) const {
    if (index < 0 || index >= GetCount())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return FList[size_t(index)];
}

TOperationsList::TOperationsList() {
    // Groups must exist before kinds, because AddOp passes over a group name it cannot find and
    // the kinds would end up in no group.
    CreateGroups();
    CreateOperations();
}

// Members are destroyed in reverse order of declaration, so the groups go before the kinds their
// lists point to.
TOperationsList::~TOperationsList() = default;

// Keys are kept upper-cased, which makes every lookup ignore letter case.
template <class T> T* TOperationsList::File(TFiled<T>& list, const std::string& key, std::unique_ptr<T> obj) {
    // On a duplicate key the entry already filed stays as it was, and the new object is freed when
    // the exception leaves. The returned pointer stays good while the entry exists, since later
    // insertions don't move the object.
    auto [it, added] = list.try_emplace(UpperCase(key), std::move(obj));
    if (!added) throw Exception("Duplicate key \"" + key + "\" in the operation catalogue");
    return it->second.get();
}

TOperationGroup* TOperationsList::AddTepGroup(const std::string& AName, const std::string& AShortName) {
    return File(FTepGroups, AShortName, std::make_unique<TOperationGroup>(AName, AShortName));
}

TOperationGroup* TOperationsList::AddOperGroup(const std::string& AName, const std::string& AShortName) {
    return File(FOperGroups, AShortName, std::make_unique<TOperationGroup>(AName, AShortName));
}

TSingleOperation* TOperationsList::AddOp(int32_t ACode, const std::string& AName,
                                         const std::string& AShortName,
                                         const std::vector<std::string>& groups) {
    // Filing comes first, so a duplicate short name throws before any group has changed.
    TSingleOperation* op =
        File(FAllOperations, AShortName, std::make_unique<TSingleOperation>(ACode, AName, AShortName));
    for (const std::string& g : groups)
        if (TOperationGroup* group = GetGroupByName(g)) op->Join(group);
    return op;
}

TSingleOperation* TOperationsList::GetOpByName(const std::string& OpName) const {
    auto it = FAllOperations.find(UpperCase(OpName));
    return it == FAllOperations.end() ? nullptr : it->second.get();
}

TOperationGroup* TOperationsList::GetGroupByName(const std::string& OpName) const {
    std::string key = UpperCase(OpName);
    // The two schemes are separate maps and may hold the same short name without an exception; the
    // tep group would then hide the oper group here.
    for (const TFiled<TOperationGroup>* list : {&FTepGroups, &FOperGroups}) {
        auto it = list->find(key);
        if (it != list->end()) return it->second.get();
    }
    return nullptr;
}

void TOperationsList::CreateGroups() {
    AddTepGroup("Проходка основного ствола", "ОСН");
    AddTepGroup("Вспомогательные работы", "ВСПМ");
    AddTepGroup("Крепление", "КРЕП");
    AddTepGroup("Работы по ликвидации осложнений", "ОСЛ");
    AddTepGroup("Работы по ликвидации брака", "БРАК");
    AddTepGroup("Работы по ликвидации аварий", "АВАР");
    AddOperGroup("Бурение", "БУР");
    AddOperGroup("ПЗР", "ПЗР");
    AddOperGroup("СПО", "СПО");
    AddOperGroup("Промывка", "ПРОМ");
    AddOperGroup("Проработка", "ПРР");
    AddOperGroup("ПГР", "ПГР");
    AddOperGroup("ЦЕМ", "ЦЕМ");
    AddOperGroup("ОЗЦ", "ОЗЦ");
    AddOperGroup("Тех. работы", "ТЕХР");
    AddOperGroup("Наращивание", "НАР");
    AddOperGroup("Ремонт", "РЕМ");
    AddOperGroup("ГИС", "ГИС");
    AddOperGroup("Расширка", "РАСШ");
}

// Each code must agree with the table's category: "ПЗР" uses 13, which has category 1 and fits
// "ВСПМ", whereas 10 is also named "ПЗР" but has category 2. Kinds that join groups name one from
// each scheme, while code 0 joins none.
void TOperationsList::CreateOperations() {
    AddOp(0, "Прочее", "Прочее", {});
    AddOp(1, "СПО", "СПО", {"ОСН", "СПО"});
    AddOp(2, "Бурение", "БУР", {"ОСН", "БУР"});
    AddOp(8, "Наращивание", "НАР", {"ОСН", "НАР"});
    AddOp(9, "Расширка", "РАСШ", {"ОСН", "РАСШ"});
    AddOp(13, "ПЗР", "ПЗР", {"ПЗР", "ВСПМ"});
    AddOp(4, "Промывка", "ПРОМ", {"ПРОМ", "ВСПМ"});
    AddOp(3, "Проработка", "ПРР", {"ПРР", "ВСПМ"});
}

TOperationsList& OpList() {
    // Initialization of a local static runs once even if threads call together, and is tried again
    // on the next call if the constructor throws.
    static TOperationsList list;
    return list;
}
