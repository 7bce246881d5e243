// The about window and splash, the help command, the table of locales, the
// offered languages and a change of language in the running main window,
// offscreen on a real data directory with real plug-in libraries and the
// program's own English catalogue.
#include "AboutF.h"
#include "GTLanguagesEx.h"
#include "GeoObj.h"
#include "LanguageMenu.h"
#include "Main.h"
#include "ObjInsp.h"
#include "ObjTree.h"
#include "Places.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QtText.h"
#include "StationFixtures.h"
#include "WindowTest.h"
#include "hhelp.h"
#include "uLocalizeManager.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <unicode/locid.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Separators are left out, so a position in this list is not a position in menu->actions(). The
// tests compare the result with the expected captions in order.
QStringList Captions(const QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) list << a->text();
    return list;
}

// Gives the first checked action in menu order, or null when nothing is checked. Callers
// dereference the result directly, so a menu without a checked item crashes the test unless it is
// verified first, as offeredLanguages does.
QAction* CheckedItem(const QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->isChecked()) return a;
    return nullptr;
}

// The whole caption must match, a mnemonic's & included; null when there is none. "English" and
// "Русский (default)" read the same in both languages, so tests can look these items up before and
// after a switch.
QAction* Item(const QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

}  // namespace

// Each test works on its own temporary directory: init builds data, plug-ins and a fresh language
// state, the test writes further files and calls Open, and cleanup destroys the window and puts
// the process-wide language state back. Files that the window reads at start, the settings above
// all, must be written before Open. The plug-ins and the test write to one log, which shows the
// order of events in a change of language.
class TLangTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> FDir;
    // Declared after FDir, so it is destroyed before it: the window must not outlive the directory
    // that holds its settings, data and plug-ins.
    std::unique_ptr<TMainForm> FForm;
    // The URLs that OpenUrl caught, oldest first; init empties it, so the counts start from zero
    // in each test.
    QList<QUrl> FOpened;

    // The same path goes to the plug-ins through QD_TEST_PLUGIN_LOG in init, so their lines and
    // those of Note end up in one file in the order they happened.
    std::string Log() const { return FDir->Path("plugins.log"); }
    // A missing file reads as empty. Tests rely on it: they delete the log to start a new
    // recording and then compare with an empty string when nothing may have happened.
    std::string ReadLog() const { return FileExists(Log()) ? ReadFileBytes(Log()) : std::string(); }
    // The stream is a temporary that opens in append mode and closes at the end of the statement,
    // so the line is on disk before anything else is written to the log.
    void Note(const std::string& line) const { std::ofstream(Log(), std::ios::app) << line << "\n"; }
    // The language the settings file holds; empty without the key.
    std::string WrittenLanguage() const {
        // These are the defaults handed to the reader. The language is cleared in them because a
        // missing key would otherwise come back as the default language and look as if it had been
        // written.
        TProgramSettings none;
        none.Language.clear();
        return ReadProgramSettings(FDir->Path("config/Quendel.ini"), none).Language;
    }

    // Starts the main window on the temporary directory and returns once the tree is loaded. A
    // QVERIFY that fails in here returns from Open only; the calling test goes on, though it is
    // already marked as failed.
    void Open(const std::string& desktopLocale = "") {
        TMainForm::TOptions o;
        o.DesktopLocale = desktopLocale;
        // init does not create this file, so the start counts as a first start unless the test has
        // written it beforehand.
        o.SettingsFile = FDir->Path("config/Quendel.ini");
        o.PluginsDir = FDir->Dir("program/plugins");
        o.PluginsFallbackDir = FDir->Dir("program");
        o.Defaults.DataPath = FDir->Path("data");
        o.Defaults.ReportsPath = FDir->Path("reports");
        o.HelpDir = FDir->Dir("help");
        FForm = std::make_unique<TMainForm>(o);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        // The log connection is made after this wait, so the first load of the tree leaves no
        // "reload" line. configuredLanguageAtStart depends on that.
        QVERIFY(WaitForTree(*FForm));
        // Every reload of the tree goes into the plug-ins' log.
        connect(FForm->TreeModel(), &QAbstractItemModel::modelReset, this, [this] {
            // A reset that leaves the model empty is not logged, just one that brings rows. The
            // connection belongs to the test object, which outlives the window; FForm.reset() sets
            // the pointer to null before it deletes the window, so the check on FForm keeps a late
            // reset from reaching a form being destroyed.
            if (FForm && FForm->TreeModel()->rowCount() > 0) Note("reload");
        });
    }

    // Looked up by caption on every call, because a reload of the tree invalidates the indexes
    // taken before it.
    QModelIndex Node(const QString& caption) const { return FindNode(FForm->TreeModel(), caption); }
    bool Pick(const QString& caption) { return PickNode(*FForm, caption); }

    // The top rows of the inspector's model are the groups; the properties are their children and
    // are not listed here.
    QStringList InspectorGroups() const {
        QStringList groups;
        TInspectorModel* m = Inspector(*FForm)->Model();
        for (int g = 0; g < m->rowCount(); ++g) groups << m->index(g, 0).data().toString();
        return groups;
    }

    // A catalogue directory holding the program's English catalogue under
    // each of `codes`.
    std::string Catalogues(std::initializer_list<const char*> codes) {
        // The English file serves for every code, "de" and "xx" included: these tests look at
        // which languages are offered, not at the translations themselves.
        const std::string english = CatalogueDir() + "/en/LC_MESSAGES/default.mo";
        for (const char* code : codes)
            FDir->Write(std::string("locale/") + code + "/LC_MESSAGES/default.mo", ReadFileBytes(english));
        // With no codes the loop writes nothing, so the directory has to be created here for the
        // returned path to exist.
        fs::create_directories(FDir->Path("locale"));
        return FDir->Path("locale");
    }

