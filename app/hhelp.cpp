/*
 * Looks for a language's help page on disk, hands it to the desktop as a local file URL, and turns
 * a missing page or a refused opening into one modal warning.
 */
#include "hhelp.h"

#include "BasePlugin.h"
#include "Main.h"
#include "QtText.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

std::string HelpTopic(const std::string& helpDir, const std::string& lang) {
    if (helpDir.empty()) return {};
    // A code names one folder: nothing that leads out of the help folder.
    const bool plainCode =
        !lang.empty() && lang.find_first_of("/\\") == std::string::npos && lang != "." && lang != "..";
    // With helpDir "help/" and lang "de" this tests help/de/index.html. A rejected code is not an
    // error: it falls through to the Russian page, as a language without a folder does.
    if (plainCode) {
        std::string own = helpDir + lang + "/index.html";
        if (FileExists(own)) return own;
    }
    std::string russian = helpDir + "index.html";
    return FileExists(russian) ? russian : std::string();
}

bool ShowHelp(QWidget* parent, const std::string& lang, const std::string& helpDir) {
    const std::string topic = HelpTopic(helpDir, lang);
    if (!topic.empty() && QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(topic)))) return true;
    // An empty topic from here on means that no page exists, which also selects the message.
    const std::string page = topic.empty() ? helpDir + "index.html" : topic;
    const std::string why = topic.empty() ? _("Не удалось открыть справку: файл не найден.")
                                          : _("Не удалось открыть справку: браузер не найден.");
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), ToQ(NotOpenedMessage(why, page)),
                    QMessageBox::Ok, parent);
    box.setObjectName("HelpMessage");
    box.exec();
    return false;
}
