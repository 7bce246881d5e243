/*
 * Builds the language submenu and carries out Qt's side of a language change. A click in the menu
 * only calls the given function; switching is left to the caller. Call UseQtTranslations before
 * RetranslateWindows, which drops the change events that the swap of catalogues posted and
 * notifies the windows directly.
 */
#include "LanguageMenu.h"

#include "QtText.h"
#include "uLocalizeManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>

#include <memory>

void FillLanguageMenu(QMenu* menu, const TLocalizeManager& languages, const std::string& current,
                      std::function<void(const std::string&)> choose) {
    menu->clear();
    // Clearing the menu does not delete its action groups, which are its children too; without
    // this they would pile up with each refill.
    for (QActionGroup* old : menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    const std::vector<std::string>& codes = languages.LangCodes();
    menu->menuAction()->setVisible(!codes.empty());
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (size_t i = 0; i < codes.size(); ++i) {
        QAction* item = menu->addAction(ToQ(languages.LangNames()[i]));
        item->setObjectName(ToQ("Language_" + codes[i]));
        item->setCheckable(true);
        item->setData(int(i));
        // When current matches no offered code, no item is checked.
        item->setChecked(codes[i] == current);
        group->addAction(item);
        // The code and the function are captured by copy because the click comes long after this
        // call has returned.
        QObject::connect(item, &QAction::triggered, item, [code = codes[i], choose] { choose(code); });
    }
}

void UseQtTranslations(const std::string& code) {
    // Qt does not take ownership of an installed translator, so this static pointer keeps it alive
    // between calls. The previous one is uninstalled before it is replaced.
    static std::unique_ptr<QTranslator> translator;
    if (translator) QCoreApplication::removeTranslator(translator.get());
    translator = std::make_unique<QTranslator>();
    // For "de" this looks for "qtbase_de" in Qt's translations directory. If loading fails, no
    // translator stays installed.
    if (translator->load("qtbase_" + ToQ(code), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator.get());
    else
        translator.reset();
}

void RetranslateWindows() {
    // Installing Qt's catalogue posts the change for later; the windows are
    // told at once instead, so that they are done before the caller goes on.
    QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}