public slots:
    // The desktop's "open" of a URL, caught.
    void OpenUrl(const QUrl& url) { FOpened << url; }

private slots:
    // Qt calls the handler by its slot name, which is why OpenUrl is a slot. Without it, opening a
    // help page would start the desktop's browser. The handler is global to the process and is
    // removed after the last test.
    void initTestCase() { QDesktopServices::setUrlHandler("file", this, "OpenUrl"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

    // Runs before each test, and before each row of a test with data. It leaves one area with hole
    // 1 and its run 1, two plug-ins, Russian in effect and no settings file.
    void init() {
        FDir = std::make_unique<TempDir>();
        FOpened.clear();
        SetLocaleDir("");
        UseLanguage("ru");
        // The language list is a single instance shared by all tests, so it is filled again after
        // the catalogue directory has been set; otherwise it would still hold what an earlier test
        // installed.
        TLocalizeManager::Instance().Fill();
        // Must be in the environment before Open, since the plug-ins are loaded with the window.
        qputenv("QD_TEST_PLUGIN_LOG", QByteArray::fromStdString(Log()));
        // Eight columns here and eight values in each record below: the two counts have to agree
        // for the run's data to fit its column list.
        std::vector<Column> columns = KnownColumns(8);
        FDir->WriteText("data/well1/inpgti.ini", "[скважина]\r\nномер=1\r\nплощадь=Южная\r\n");
        FDir->Write("data/well1/inpgti.nbl", OldColumnList(columns));
        FDir->WriteText("data/well1/1.rac", "[настройки_рейса]\r\nдолото=PDC\r\n");
        std::vector<Record> records(5);
        for (size_t i = 0; i < records.size(); ++i) {
            // Times are 60 apart and heights 1 apart: the five records run from 1700000000 to
            // 1700000240 and from 1500 to 1504.
            records[i].Time = 1700000000 + uint32_t(i) * 60;
            records[i].Height = 1500.0f + float(i);
            records[i].Values.assign(8, 1.0f);
        }
        FDir->Write("data/well1/1.tim", OldRecords(records));
        fs::create_directories(FDir->Path("program/plugins"));
        // The prefixes a_ and b_ make the file names sort in the order in which the tests expect
        // "first" and "second" in the log.
        fs::copy_file(ProgramDir() + QD_TEST_PLUGIN_LANG_FIRST, FDir->Path("program/plugins/a_first.so"));
        fs::copy_file(ProgramDir() + QD_TEST_PLUGIN_LANG_SECOND, FDir->Path("program/plugins/b_second.so"));
    }

    // Qt Test runs this after a failed test too, so the language, Qt's translations and the
    // language list do not leak into the next one. The window goes first and the directory last,
    // as the window still works with files in it.
    void cleanup() {
        FForm.reset();
        SetLocaleDir("");
        UseLanguage("ru");
        UseQtTranslations("ru");
        TLocalizeManager::Instance().Fill();
        FDir.reset();
    }

    // ---------------------------------------------------------------- locales

    void localeTable() {
        const TLanguagesEx& t = LanguagesEx();
        int32_t count = 0;
        // ICU owns this array; it is not freed here. The call also sets count, against which the
        // table's size is checked.
        const icu::Locale* icu = icu::Locale::getAvailableLocales(count);
        QCOMPARE(t.Count(), count);
        const TLocaleID en = t.GetGNUGetTextID("en");
        // Zero is the answer for an unknown code, so a valid identifier starts at 1.
        QVERIFY(en > 0);
        // The identifier is the position in ICU's list plus one.
        QCOMPARE(QString(icu[en - 1].getName()), QString("en"));
        QCOMPARE(ToQ(t.NameFromLocaleID(en)), QString("English"));
        QCOMPARE(ToQ(t.NameFromLocaleID(t.GetGNUGetTextID("de"))), QString("Deutsch"));
        QCOMPARE(ToQ(t.NameFromLocaleID(t.GetGNUGetTextID("ru"))), QString("Русский"));
        // The lookup ignores letter case but gives back the canonical spelling: "en_gb" below is
        // found and named "en_GB".
        QCOMPARE(t.GetGNUGetTextID("EN"), en);
        QCOMPARE(ToQ(t.GetGNUGetTextNames(en)), QString("en"));
        QCOMPARE(t.GetIDFromFromISO639Name("en"), en);
        QCOMPARE(ToQ(t.GetISO639NameFromID(en)), QString("en"));
        // A language alone has no country.
        QCOMPARE(ToQ(t.GetISO3166NameFromID(en)), QString());
        const TLocaleID enGB = t.GetGNUGetTextID("en_gb");
        QVERIFY(enGB > 0 && enGB != en);
        QCOMPARE(ToQ(t.GetISO3166NameFromID(enGB)), QString("GB"));
        QCOMPARE(ToQ(t.GetGNUGetTextNames(enGB)), QString("en_GB"));
        // Several locales can share a country, so the test checks the country of the locale found
        // and not which locale it is.
        QCOMPARE(ToQ(t.GetISO3166NameFromID(t.GetIDFromISO3166Name("ru"))), QString("RU"));
        // Near misses must not match: "en_" and "english" both begin with a valid code, yet give
        // 0.
        for (const char* unknown : {"xx", "", "en_", "english"}) QCOMPARE(t.GetGNUGetTextID(unknown), 0);
        QCOMPARE(t.GetIDFromISO3166Name("QQ"), 0);
        // Valid identifiers run from 1 to count, so 0 and count + 1 are the nearest values outside
        // on either side. All of these give empty names.
        for (TLocaleID none : {0, -1, count + 1}) {
            QCOMPARE(ToQ(t.NameFromLocaleID(none)), QString());
            QCOMPARE(ToQ(t.GetISO639NameFromID(none)), QString());
            QCOMPARE(ToQ(t.GetGNUGetTextNames(none)), QString());
        }
    }

    // Russian leads in every row, even without a catalogue, because it is the source language. The
    // codes are listed in the order in which the names are expected.
    void offeredLanguages_data() {
        QTest::addColumn<QStringList>("codes");  // catalogues installed
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << QStringList() << QStringList{"Русский (default)"};
        QTest::newRow("English") << QStringList{"en"} << QStringList{"Русский (default)", "English"};
        // A code that no locale carries shows itself.
        QTest::newRow("code without a locale")
            << QStringList{"de", "xx"} << QStringList{"Русский (default)", "Deutsch", "xx"};
    }

    void offeredLanguages() {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, names);
        std::string dir = FDir->Path("locale");
        fs::create_directories(dir);
        // Each call adds one catalogue to the same directory and returns the same path. With no
        // codes the loop does not run and dir keeps the empty directory created above.
        for (const QString& code : codes) dir = Catalogues({code.toUtf8().constData()});
        SetLocaleDir(dir);
        TLocalizeManager& m = TLocalizeManager::Instance();
        // The list does not follow SetLocaleDir by itself; it must be filled before Open, which
        // builds the menu from it.
        m.Fill();
        QStringList shown;
        for (const std::string& name : m.LangNames()) shown << ToQ(name);
        QCOMPARE(shown, names);
        QCOMPARE(m.LangCodes().front(), std::string("ru"));
        // Names and codes are parallel lists: the same position in both means the same language.
        QCOMPARE(int(m.LangCodes().size()), names.size());

        Open();
        QMenu* menu = Named<QMenu>(*FForm, "LanguageMenu");
        QCOMPARE(Captions(menu), names);
        // The menu is there even when Russian is the single language offered.
        QVERIFY(menu->menuAction()->isVisible());
        QVERIFY(CheckedItem(menu));
        QCOMPARE(CheckedItem(menu)->text(), QString("Русский (default)"));
        // "Language" follows the separator after "Создать отчет".
        QList<QAction*> report = Named<QMenu>(*FForm, "ReportMenu")->actions();
        QCOMPARE(report.size(), 3);
        QVERIFY(report[1]->isSeparator());
        QCOMPARE(report[2], menu->menuAction());
        QCOMPARE(report[2]->text(), QString("Language"));
    }

    // ---------------------------------------------------------------- a change of language

    void choosingEnglish() {
        TLocalizeManager::Instance().Fill();
        // Russian and the program's own English catalogue. If English were not installed, the test
        // would stop here and not at a missing menu item.
        QCOMPARE(int(TLocalizeManager::Instance().LangCodes().size()), 2);
        Open();
        QVERIFY(Pick("Скважина 1"));
        // Taken before the switch, to show that Qt's own texts really were Russian and that the
        // later "Cancel" comes from the change.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
        // Drops what the plug-ins logged at start, so that the log holds just the change of
        // language.
        fs::remove(Log());

        QAction* english = Item(Named<QMenu>(*FForm, "LanguageMenu"), "English");
        QVERIFY(english);
        english->trigger();
        // The tree is rebuilt by a worker, so the new captions and the "reload" line are there
        // only after this wait.
        QVERIFY(WaitForTree(*FForm));

        // Every plug-in in index order, with English already in effect, then the tree.
        QCOMPARE(ToQ(ReadLog()), QString("first: SetLang en en\nsecond: SetLang en en\nreload\n"));
        QCOMPARE(FForm->Lang(), std::string("en"));
        QVERIFY(english->isChecked());
        QVERIFY(QString::fromStdString(FForm->TemplatesPath()).endsWith("/en/"));
        QCOMPARE(FForm->TemplatesPath(), TemplatesDir("en"));

        // The tree, the inspector, the verbs, the menus and the dialogs speak English.
        QVERIFY(Node("Field \"Южная\"").isValid());
        QVERIFY(Node("Run 1").isValid());
        QCOMPARE(FForm->TreeModel()->headerData(0, Qt::Horizontal).toString(), QString("Object"));
        QVERIFY(Pick("Well 1"));
        QVERIFY2(InspectorGroups().contains("Well"), qPrintable(InspectorGroups().join(",")));
        QVERIFY(Pick("Run 1"));
        QCOMPARE(InspectorGroups().value(0), QString("Run"));
        // The inner index is the first group and the outer one its first property, column 0 being
        // the property's name.
        QCOMPARE(Inspector(*FForm)
                     ->Model()
                     ->index(0, 0, Inspector(*FForm)->Model()->index(0, 0))
                     .data()
                     .toString(),
                 QString("Bit type"));
        QCOMPARE(Reports(*FForm)->item(0)->text(), QString("Create report"));
        QCOMPARE(FForm->findChild<QLabel*>("ReportsTitle")->text(), QString("Reports: Run 1"));
        QStringList menus;
        for (QAction* a : FForm->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Report", "&Help"}));
        QCOMPARE(Named<QAction>(*FForm, "ActionHelp")->text(), QString("Help"));
        QCOMPARE(Named<QAction>(*FForm, "ActionAbout")->text(), QString("About..."));
        QCOMPARE(FForm->windowTitle(), QString("Reports"));
        // The settings and progress windows exist since the start, so their English titles show
        // that open windows are retranslated and not just new ones.
        QCOMPARE(FForm->PropForm()->windowTitle(), QString("Settings"));
        QCOMPARE(FForm->PropForm()->findChild<QPushButton*>("PropCancel")->text(), QString("Cancel"));
        QCOMPARE(FForm->ProgressForm()->windowTitle(), QString("Preparing data..."));
        // Qt's own buttons.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));

        // Clicking the checked item changes nothing.
        fs::remove(Log());
        // An action that is already checked still emits triggered, so the window itself has to
        // notice that the language is the same. The empty log shows that neither plug-in was told
        // and no reload was seen.
        english->trigger();
        QCOMPARE(ToQ(ReadLog()), QString());

        // And back.
        Item(Named<QMenu>(*FForm, "LanguageMenu"), "Русский (default)")->trigger();
        QVERIFY(WaitForTree(*FForm));
        QCOMPARE(ToQ(ReadLog()), QString("first: SetLang ru ru\nsecond: SetLang ru ru\nreload\n"));
        QVERIFY(Node("Рейс 1").isValid());
        QVERIFY(QString::fromStdString(FForm->TemplatesPath()).endsWith("/ru/"));
        QCOMPARE(FForm->PropForm()->windowTitle(), QString("Параметры"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));

        // The language chosen is the one the next start applies.
        FForm->close();
        // Closing the window is what writes the settings file, so it is read after close().
        QCOMPARE(WrittenLanguage(), std::string("ru"));
    }

    // The language at exit is written, Russian too, though a missing key
    // reads as Russian.
    void languageWrittenAtExit_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("desktop");  // the desktop's locale
        QTest::addColumn<QString>("chosen");  // the menu item taken; empty: none
        QTest::addColumn<QString>("written");
        // The file says "en" and Russian is chosen, so "ru" has to be written out. If Russian were
        // left out as the default, the old "en" would stay in the file.
        QTest::newRow("English switched to Russian") << QByteArray("[lang]\r\nlanguage=en\r\n") << ""
                                                     << "Русский (default)"
                                                     << "ru";
        // A settings file without the language key is not a first start: the desktop's en_US is
        // ignored and Russian is both used and written.
        QTest::newRow("no key, Russian kept") << QByteArray("[форма]\r\nширина=700\r\n") << "en_US"
                                              << ""
                                              << "ru";
        QTest::newRow("Russian switched to English") << QByteArray("[lang]\r\nlanguage=ru\r\n") << ""
                                                     << "English"
                                                     << "en";
    }

    void languageWrittenAtExit() {
        QFETCH(QByteArray, file);
        QFETCH(QString, desktop);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        FDir->Write("config/Quendel.ini", file.toStdString());
        Open(FromQ(desktop));
        // With no item to choose, the window is closed as it started, which shows that the
        // language is written even when nobody changed it.
        if (!chosen.isEmpty()) {
            Item(Named<QMenu>(*FForm, "LanguageMenu"), chosen)->trigger();
            QVERIFY(WaitForTree(*FForm));
        }
        FForm->close();
        QCOMPARE(WrittenLanguage(), FromQ(written));
    }

    // A first start (no settings file) speaks the desktop's language when a
    // catalogue exists for it, else Russian; a settings file's language wins.
    void firstStartLanguage_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("settingsFile");
        QTest::addColumn<QString>("language");
        // The language is the part before the separator, and both "_" and "-" are accepted:
        // "en_US" and "en-GB" give "en".
        QTest::newRow("en_US") << "en_US" << false << "en";
        QTest::newRow("en-GB") << "en-GB" << false << "en";
        QTest::newRow("ru_RU") << "ru_RU" << false << "ru";
        QTest::newRow("de_DE, no catalogue") << "de_DE" << false << "ru";
        // "C" names no language that is offered, so Russian is used, as for "de_DE" without a
        // German catalogue.
        QTest::newRow("C") << "C" << false << "ru";
        QTest::newRow("en_US with a Russian settings file") << "en_US" << true << "ru";
    }

    void firstStartLanguage() {
        QFETCH(QString, desktop);
        QFETCH(bool, settingsFile);
        QFETCH(QString, language);
        if (settingsFile) FDir->Write("config/Quendel.ini", "[lang]\r\nlanguage=ru\r\n");
        Open(FromQ(desktop));
        QCOMPARE(FForm->Lang(), FromQ(language));
        // The menu items are named after the language code, for example "Language_en", so this
        // check does not depend on captions.
        QCOMPARE(CheckedItem(Named<QMenu>(*FForm, "LanguageMenu"))->objectName(), "Language_" + language);
    }

    // A change of language waits for the shown object's save: when that
    // fails nothing changes, the menu included.
    void languageChangeWaitsForTheSave() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        TObjInspector* inspector = Inspector(*FForm);
        TInspectorModel* m = inspector->Model();
        QModelIndex customer;
        // Searches two levels, groups and then their properties. Column 0 holds the name to match
        // and column 1 the value, which is the index kept for the edit.
        for (int g = 0; g < m->rowCount() && !customer.isValid(); ++g)
            for (int r = 0; r < m->rowCount(m->index(g, 0)); ++r)
                if (m->index(r, 0, m->index(g, 0)).data().toString() == "Заказчик")
                    customer = m->index(r, 1, m->index(g, 0));
        QVERIFY(customer.isValid());
        // Leaves an unsaved edit on the hole, which the change of language has to save first.
        QVERIFY(m->setData(customer, "Новый"));
        fs::remove(Log());
        QString error;
        {
            // The limit lasts until the end of this block. It must be gone before the second
            // attempt below, whose save has to succeed.
            TFileSizeLimit full(16);  // the disk is full
            // Set up before the trigger, because the message box runs its own event loop and
            // trigger() does not return until the box is closed. The text is copied out, since the
            // box may be gone afterwards.
            WhenModal([&error](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                error = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            Item(Named<QMenu>(*FForm, "LanguageMenu"), "English")->trigger();
        }
        QVERIFY2(error.contains("Скважина 1"), qPrintable(error));
        QCOMPARE(FForm->Lang(), std::string("ru"));
        // Triggering the item may already have moved the check mark to "English", so the test
        // makes sure it is back on the language in effect.
        QCOMPARE(CheckedItem(Named<QMenu>(*FForm, "LanguageMenu"))->text(), QString("Русский (default)"));
        // No plug-in has heard of the new language and the tree was not read again: the save comes
        // before both.
        QCOMPARE(ToQ(ReadLog()), QString());
        QVERIFY(Node("Скважина 1").isValid());
        QCOMPARE(FForm->windowTitle(), QString("Отчеты"));
        // Once the save goes through, the language changes.
        Item(Named<QMenu>(*FForm, "LanguageMenu"), "English")->trigger();
        QVERIFY(WaitForTree(*FForm));
        QCOMPARE(FForm->Lang(), std::string("en"));
    }

    // The tree is read again in the new language with the same rows open,
    // the same row focused and its object shown; a find stays.
    void languageSwitchKeepsTheTreeAsItWas() {
        // A second hole in the same area that stays closed. Without it, a reload that simply
        // opened every row would pass as well.
        FDir->WriteText("data/well2/inpgti.ini", "[скважина]\r\nномер=2\r\nплощадь=Южная\r\n");
        FDir->WriteText("data/well2/4.rac", "[настройки_рейса]\r\nдолото=PDC\r\n");
        Open();
        QTreeView* tree = TreeView(*FForm);
        tree->expand(Node("Площадь \"Южная\""));
        tree->expand(Node("Скважина 1"));
        QVERIFY(Pick("Рейс 1"));
        const QModelIndex other = Node("Скважина 2");
        QVERIFY(!tree->isExpanded(other));

        // Switches to English and back, each time with the captions of that language. The second
        // pass starts from the state the first one restored, so the rows must survive two reloads
        // in a row.
        for (auto [language, area, hole, run, closed] :
             {std::tuple{"English", "Field \"Южная\"", "Well 1", "Run 1", "Well 2"},
              std::tuple{"Русский (default)", "Площадь \"Южная\"", "Скважина 1", "Рейс 1", "Скважина 2"}}) {
            Item(Named<QMenu>(*FForm, "LanguageMenu"), language)->trigger();
            QVERIFY(WaitForTree(*FForm));
            QVERIFY(tree->isExpanded(Node(area)));
            QVERIFY(tree->isExpanded(Node(hole)));
            QVERIFY(!tree->isExpanded(Node(closed)));
            QCOMPARE(tree->currentIndex().data().toString(), QString(run));
            const QString shownRun(run);  // a structured binding cannot be captured (clang)
            // The object shown follows the focused row with a delay, so the test waits up to 3
            // seconds for it instead of comparing at once.
            QVERIFY(QTest::qWaitFor(
                [&] { return FForm->LoadedObj() && ToQ(FForm->LoadedObj()->Caption()) == shownRun; }, 3000));
        }

        // Switched while finding: the find stays, the rows it opened too.
        TreeFilter(*FForm)->setText("4.rac");
        Item(Named<QMenu>(*FForm, "LanguageMenu"), "English")->trigger();
        QVERIFY(WaitForTree(*FForm));
        QCOMPARE(TreeFilter(*FForm)->text(), QString("4.rac"));
        // Hole 2 was closed before, so only the find has opened it. "4.rac" is a name on disk and
        // not a caption, so it still matches after the captions have changed to English.
        QVERIFY(tree->isExpanded(Node("Well 2")));
        QVERIFY(Node("Run 4").isValid());
        // Run 1 does not match, so its row must stay hidden in the rebuilt tree too.
        QVERIFY(!Node("Run 1").isValid());
    }

    void configuredLanguageAtStart() {
        FDir->WriteText("config/Quendel.ini", "[lang]\r\nlanguage=en\r\n");
        Open();
        // Each plug-in is told once, at start. There is no "reload" line because the tree is read
        // in English from the beginning and Open starts logging after that.
        QCOMPARE(ToQ(ReadLog()), QString("first: SetLang en en\nsecond: SetLang en en\n"));
        QCOMPARE(CheckedItem(Named<QMenu>(*FForm, "LanguageMenu"))->text(), QString("English"));
        QVERIFY(Node("Well 1").isValid());
    }

    // ---------------------------------------------------------------- about window and splash

    void aboutCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Return") << "return";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("OK picture") << "ok";
    }

    void aboutCloses() {
        QFETCH(QString, how);
        Open();
        // Becomes null when the window is destroyed, which tells a window that was really deleted
        // from one that is merely hidden.
        QPointer<QWidget> shown;
        bool okVisible = false;
        QString version;
        // The handler runs while the window is open, so what is checked later is copied into local
        // variables before the key or click closes it.
        WhenModal([&](QWidget* w) {
            shown = w;
            auto* ok = w->findChild<QWidget*>("AboutOk");
            okVisible = ok && ok->isVisible();
            version = w->findChild<QLabel*>("AboutVersion")->text();
            if (how == "enter")
                QTest::keyClick(w, Qt::Key_Enter);
            else if (how == "return")
                QTest::keyClick(w, Qt::Key_Return);
            else if (how == "esc")
                QTest::keyClick(w, Qt::Key_Escape);
            else
                QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(40, 20));
        });
        // Returns once the modal window has closed, so the checks below need no wait.
        Named<QAction>(*FForm, "ActionAbout")->trigger();
        QVERIFY(shown.isNull());  // closed and destroyed
        QVERIFY(okVisible);
        QCOMPARE(version, QString("версия " QD_VERSION));
    }

    void aboutWindow() {
        TAboutForm about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(404, 204));
        QCOMPARE(about.windowTitle(), QString("О программе"));
        QCOMPARE(about.findChild<QLabel*>("AboutTitle")->text(), QString("Программа подготовки отчётов"));

        // The highlighted OK while the pointer is over it.
        QWidget* ok = about.findChild<QWidget*>("AboutOk");
        QWidget* hot = about.findChild<QWidget*>("AboutOkHot");
        QVERIFY(!hot->isVisible());
        // The enter and leave events are sent directly, so the test does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), ok->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(ok, &enter);
        QVERIFY(hot->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(ok, &leave);
        QVERIFY(!hot->isVisible());

        // Dragged by the picture and by its texts.
        for (QWidget* by : {static_cast<QWidget*>(&about), about.findChild<QWidget*>("AboutTitle")}) {
            const QPoint start = about.pos();
            QTest::mousePress(by, Qt::LeftButton, {}, QPoint(10, 10));
            // Built by hand because a move event carries NoButton as its button and the held left
            // button in its buttons. Pressed at (10, 10) and moved to (40, 50), the pointer
            // travels (30, 40), and the window must move by just that. The global position is
            // taken from the widget pressed.
            QMouseEvent move(QEvent::MouseMove, QPointF(40, 50), by->mapToGlobal(QPointF(40, 50)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&about, &move);
            QTest::mouseRelease(by, Qt::LeftButton, {}, QPoint(40, 50));
            QCOMPARE(about.pos(), start + QPoint(30, 40));
        }
        QVERIFY(about.isVisible());

        // Retranslated with the language.
        UseLanguage("en");
        // UseLanguage sets the language; the texts of a window already open are renewed by this
        // call.
        RetranslateWindows();
        QCOMPARE(about.findChild<QLabel*>("AboutTitle")->text(), QString("Report preparation program"));
        QCOMPARE(about.findChild<QLabel*>("AboutVersion")->text(), QString("version " QD_VERSION));
    }

    void splashHasNoOk() {
        std::unique_ptr<TAboutForm> splash = MakeSplash();
        QVERIFY(splash->isVisible());
        // The three parts exist in the splash but are hidden. They are looked up and dereferenced
        // directly, so removing them from the form would crash this test.
        for (const char* name : {"AboutOk", "AboutOkPicture", "AboutOkHot"})
            QVERIFY2(!splash->findChild<QWidget*>(name)->isVisible(), name);
        QVERIFY(splash->findChild<QLabel*>("AboutVersion")->isVisible());
    }

    void aboutHint() {
        Open();
        // Sends the status tip as the menu would when the pointer is over the item, without
        // opening the menu.
        Named<QAction>(*FForm, "ActionAbout")->showStatusText(FForm.get());
        QCOMPARE(FForm->findChild<QLabel*>("HintPanel")->text(), QString("Информация об авторах"));
        Named<QAction>(*FForm, "ActionHelp")->showStatusText(FForm.get());
        QCOMPARE(FForm->findChild<QLabel*>("HintPanel")->text(), QString("Справка"));
        QCOMPARE(Named<QAction>(*FForm, "ActionHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    }

    // ---------------------------------------------------------------- help

    void helpTopic_data() {
        QTest::addColumn<QStringList>("files");  // in the help folder
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("topic");  // relative to the folder; empty: none
        // The Russian page lies at the top of the folder and other languages in a subfolder named
        // by their code.
        const QStringList both{"index.html", "en/index.html"};
        QTest::newRow("English page") << both << "en"
                                      << "en/index.html";
        QTest::newRow("Russian") << both << "ru"
                                 << "index.html";
        QTest::newRow("no page of the language") << both << "de"
                                                 << "index.html";
        // A code is accepted only as a plain folder name. "en/../en" in the row below would lead
        // to an existing page, and still the Russian one is given.
        QTest::newRow("code leading out") << both << ".."
                                          << "index.html";
        QTest::newRow("code with a path") << both << "en/../en"
                                          << "index.html";
        // The fallback goes to Russian and not the other way: an English page alone does not serve
        // for "ru", and the result is empty.
        QTest::newRow("no Russian page") << QStringList{"en/index.html"} << "ru"
                                         << "";
        QTest::newRow("English only") << QStringList{"en/index.html"} << "en"
                                      << "en/index.html";
        QTest::newRow("empty folder") << QStringList() << "en"
                                      << "";
    }

    void helpTopic() {
        QFETCH(QStringList, files);
        QFETCH(QString, lang);
        QFETCH(QString, topic);
        fs::create_directories(FDir->Path("help"));
        for (const QString& f : files) FDir->Write("help/" + FromQ(f), "<html></html>");
        const std::string dir = FDir->Dir("help");
        // The folder's path ends with a separator, so the expected topic is appended directly.
        QCOMPARE(ToQ(HelpTopic(dir, FromQ(lang))), topic.isEmpty() ? QString() : ToQ(dir) + topic);
        QCOMPARE(ToQ(HelpTopic("", FromQ(lang))), QString());
    }

    // The name and text of the message box that `act` shows, answered with OK.
    std::pair<QString, QString> MessageBoxOf(const std::function<void()>& act) {
        // Both stay empty when no window comes up. Though it stands among the private slots, this
        // method takes an argument, so Qt Test does not run it as a test.
        QString name, text;
        WhenModal([&](QWidget* w) {
            name = w->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                text = box->text();
                box->button(QMessageBox::Ok)->click();
            } else {
                // An unexpected window is closed too, as it would otherwise block act() for good.
                // Its text stays empty, so the caller's comparison fails.
                w->close();
            }
        });
        act();
        // The main window takes the keys again, as after any message box.
        FForm->activateWindow();
        // The result is ignored on purpose; the wait is there so that the F1 shortcut reaches the
        // main window in the next step.
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(FForm.get());
        return {name, text};
    }

    void helpCommand() {
        Open();
        const QString help = ToQ(FDir->Path("help"));
        // Without the folder the command says which page it looked for.
        auto [name, text] = MessageBoxOf([&] { Named<QAction>(*FForm, "ActionHelp")->trigger(); });
        QCOMPARE(name, QString("HelpMessage"));
        QCOMPARE(text, "Не удалось открыть справку: файл не найден.\nФайл: " + help +
                           "/index.html\nПапка: " + help);
        QVERIFY(FOpened.isEmpty());

        FDir->Write("help/index.html", "<html></html>");
        FDir->Write("help/en/index.html", "<html></html>");
        Named<QAction>(*FForm, "ActionHelp")->trigger();
        QCOMPARE(FOpened.size(), 1);
        QCOMPARE(FOpened[0], QUrl::fromLocalFile(ToQ(FDir->Path("help/index.html"))));
        // Switches directly and not through the menu. The next F1 must open the English page, and
        // the message further down is in English as well.
        FForm->ApplyLanguage("en");
        QTest::keyClick(FForm.get(), Qt::Key_F1);
        QCOMPARE(FOpened.size(), 2);
        QCOMPARE(FOpened[1], QUrl::fromLocalFile(ToQ(FDir->Path("help/en/index.html"))));

        // No browser takes the page: the box names it and its folder.
        QDesktopServices::setUrlHandler("file", this, "NoSuchSlot");
        // The new pair goes into the variables bound above, whose old values have been checked by
        // now.
        std::tie(name, text) = MessageBoxOf([&] { QTest::keyClick(FForm.get(), Qt::Key_F1); });
        // Put back before the comparisons: one that fails returns at once and would leave the
        // later tests without a working handler.
        QDesktopServices::setUrlHandler("file", this, "OpenUrl");
        QCOMPARE(name, QString("HelpMessage"));
        QCOMPARE(text, "Cannot open the help: no browser was found.\nFile: " + help +
                           "/en/index.html\nFolder: " + help + "/en");
        // Still the two pages from before: the failed attempt did not reach OpenUrl.
        QCOMPARE(FOpened.size(), 2);
    }

    void programHelpFolder() {
        // The help that comes with the program, in both languages.
        for (const char* lang : {"ru", "en"}) {
            // HelpDir() is the program's own folder, not the temporary one, so this test fails
            // when a page is missing from the help that comes with it.
            std::string topic = HelpTopic(HelpDir(), lang);
            QVERIFY2(!topic.empty(), lang);
            QCOMPARE(QString::fromStdString(topic).endsWith(lang == std::string("en") ? "/en/index.html"
                                                                                      : "/help/index.html"),
                     true);
        }
    }
};

// Creates the application object and runs the private slots as tests. The class is defined in this
// .cpp, so the moc output has to be included below it.
QTEST_MAIN(TLangTest)
#include "Lang_test.moc"
