// The "Language" submenu of the main window and the parts of a change of
// language that concern Qt: its own texts and the retranslation of the windows.
#pragma once

#include <functional>
#include <string>

class QMenu;
class TLocalizeManager;

// Fills the submenu with one radio item per offered language (caption the
// display name, data the language's index), the item of `current` checked. A
// click on an item calls choose with its code (the checked item's code is the
// current language). The submenu is hidden when no language is offered.
void FillLanguageMenu(QMenu* menu, const TLocalizeManager& languages, const std::string& current,
                      std::function<void(const std::string&)> choose);

// Qt's own texts (buttons of message boxes, file dialogs, edit menus) in a
// language, from Qt's catalogues; Qt's English where it has none.
void UseQtTranslations(const std::string& code);

// Tells every window that the language changed (QEvent::LanguageChange) and
// lets them retranslate themselves before returning.
void RetranslateWindows();
