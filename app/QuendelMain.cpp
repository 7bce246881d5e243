// The program Quendel: the application, the main window and its event loop.
#include "AboutF.h"
#include "FileIO.h"
#include "FormatSettings.h"
#include "GTLanguagesEx.h"
#include "Main.h"
#include "OfficeBridge.h"
#include "Places.h"
#include "QtText.h"
#include "QuitSignals.h"
#include "uLocalizeManager.h"

#include <QIcon>

#include <iostream>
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
    // The desktop entry the windows belong to.
    QGuiApplication::setDesktopFileName("org.quendel.Quendel");
    CloseWindowsOnQuitSignals();
    // The first start of an installation opens the user's own copy of the
    // sample data (the installed one belongs to the package).
    if (Places().Installed && !FileExists(SettingsFileName()) && !ProvideUserSample())
        std::cerr << "Quendel: the sample data could not be copied to " << UserSampleDir() << "\n";
    // The about window as splash until the main window and its progress window exist.
    std::unique_ptr<TAboutForm> splash = MakeSplash();
    TMainForm form;
    splash.reset();
    form.show();
    const int status = QApplication::exec();
    // Reports may have attached the office: let go of it before the process ends.
    ReleaseOffice();
    return status;
}
