// The program Quendel: the application, the main window and its event loop.
#include "Main.h"
#include "FormatSettings.h"
#include "QtText.h"
#include "Translate.h"

#include <QIcon>

#include <memory>

namespace {

// The window shown while the main window is created; null for none. The
// about window in its splash form is shown here once it exists.
std::unique_ptr<QWidget> ShowSplash() { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
    TQdApplication app(argc, argv);
    // Number and date formats of the user's locale.
    LoadLocaleFormatSettings();
    // Module initialisation puts English into effect; the main window then
    // applies the configured language.
    UseLanguage("en");
    QApplication::setWindowIcon(QIcon(":/artwork/hole.svg"));
    std::unique_ptr<QWidget> splash = ShowSplash();
    TMainForm form;
    splash.reset();
    form.show();
    return QApplication::exec();
}
