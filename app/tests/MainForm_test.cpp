// The main window, its host services and dialogs, driven offscreen on real data
// directories with real plug-in libraries; message boxes are answered from
// the test.
#include "GeoObj.h"
#include "Main.h"
#include "ObjInsp.h"
#include "ObjTree.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QdPluginHost.h"
#include "QtText.h"
#include "RaceSpans.h"
#include "StationFixtures.h"
#include "WindowTest.h"
#include "misc.h"
#include "plugins.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Answers the next message box with OK, keeping its text.
void AcceptMessage(QString* text = nullptr, QString* title = nullptr) {
    WhenModal([text, title](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        if (text) *text = box->text();
        if (title) *title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
}

// Types text one key event per character (Cyrillic included).
void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

std::vector<Record> Records(uint32_t start, int count, float depth) {
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        Record r;
        r.Time = start + uint32_t(i) * 60;
        r.Height = depth + float(i) * 0.5f;
        r.Operation = 1;
        r.Values.assign(8, 1.0f);
        records.push_back(r);
    }
    return records;
}

// An object with definitions of the test's own.
class TDefinedObject : public TGeoObject {
public:
    TDefinedObject(std::string_view definitions)
        : TGeoObject(nullptr, "/nowhere/"), FDefs(TGPList::LoadFromText(definitions)) {}
    TGPList* GetParamsDefinitions() const override { return FDefs.get(); }

private:
    std::unique_ptr<TGPList> FDefs;
};

}  // namespace

class TMainFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> FDir;
    std::unique_ptr<TMainForm> FForm;
    TFormatSettings FSavedFormats;

    std::string Data() const { return FDir->Path("data"); }
    std::string SettingsFile() const { return FDir->Path("config/Quendel.ini"); }
    std::string Log() const { return FDir->Path("plugins.log"); }

    // Opens the window on the test's data with a settings file holding
    // `settings` (none when null).
    void Open(const char* settings = "", int spanMode = TRaceSpanLoader::smWorker) {
        if (settings) FDir->Write("config/Quendel.ini", settings);
        TMainForm::TOptions o;
        o.SettingsFile = SettingsFile();
        o.PluginsDir = FDir->Dir("program/plugins");
        o.PluginsFallbackDir = FDir->Dir("program");
        o.Defaults.DataPath = Data();
        o.Defaults.ReportsPath = FDir->Path("reports");
        o.SpanMode = spanMode;
        FForm = std::make_unique<TMainForm>(o);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

    QModelIndex Node(const QString& caption) const { return FindNode(FForm->TreeModel(), caption); }

    TGeoObject* Object(const QString& caption) const { return FForm->TreeModel()->Object(Node(caption)); }

    // Picks a node and waits until its object is shown.
    bool Pick(const QString& caption) { return PickNode(*FForm, caption); }

    QModelIndex InspRow(const QString& caption, int column = 1) const {
        TInspectorModel* m = FForm->Inspector()->Model();
        for (int g = 0; g < m->rowCount(); ++g) {
            QModelIndex group = m->index(g, 0);
            if (group.data().toString() == caption) return group;
            for (int r = 0; r < m->rowCount(group); ++r)
                if (m->index(r, 0, group).data().toString() == caption) return m->index(r, column, group);
        }
        return {};
    }

    // Opens the editor of an inspector value.
    QLineEdit* EditValue(const QString& caption) {
        FForm->Inspector()->setCurrentIndex(InspRow(caption));
        QApplication::processEvents();
        return FForm->Inspector()->findChild<QLineEdit*>("InspEditor");
    }

    std::string ReadLog() const { return FileExists(Log()) ? ReadFileBytes(Log()) : std::string(); }

private slots:
    void init() {
        FSavedFormats = FormatSettings();
        FormatSettings().DecimalSeparator = ",";
        FormatSettings().DateSeparator = ".";
        FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        FormatSettings().LongTimeFormat = "hh:nn:ss";
        UseLanguage("ru");
        FDir = std::make_unique<TempDir>();
        qputenv("QD_TEST_PLUGIN_LOG", QByteArray::fromStdString(Log()));

        std::vector<Column> columns = KnownColumns(8);
        FDir->WriteText("data/south/well1/inpgti.ini",
                        "[скважина]\r\nномер=1\r\nплощадь=Южная\r\nзаказчик=Нефтегаз\r\n"
                        "нулевое_давление=1.5\r\nпроектная_глубина=2726\r\nначало_бурения=14.06.2024\r\n"
                        "[колонны]\r\nsize=2\r\n");
        FDir->Write("data/south/well1/inpgti.nbl", OldColumnList(columns));
        FDir->WriteText("data/south/well1/1.rac",
                        "[настройки_рейса]\r\nдолото=III-215.9\r\n"
                        "[данные_отчета]\r\nвремя_ремонта=90\r\n");
        FDir->Write("data/south/well1/1.tim", OldRecords(Records(1700000000, 40, 1500)));
        FDir->WriteText("data/south/well1/2.rac", "[настройки_рейса]\r\nдолото=PDC\r\n");
        FDir->Write("data/south/well1/2.tim", OldRecords(Records(1700090000, 20, 1600)));
        FDir->WriteText("data/south/well2/inpgti.ini", "[скважина]\r\nномер=2\r\nплощадь=Южная\r\n");
        // A hole directory named in Windows-1251 ("Скв 3"), as copied from a station.
        FDir->WriteText("data/\xd1\xea\xe2 3/inpgti.ini", "[скважина]\r\nномер=3\r\nплощадь=Северная\r\n");

        fs::create_directories(FDir->Path("program/plugins"));
        fs::copy_file(QD_TEST_PLUGIN_NO_HOLES, FDir->Path("program/plugins/a_others.so"));
        fs::copy_file(QD_TEST_PLUGIN_HOLES, FDir->Path("program/plugins/b_holes.so"));
        fs::copy_file(QD_TEST_PLUGIN_EXECUTE_THROWS, FDir->Path("program/plugins/c_throws.so"));
    }

    void cleanup() {
        FForm.reset();
        FDir.reset();
        FormatSettings() = FSavedFormats;
        UseLanguage("ru");
    }

    // ---------------------------------------------------------------- settings

    void settings_data() {
        QTest::addColumn<QByteArray>("file");  // null: no settings file; $DATA: the data directory
        QTest::addColumn<QString>("path");  // the data directory taken
        QTest::addColumn<int>("excel");  // the radio group's index
        QTest::addColumn<QString>("written");  // lines the exit writes

        QTest::newRow("missing file") << QByteArray() << "$DATA" << 0 << "путь=$DATA\r\n";
        QTest::newRow("trailing separator")
            << QByteArray("[расположение]\r\nпуть=$DATA/\r\n") << "$DATA" << 0 << "путь=$DATA\r\n";
        QTest::newRow("empty value") << QByteArray("[расположение]\r\nпуть=\r\n") << "" << 0 << "путь=\r\n";
        QTest::newRow("excel 5 written back as 1")
            << QByteArray("[прочее]\r\nexcel=5\r\n") << "$DATA" << 1 << "[прочее]\r\nexcel=1\r\n";
        QTest::newRow("Windows-1251 file")
            << QByteArray::fromStdString(Utf8ToAnsi("[расположение]\r\nпуть=$DATA\r\n")) << "$DATA" << 0
            << "путь=$DATA\r\n";
    }

    void settings() {
        QFETCH(QByteArray, file);
        QFETCH(QString, path);
        QFETCH(int, excel);
        QFETCH(QString, written);
        auto data = [this](QString s) { return FromQ(s.replace("$DATA", ToQ(Data()))); };
        const bool none = file.isNull();
        std::string text = file.replace("$DATA", QByteArray::fromStdString(Data())).toStdString();
        Open(none ? nullptr : text.c_str());
        QCOMPARE(FForm->Path(), data(path));
        QCOMPARE(FForm->PropForm()->ExcelApp(), excel);
        QCOMPARE(std::get<int32_t>(FForm->PluginsHost()->GetParam("EXCEL")), excel);
        // An empty data directory shows nothing rather than a tree of "/".
        QCOMPARE(FForm->TreeModel()->rowCount() == 0, path.isEmpty());
        FForm->close();
        std::string saved = ReadFileBytes(SettingsFile());
        QVERIFY2(saved.find(data(written)) != std::string::npos, saved.c_str());
        QVERIFY(IsValidUtf8(saved));
        for (const char* key : {"language=", "путь_отчетов=", "верх=", "лево=", "ширина=", "высота=",
                                "ширина_дерева=", "высота_параметров=", "excel="})
            QVERIFY2(saved.find(key) != std::string::npos, key);
    }

    void windowAndPanesKeepTheirSizes() {
        Open("[форма]\r\nширина=700\r\nвысота=500\r\nширина_дерева=250\r\nвысота_параметров=150\r\n");
        QCOMPARE(FForm->size(), QSize(700, 500));
        FForm->close();
        TProgramSettings s = ReadProgramSettings(SettingsFile(), {});
        QCOMPARE(s.Width, 700);
        QCOMPARE(s.Height, 500);
        QCOMPARE(s.TreeWidth, 250);
        QCOMPARE(s.ParamsHeight, 150);
    }

    // ---------------------------------------------------------------- tree and selection

    void treeShowsAreasHolesAndRuns() {
        Open();
        TObjTreeModel* m = FForm->TreeModel();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), QString("Площадь \"Северная\""));
        QCOMPARE(m->index(1, 0).data().toString(), QString("Площадь \"Южная\""));
        QModelIndex south = m->index(1, 0);
        QCOMPARE(m->index(0, 0, south).data().toString(), QString("Скважина 2"));
        QCOMPARE(m->index(1, 0, south).data().toString(), QString("Скважина 1"));
        QVERIFY(m->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(204, 255, 255));
        QCOMPARE(m->index(0, 0, south).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Время"));
    }

    void quickSelectionShowsOnlyTheLast() {
        Open();
        QSignalSpy shown(FForm.get(), &TMainForm::ObjectShown);
        for (const char* caption : {"Скважина 1", "Скважина 2", "Рейс 1", "Рейс 2"}) {
            FForm->Tree()->setCurrentIndex(Node(caption));
            QTest::qWait(60);
            QVERIFY(FForm->LoadedObj() == nullptr);
        }
        QVERIFY(QTest::qWaitFor([&] { return FForm->LoadedObj() != nullptr; }, 2000));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(ToQ(FForm->LoadedObj()->Caption()), QString("Рейс 2"));
    }

    void nothingShownAfterReload() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        QVERIFY(FForm->ReportsList()->count() > 0);
        FForm->LoadTree();
        QVERIFY(FForm->LoadedObj() == nullptr);
        QCOMPARE(FForm->Inspector()->Model()->rowCount(), 0);
        QCOMPARE(FForm->ReportsList()->count(), 0);
        QVERIFY(!FForm->Tree()->currentIndex().isValid());
        QTest::qWait(400);
        QVERIFY(FForm->LoadedObj() == nullptr);
        QCOMPARE(FForm->findChild<QLabel*>("ParamsTitle")->text(), QString("Параметры: "));
    }

    // A link back to the data directory is not searched again; the status bar
    // says so, and its button lists the place and the reason.
    void skippedPlacesShownInTheStatusBar() {
        Open();
        auto* button = FForm->findChild<QToolButton*>("SkippedButton");
        QVERIFY(button && button->isHidden());
        fs::create_directory_symlink(Data(), FDir->Path("data/south/back"));
        FForm->LoadTree();
        QVERIFY(!button->isHidden());
        QCOMPARE(button->text(), QString("Пропущено при загрузке: 1"));
        QString details;
        WhenModal([&details](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            details = box->informativeText();
            box->button(QMessageBox::Ok)->click();
        });
        button->click();
        // The reason in the interface's language.
        QVERIFY(details.contains("south/back") && details.contains("содержащую папку данных"));
        fs::remove(FDir->Path("data/south/back"));
        FForm->LoadTree();
        QVERIFY(button->isHidden());
    }

    void namesFromDiskAreReadable() {
        Open();
        QVERIFY(Pick("Скважина 3"));
        QVERIFY(FForm->findChild<QLabel*>("PathPanel")->text().endsWith("/Скв 3/"));
        // Chosen as shown in the settings dialog, the directory is found by its real bytes.
        WhenModal([this](QWidget* w) {
            w->findChild<QLineEdit*>("DataDirLine")->setText(ToQ(Data() + "/Скв 3"));
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QCOMPARE(FForm->Path(), Data() + "/\xd1\xea\xe2 3");
        QVERIFY(Node("Скважина 3").isValid());
        QVERIFY(!Node("Скважина 1").isValid());
    }

    // ---------------------------------------------------------------- inspector

    void valuesShownByType() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        QCOMPARE(InspRow("Время ремонта, ч:мин").data().toString(), QString("01:30"));
        QCOMPARE(InspRow("Тип долота").data().toString(), QString("III-215.9"));

        // Read-only items: hours and minutes formatted, anything else as stored.
        TDefinedObject obj(
            "[Группа]\nвремя=Время,раздел,1,ЧасыМинуты\nплотность=Плотность,раздел,1,Вещественное\n"
            "дата=Дата,раздел,0,ДатаВремя\n");
        obj.SetParam("время", "90");
        obj.SetParam("плотность", "1.2");
        obj.SetParam("дата", "15.03.2024 12:30:00");  // shown in the interface's form
        FForm->Inspector()->Fill(&obj, {});
        QCOMPARE(InspRow("Время").data().toString(), QString("01:30"));
        QCOMPARE(InspRow("Плотность").data().toString(), QString("1.2"));
        QCOMPARE(InspRow("Дата").data().toString(), QString("15.03.2024 12:30"));
        QVERIFY(!(InspRow("Время").flags() & Qt::ItemIsEditable));
        QVERIFY(!(InspRow("Плотность").flags() & Qt::ItemIsEditable));
        QVERIFY(InspRow("Дата").flags() & Qt::ItemIsEditable);
        FForm->Inspector()->Clear();
    }

    // A run without records shows no span, though its stored values stay.
    void runWithoutRecordsShowsNoSpan() {
        FDir->WriteText("data/south/well2/5.rac", "[настройки_рейса]\r\nдолото=PDC\r\n");
        Open();
        QVERIFY(Pick("Рейс 5"));
        for (const char* caption : {"Начало рейса", "Окончание рейса", "Начальная глубина, м",
                                    "Конечная глубина, м", "Механическая скорость, м/ч", "Скорость СПО, м/с"})
            QVERIFY2(InspRow(caption).data().toString().isEmpty(), caption);
        QCOMPARE(InspRow("Номер рейса").data().toString(), QString("5"));
        QVERIFY(Pick("Рейс 1"));
        QVERIFY(!InspRow("Начало рейса").data().toString().isEmpty());
    }

    void editSavedWhenTheObjectIsLeft() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        QLineEdit* customer = EditValue("Заказчик");
        QVERIFY(customer);
        customer->clear();
        TypeText(customer, "Газпром бурение");
        FForm->close();
        std::string ini = FDir->ReadAnsi("data/south/well1/inpgti.ini");
        QVERIFY2(ini.find("заказчик=Газпром бурение\r\n") != std::string::npos, ini.c_str());
    }

    // Typed text that does not read is refused with a message and the stored
    // value kept; what reads is stored in the station's form.
    void typedValuesCheckedByType_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");  // the line of inpgti.ini after leaving the hole
        QTest::addColumn<bool>("refused");
        QTest::newRow("grouped digits") << "Проектная глубина, м"
                                        << "3 250,5"
                                        << "проектная_глубина=3250,50" << false;
        QTest::newRow("with the unit") << "Проектная глубина, м"
                                       << "3250,5 м"
                                       << "проектная_глубина=3250,50" << false;
        QTest::newRow("not a number") << "Проектная глубина, м"
                                      << "abc"
                                      << "проектная_глубина=2726" << true;
        QTest::newRow("other unit") << "Проектная глубина, м"
                                    << "3 км"
                                    << "проектная_глубина=2726" << true;
        QTest::newRow("integer as text") << "Число колонн"
                                         << "три"
                                         << "size=2" << true;
        QTest::newRow("integer with fraction") << "Число колонн"
                                               << "2,5"
                                               << "size=2" << true;
        QTest::newRow("outside the code page") << "Заказчик"
                                               << "Нефть³"
                                               << "заказчик=Нефтегаз" << true;
        QTest::newRow("date in the station form") << "Начало бурения"
                                                  << "18.06.2024"
                                                  << "начало_бурения=18.06.2024" << false;
    }

    void typedValuesCheckedByType() {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(bool, refused);
        Open();
        QVERIFY(Pick("Скважина 1"));
        FForm->Inspector()->Model()->setData(InspRow(caption), typed);
        QString message;
        if (refused) AcceptMessage(&message);
        QVERIFY(Pick("Скважина 2"));
        if (refused) {
            QVERIFY(QTest::qWaitFor([&] { return !message.isEmpty(); }, 3000));
            QVERIFY2(message.contains(typed.right(1)), FromQ(message).c_str());
        }
        std::string ini = FDir->ReadAnsi("data/south/well1/inpgti.ini");
        QVERIFY2(ini.find(FromQ(line) + "\r\n") != std::string::npos, ini.c_str());
    }

    // Under a desktop whose short date is "m/d/yy", the calendar's choice is
    // still written in the station's form and shown in the interface's.
    void dateEditedInTheCalendarKeepsTheStationForm() {
        FormatSettings().ShortDateFormat = "m/d/yy";
        FormatSettings().DateSeparator = "/";
        Open();
        QVERIFY(Pick("Скважина 1"));
        QCOMPARE(InspRow("Начало бурения").data().toString(), QString("14.06.2024"));
        FForm->Inspector()->setCurrentIndex(InspRow("Начало бурения"));
        QApplication::processEvents();
        auto* editor = FForm->Inspector()->findChild<QDateTimeEdit*>("InspDateEditor");
        QVERIFY(editor);
        QCOMPARE(editor->date(), QDate(2024, 6, 14));
        QCOMPARE(editor->displayFormat(), QString("dd'.'MM'.'yyyy"));
        editor->setDate(QDate(2024, 6, 18));
        QVERIFY(Pick("Скважина 2"));
        std::string ini = FDir->ReadAnsi("data/south/well1/inpgti.ini");
        QVERIFY2(ini.find("начало_бурения=18.06.2024\r\n") != std::string::npos, ini.c_str());
        QVERIFY(Pick("Скважина 1"));
        QCOMPARE(InspRow("Начало бурения").data().toString(), QString("18.06.2024"));
    }

    void holeCaptionFollowsItsNumber() {
        Open();
        QVERIFY(Pick("Скважина 2"));
        QLineEdit* number = EditValue("Номер скважины");
        QVERIFY(number);
        number->setText("77");
        FForm->Inspector()->CommitEdit();
        QVERIFY(Node("Скважина 77").isValid());
        QCOMPARE(FForm->findChild<QLabel*>("ParamsTitle")->text(), QString("Параметры: Скважина 77"));
    }

    void failingSaveKeepsTheEdit() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        QLineEdit* customer = EditValue("Заказчик");
        QVERIFY(customer);
        customer->setText("Новый");
        std::string before = ReadFileBytes(FDir->Path("data/south/well1/inpgti.ini"));
        QString text, title;
        {
            TFileSizeLimit full(16);  // the disk is full
            AcceptMessage(&text, &title);
            FForm->Tree()->setCurrentIndex(Node("Скважина 2"));
            QVERIFY(QTest::qWaitFor([&] { return !title.isEmpty(); }, 3000));
        }
        QCOMPARE(title, QString("Ошибка:"));
        QVERIFY2(text.contains("Скважина 1"), FromQ(text).c_str());
        TGeoObject* hole = Object("Скважина 1");
        QCOMPARE(FForm->LoadedObj(), hole);
        QVERIFY(hole->Modified());
        QCOMPARE(hole->GetParam("заказчик"), std::string("Новый"));
        QCOMPARE(FForm->TreeModel()->Object(FForm->Tree()->currentIndex()), hole);
        QCOMPARE(ReadFileBytes(FDir->Path("data/south/well1/inpgti.ini")), before);
        // With room on the disk again, leaving the hole saves it.
        QVERIFY(Pick("Скважина 2"));
        QVERIFY(FDir->ReadAnsi("data/south/well1/inpgti.ini").find("заказчик=Новый") != std::string::npos);
    }

    void groupCollapseRememberedFromRunsOnly() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        FForm->Inspector()->collapse(InspRow("Расчётные", 0));
        QVERIFY(Pick("Рейс 2"));
        QVERIFY(!FForm->Inspector()->isExpanded(InspRow("Расчётные", 0)));
        QVERIFY(FForm->Inspector()->isExpanded(InspRow("Рейс", 0)));

        QVERIFY(Pick("Скважина 1"));
        FForm->Inspector()->collapse(InspRow("Датчики", 0));
        QVERIFY(Pick("Скважина 2"));
        QVERIFY(FForm->Inspector()->isExpanded(InspRow("Датчики", 0)));
    }

    void wheelScrollsTheInspectorOneLine() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        FForm->resize(500, 420);
        QApplication::processEvents();
        QScrollBar* bar = FForm->Inspector()->verticalScrollBar();
        QVERIFY(bar->maximum() > 2);
        QWidget* viewport = FForm->Inspector()->viewport();
        QPoint at = viewport->rect().center();
        QWheelEvent down(at, viewport->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        QCOMPARE(bar->value(), 1);
        QWheelEvent up(at, viewport->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &up);
        QCOMPARE(bar->value(), 0);
    }

    // ---------------------------------------------------------------- reports

    void verbsOfThePluginsThatTakeTheObject() {
        Open();
        QCOMPARE(FForm->Plugins()->Count(), 3);
        QVERIFY(Pick("Скважина 1"));
        QListWidget* list = FForm->ReportsList();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Для скважин"));
        QCOMPARE(list->item(0)->data(Qt::UserRole).toUInt(), 1u << 16);
        QCOMPARE(list->item(1)->data(Qt::UserRole).toUInt(), 2u << 16);
        QVERIFY(list->item(0)->isSelected());
        QVERIFY(FForm->ActionShowReport()->isEnabled());
        FForm->ActionShowReport()->trigger();
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 1\n"));

        QVERIFY(Pick("Рейс 2"));
        QCOMPARE(list->item(0)->text(), QString("Не для скважин"));
        // Enter in the list runs the selected verb.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 1\nothers: verb 0 Рейс 2\n"));

        FForm->LoadTree();
        QVERIFY(!FForm->ActionShowReport()->isEnabled());
    }

    void raisingVerbLeavesTheWindowUsable() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        QListWidget* list = FForm->ReportsList();
        list->setCurrentRow(1);  // the throwing plug-in's verb
        QString text, title;
        AcceptMessage(&text, &title);
        FForm->ActionShowReport()->trigger();
        QCOMPARE(title, QString("Ошибка:"));
        QCOMPARE(text, QString("Нет данных для отчёта по рейсу"));
        QVERIFY(FForm->isEnabled());
        QVERIFY(!FForm->ProgressForm()->isVisible());
        QVERIFY(Pick("Скважина 2"));
        list->setCurrentRow(0);
        FForm->ActionShowReport()->trigger();
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 2\n"));
    }

    void hintsAndUnhandledExceptions() {
        Open();
        // The long part of a hint goes into status panel 0.
        QStatusTipEvent tip("О программе...|Информация об авторах");
        QApplication::sendEvent(FForm.get(), &tip);
        QCOMPARE(FForm->findChild<QLabel*>("HintPanel")->text(), QString("Информация об авторах"));
        QStatusTipEvent plain("Выход");
        QApplication::sendEvent(FForm.get(), &plain);
        QCOMPARE(FForm->findChild<QLabel*>("HintPanel")->text(), QString("Выход"));

        // An exception escaping an event handler is shown and the program goes on.
        QString text, title;
        AcceptMessage(&text, &title);
        QTimer::singleShot(0, FForm.get(), [] { throw Exception("Сбой обработчика"); });
        QVERIFY(QTest::qWaitFor([&] { return !title.isEmpty(); }, 3000));
        QCOMPARE(title, QString("Ошибка:"));
        QCOMPARE(text, QString("Сбой обработчика"));
        QVERIFY(Pick("Скважина 1"));
    }

    // ---------------------------------------------------------------- host services

    void progressServices() {
        Open();
        TqdPluginHost* host = FForm->PluginsHost();
        TProgressForm* progress = FForm->ProgressForm();
        QVERIFY(host->UserAbort());  // no progress shown

        host->StartProgress("Отчёт по рейсу");
        QVERIFY(progress->isVisible());
        QVERIFY(!FForm->isEnabled());
        QCOMPARE(progress->Text(), QString("Отчёт по рейсу"));
        QVERIFY(!host->UserAbort());
        host->UpdateProgress(150, "");
        QCOMPARE(progress->Progress(), 100);
        QCOMPARE(progress->Text(), QString("Отчёт по рейсу"));
        host->UpdateProgress(-5, "Дни");
        QCOMPARE(progress->Progress(), 0);
        QCOMPARE(progress->Text(), QString("Дни"));
        // Esc cancels: the window closes, the main window takes input again.
        QTest::keyClick(progress, Qt::Key_Escape);
        QVERIFY(host->UserAbort());
        QVERIFY(FForm->isEnabled());
        QVERIFY(!progress->isVisible());

        host->StartProgress("");
        QCOMPARE(progress->Text(), QString("Дни"));
        progress->findChild<QPushButton*>("ProgressCancel")->click();
        QVERIFY(host->UserAbort());
        host->StartProgress("");
        host->DoneProgress();
        QVERIFY(FForm->isEnabled());
        QVERIFY(progress->Aborted());
    }

    void hostParameters() {
        Open("[прочее]\r\nexcel=0\r\n");
        TqdPluginHost* host = FForm->PluginsHost();
        for (const char* name : {"EXCEL", "excel", "Excel"})
            QCOMPARE(std::get<int32_t>(host->GetParam(name)), 0);
        for (const char* name : {"EXCEL2", "", "XLS"}) QVERIFY(VarIsNull(host->GetParam(name)));
        QCOMPARE(host->GetCurrentLocale(), std::string("ru"));
        QVERIFY(host->TemplatesPath().size() > 0 && host->TemplatesPath().back() == '/');
        QCOMPARE(host->SavePath(), FDir->Path("reports"));
        QVERIFY(DirectoryExists(FDir->Path("reports")));
    }

    // ---------------------------------------------------------------- settings dialog

    void settingsDialogTakesOverOnOk() {
        Open();
        FDir->WriteText("other/well9/inpgti.ini", "[скважина]\r\nномер=9\r\nплощадь=Дальняя\r\n");
        WhenModal([this](QWidget* w) {
            w->findChild<QLineEdit*>("DataDirLine")->setText(ToQ(FDir->Path("other") + "/"));
            w->findChild<QLineEdit*>("ReportsDirLine")->setText(ToQ(FDir->Path("new/reports")));
            w->findChild<QAbstractButton*>("CalcRadio")->click();
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QCOMPARE(FForm->Path(), FDir->Path("other"));
        QVERIFY(DirectoryExists(FDir->Path("new/reports")));
        QVERIFY(Node("Скважина 9").isValid());
        TProgramSettings s = ReadProgramSettings(SettingsFile(), {});
        QCOMPARE(s.DataPath, FDir->Path("other"));
        QCOMPARE(s.ReportsPath, FDir->Path("new/reports"));
        QCOMPARE(s.Excel, 1);
    }

    void settingsDialogCancelKeepsTheControls() {
        Open();
        WhenModal([this](QWidget* w) {
            w->findChild<QLineEdit*>("DataDirLine")->setText("/typed/but/cancelled");
            w->findChild<QAbstractButton*>("CalcRadio")->click();
            w->findChild<QAbstractButton*>("PropCancel")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QCOMPARE(FForm->Path(), Data());
        QCOMPARE(ReadFileBytes(SettingsFile()), std::string());
        // The radio group is the setting itself; the field shows what was typed.
        QCOMPARE(std::get<int32_t>(FForm->PluginsHost()->GetParam("EXCEL")), 1);
        QCOMPARE(FForm->PropForm()->DataDir(), QString("/typed/but/cancelled"));
    }

    // ---------------------------------------------------------------- spans

    void spansOfVisibleRunsWithoutTheirRecords_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("window thread") << int(TRaceSpanLoader::smWindowThread);
        QTest::newRow("worker") << int(TRaceSpanLoader::smWorker);
    }

    void spansOfVisibleRunsWithoutTheirRecords() {
        QFETCH(int, mode);
        Open("", mode);
        FForm->Tree()->expandAll();
        auto* r1 = dynamic_cast<TRace*>(Object("Рейс 1"));
        auto* r2 = dynamic_cast<TRace*>(Object("Рейс 2"));
        QVERIFY(r1 && r2);
        QVERIFY(QTest::qWaitFor([&] { return FForm->TreeModel()->Span(r1) && FForm->TreeModel()->Span(r2); },
                                5000));
        QModelIndex run = Node("Рейс 1");
        // Station second 1700000000 is 13.11.2023 22:13:20; 40 records a minute apart.
        QCOMPARE(run.siblingAtColumn(1).data().toString(), QString("13.11 22:13 - 13.11 22:52"));
        QCOMPARE(run.siblingAtColumn(2).data().toString(), QString("1500,00 - 1519,50"));
        QVERIFY(r1->MeasuresList() == nullptr);
        QVERIFY(r2->MeasuresList() == nullptr);

        // A reload while spans are being taken drops what belongs to the old tree.
        FForm->LoadTree();
        FForm->Tree()->expandAll();
        FForm->LoadTree();
        FForm->Tree()->expandAll();
        auto* again = dynamic_cast<TRace*>(Object("Рейс 2"));
        QVERIFY(
            QTest::qWaitFor([&] { return FForm->TreeModel()->Span(again) && FForm->Spans()->Idle(); }, 5000));
        QCOMPARE(FForm->TreeModel()->Span(again)->Records, 20);
    }
};

int main(int argc, char** argv) {
    TQdApplication app(argc, argv);
    qRegisterMetaType<TGeoObject*>("TGeoObject*");
    TMainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainForm_test.moc"
