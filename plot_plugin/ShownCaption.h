// A caption the tree made, kept so that it shows in the language of the
// moment. A chart window holds the tree's captions of the moment it opened
// ("Скважина 7", "Рейс 2", "Площадь \"Север\"": the object's class word from
// the catalogue before a number or a name, as the model writes them); after a
// language switch the tree makes new ones, and the window shows its own anew.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TShownCaption {
public:
    TShownCaption() = default;
    // A caption, or several joined by ", " (a hole's runs), made in the
    // language now.
    explicit TShownCaption(const std::string& caption);
    // The caption in the language now; a part that begins with no class word
    // stays as it was.
    std::string Text() const;

private:
    std::vector<std::pair<int, std::string>> FParts;  // class word (-1: none) and the rest
};
