// The program Quendel: the application, the main window and its event loop.
#include "Main.h"
#include "AboutF.h"
#include "FormatSettings.h"
#include "GTLanguagesEx.h"
#include "QtText.h"
#include "uLocalizeManager.h"

#include <QIcon>

#include <memory>

int main(int argc, char** argv) {
    // Module initialisation: the table of locales, the offered languages and
    // English in effect; the main window then applies the configured language.
    LanguagesEx();
    TLocalizeManager::Instance().Fill();
    TLocalizeManager::Instance().SetActiveLanguage("en");

    TQdApplication app(argc, argv);
    // Number and date formats of the user's locale.
    LoadLocaleFormatSettings();
    QApplication::setWindowIcon(QIcon(":/artwork/hole.svg"));
    // The about window as splash until the main window and its progress window exist.
    std::unique_ptr<TAboutForm> splash = MakeSplash();
    TMainForm form;
    splash.reset();
    form.show();
    return QApplication::exec();
}
