/*
 * Splits a caption at each joint into pairs of a class word's index and the remaining text, and
 * builds it again with the class words looked up in the catalogue afresh. The split must run while
 * the language that made the caption is still current, or no class word matches and the text stays
 * as it was.
 */
#include "ShownCaption.h"

#include "Translate.h"

#include <iterator>

namespace {

// The class words of the tree's captions, as the model puts them before the
// number or the name.
struct TClassWord {
    const char* Word;
    // Empty where the catalogue key ends in its own blank.
    const char* Gap;
};
constexpr TClassWord kWords[] = {{N_("Скважина"), " "}, {N_("Рейс"), " "}, {N_("Площадь "), ""}};
constexpr const char* kJoint = ", ";

}  // namespace

TShownCaption::TShownCaption(const std::string& caption) {
    size_t from = 0;
    for (;;) {
        size_t to = caption.find(kJoint, from);
        std::string part = caption.substr(from, to == std::string::npos ? std::string::npos : to - from);
        int word = -1;
        for (int i = 0; i < int(std::size(kWords)) && word < 0; ++i) {
            const std::string lead = _(kWords[i].Word) + kWords[i].Gap;
            // A bare class word with nothing after it stays plain text.
            if (part.size() > lead.size() && part.compare(0, lead.size(), lead) == 0) {
                word = i;
                part.erase(0, lead.size());
            }
        }
        FParts.emplace_back(word, part);
        if (to == std::string::npos) break;
        from = to + std::char_traits<char>::length(kJoint);
    }
}

std::string TShownCaption::Text() const {
    std::string text;
    for (size_t i = 0; i < FParts.size(); ++i) {
        if (i) text += kJoint;
        const auto& [word, rest] = FParts[i];
        if (word >= 0) text += _(kWords[word].Word) + kWords[word].Gap;
        text += rest;
    }
    return text;
}
