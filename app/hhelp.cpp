#include "hhelp.h"

#include "FileIO.h"
#include "Places.h"
#include "QtText.h"

#include <QDesktopServices>
#include <QUrl>

std::string HelpTopic(const std::string& helpDir, const std::string& lang) {
    if (helpDir.empty()) return {};
    // A code names one folder: nothing that leads out of the help folder.
    const bool plainCode =
        !lang.empty() && lang.find_first_of("/\\") == std::string::npos && lang != "." && lang != "..";
    if (plainCode) {
        std::string own = helpDir + lang + "/index.html";
        if (FileExists(own)) return own;
    }
    std::string russian = helpDir + "index.html";
    return FileExists(russian) ? russian : std::string();
}

bool ShowHelp(const std::string& lang, const std::string& helpDir) {
    std::string topic = HelpTopic(helpDir, lang);
    if (topic.empty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(topic)));
}

bool ShowHelp(const std::string& lang) { return ShowHelp(lang, HelpDir()); }
