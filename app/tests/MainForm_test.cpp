// The main window, its host services and dialogs, driven offscreen on real data
// directories with real plug-in libraries; message boxes are answered from
// the test.
#include "Colors.h"
#include "GeoObj.h"
#include "Main.h"
#include "ObjInsp.h"
#include "ObjTree.h"
#include "ProgressF.h"
#include "PropF.h"
#include "QdPluginHost.h"
#include "QtText.h"
#include "RaceSpanLoader.h"
#include "ScreenFit.h"
#include "StationFixtures.h"
#include "WindowTest.h"
#include "misc.h"
#include "plugins.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Answers the next message box with OK, keeping its text.
void AcceptMessage(QString* text = nullptr, QString* title = nullptr) {
    // The handler is registered before the action that opens the box, because a modal box does not
    // return to its caller until it is answered. The text and title are copied before the click,
    // which closes the box. Both pointers have to stay valid until then, so callers pass locals
    // that outlive the wait. A modal widget that is not a message box is left unanswered.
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
    // The key code is 0, so the receiving widget has nothing but the event's text to go by.
    // sendEvent delivers at once, so the widget has handled the whole text when the function
    // returns and callers can compare results right after it. The loop runs over UTF-16 units, so
    // a character outside the basic plane would arrive as two events.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Builds count records one minute apart, each half a metre deeper than the one before.
// Records(1700000000, 40, 1500) ends at 39 * 60 = 2340 seconds after the start and at 1500 + 39 *
// 0.5 = 1519.5 metres. The span test compares with exactly these ends, so changing a step here
// changes its expected strings. A count of 0 gives an empty list.
std::vector<Record> Records(uint32_t start, int count, float depth) {
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        Record r;
        r.Time = start + uint32_t(i) * 60;
        r.Height = depth + float(i) * 0.5f;
        r.Operation = 1;
        // Eight values a record, the same count as the columns init() asks of KnownColumns for the
        // hole's column list; keep the two in step.
        r.Values.assign(8, 1.0f);
        records.push_back(r);
    }
    return records;
}

// An object with definitions of the test's own.
class TDefinedObject : public TGeoObject {
public:
    // The definitions are parsed in the constructor, so a test can give the inspector a group of
    // its own without a file on disk. In a line such as "время=Время,раздел,1,ЧасыМинуты" the key
    // comes first, then caption, section, a flag and the type; the tests show items with flag 1 as
    // read-only and those with 0 as editable.
    TDefinedObject(std::string_view definitions)
        : TGeoObject(nullptr, "/nowhere/"), FDefs(TGPList::LoadFromText(definitions)) {}
    // The list stays owned by this object; the pointer is good only while the object lives.
    TGPList* GetParamsDefinitions() const override { return FDefs.get(); }

private:
    std::unique_ptr<TGPList> FDefs;
};

}  // namespace

class TMainFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> FDir;
    // Declared after FDir and so destroyed before it: the window goes while the directory it works
    // on still exists. cleanup() keeps the same order.
    std::unique_ptr<TMainForm> FForm;
    // The format settings are shared by the whole process, so a test's changes would carry over to
    // the next one without this copy.
    TFormatSettings FSavedFormats;

    std::string Data() const { return FDir->Path("data"); }
    std::string SettingsFile() const { return FDir->Path("config/Quendel.ini"); }
    std::string Log() const { return FDir->Path("plugins.log"); }

    // Opens the window on the test's data with a settings file holding
    // `settings` (none when null). A picked row shows its object after
    // `selectionDelayMs`: sooner than for the user, but for the test of the
    // delay itself, so that the tests do not wait for it.
    void Open(const char* settings = "", int spanMode = TRaceSpanLoader::smWorker,
              int selectionDelayMs = 10) {
        if (settings) FDir->Write("config/Quendel.ini", settings);
        TMainForm::TOptions o;
        o.SettingsFile = SettingsFile();
        o.PluginsDir = FDir->Dir("program/plugins");
        o.PluginsFallbackDir = FDir->Dir("program");
        o.Defaults.DataPath = Data();
        o.Defaults.ReportsPath = FDir->Path("reports");
        o.SpanMode = spanMode;
        o.SelectionDelayMs = selectionDelayMs;
        FForm = std::make_unique<TMainForm>(o);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QVERIFY(WaitForTree(*FForm));
    }

    // Looks the node up afresh at each call. A plain model index is not kept up to date when the
    // model changes, so tests ask again after a reload or a find instead of storing one. A caption
    // that is not in the tree gives an invalid index, which tests also use to show that a node is
    // gone.
    QModelIndex Node(const QString& caption) const { return FindNode(FForm->TreeModel(), caption); }

    // The captions of the rows the tree shows, top to bottom.
    QStringList ShownRows() const {
        QStringList rows;
        for (QModelIndex i = FForm->TreeModel()->index(0, 0); i.isValid();
             i = TreeView(*FForm)->indexBelow(i))
            rows << i.data().toString();
        return rows;
    }

    // The object belongs to the tree that is loaded now; after ReloadTree it has to be fetched
    // again.
    TGeoObject* Object(const QString& caption) const { return FForm->TreeModel()->Object(Node(caption)); }

    // Picks a node and waits until its object is shown.
    bool Pick(const QString& caption) { return PickNode(*FForm, caption); }

    QModelIndex InspRow(const QString& caption, int column = 1) const {
        TInspectorModel* m = Inspector(*FForm)->Model();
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
        Inspector(*FForm)->setCurrentIndex(InspRow(caption));
        QApplication::processEvents();
        return Inspector(*FForm)->findChild<QLineEdit*>("InspEditor");
    }

    // A missing log reads as empty, which is the state before a plug-in has written to it.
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
        fs::copy_file(ProgramDir() + QD_TEST_PLUGIN_NO_HOLES, FDir->Path("program/plugins/a_others.so"));
        fs::copy_file(ProgramDir() + QD_TEST_PLUGIN_HOLES, FDir->Path("program/plugins/b_holes.so"));
        fs::copy_file(ProgramDir() + QD_TEST_PLUGIN_EXECUTE_THROWS,
                      FDir->Path("program/plugins/c_throws.so"));
    }

    void cleanup() {
        // The window goes first, while its directory and the formats it was opened with are still
        // there; only then are the files removed and the shared settings put back.
        FForm.reset();
        FDir.reset();
        FormatSettings() = FSavedFormats;
        UseLanguage("ru");
    }

    // ---------------------------------------------------------------- settings

    void settings_data() {
        // The rows write $DATA instead of a path because Qt Test calls this function before init()
        // has made the temporary directory. The settings test puts the real path in.
        QTest::addColumn<QByteArray>("file");  // null: no settings file; $DATA: the data directory
        QTest::addColumn<QString>("path");  // the data directory taken
        QTest::addColumn<int>("excel");  // the radio group's index
        QTest::addColumn<QString>("written");  // lines the exit writes

        // A first start makes reports with LibreOffice.
        QTest::newRow("missing file") << QByteArray() << "$DATA" << 1 << "[прочее]\r\nexcel=1\r\n";
        QTest::newRow("file without the key")
            << QByteArray("[расположение]\r\nпуть=$DATA\r\n") << "$DATA" << 0 << "[прочее]\r\nexcel=0\r\n";
        // The expected line includes its line end, so "путь=$DATA/" would not match: the separator
        // must be gone from the saved file, and from Path() as well.
        QTest::newRow("trailing separator")
            << QByteArray("[расположение]\r\nпуть=$DATA/\r\n") << "$DATA" << 0 << "путь=$DATA\r\n";
        QTest::newRow("empty value") << QByteArray("[расположение]\r\nпуть=\r\n") << "" << 0 << "путь=\r\n";
        QTest::newRow("excel 5 written back as 1")
            << QByteArray("[прочее]\r\nexcel=5\r\n") << "$DATA" << 1 << "[прочее]\r\nexcel=1\r\n";
        // The file is read as Windows-1251 although the program writes UTF-8; the test checks for
        // every row that what the exit wrote is valid UTF-8.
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
        // Null is noted here because the std::string made below cannot tell a missing file from an
        // empty one.
        const bool none = file.isNull();
        std::string text = file.replace("$DATA", QByteArray::fromStdString(Data())).toStdString();
        Open(none ? nullptr : text.c_str());
        QCOMPARE(FForm->Path(), data(path));
        QCOMPARE(FForm->PropForm()->ExcelApp(), excel);
        // The dialog's radio group and the parameter plug-ins ask for must give the same number,
        // or a report would be made for another program than the one chosen.
        QCOMPARE(std::get<int32_t>(FForm->PluginsHost()->GetParam("EXCEL")), excel);
        // An empty data directory shows nothing rather than a tree of "/".
        QCOMPARE(FForm->TreeModel()->rowCount() == 0, path.isEmpty());
        // The settings are written when the window closes, so the file is read only after this.
        // The window object itself lives on until cleanup().
        FForm->close();
        std::string saved = ReadFileBytes(SettingsFile());
        QVERIFY2(saved.find(data(written)) != std::string::npos, saved.c_str());
        QVERIFY(IsValidUtf8(saved));
        for (const char* key : {"language=", "путь_отчетов=", "верх=", "лево=", "ширина=", "высота=",
                                "ширина_дерева=", "высота_параметров=", "excel="})
            QVERIFY2(saved.find(key) != std::string::npos, key);
    }

    // The parameters pane's height follows the reports list (panesAtTheirSizes).
    void windowAndPanesKeepTheirSizes() {
        Open("[форма]\r\nширина=700\r\nвысота=500\r\nширина_дерева=380\r\nвысота_параметров=150\r\n");
        QCOMPARE(FForm->size(), QSize(700, 500));
        FForm->close();
        // Read with empty defaults, so the sizes compared below have to come from the file and not
        // from values the program falls back on.
        TProgramSettings s = ReadProgramSettings(SettingsFile(), {});
        QCOMPARE(s.Width, 700);
        QCOMPARE(s.Height, 500);
        QCOMPARE(s.TreeWidth, 380);
        // Compared with the splitter and not with the stored 150, which the reports list
        // overrides. The closed window still exists, so its splitter can be asked.
        QCOMPARE(s.ParamsHeight, FForm->findChild<QSplitter*>("ParamsSplitter")->sizes().value(0));
    }

    // A stored tree pane narrower than its columns need is widened to what
    // they need, up to half the window; a wider one is kept.
    void treePaneFitsItsColumns_data() {
        QTest::addColumn<int>("fontPixels");  // of the tree; 0: the desktop's
        QTest::addColumn<int>("stored");  // "ширина_дерева"; -1: none
        QTest::addColumn<QString>(
            "expected");  // "half" the window, the "stored" width, or "fits" the columns
        // The test opens an 800 pixel window, so half is 400. A stored 250 is raised to 400, a
        // stored 520 is already wider and stays, and with the small font the result has to lie
        // between 150 and 400. The "half" rows rely on columns that need at least 400 pixels in
        // the desktop's font.
        QTest::newRow("narrower, widened up to half the window") << 0 << 250 << "half";
        QTest::newRow("none stored, the default widened") << 0 << -1 << "half";
        QTest::newRow("wider, kept") << 0 << 520 << "stored";
        QTest::newRow("narrower, widened to what a small font needs") << 5 << 150 << "fits";
    }

    void treePaneFitsItsColumns() {
        QFETCH(int, fontPixels);
        QFETCH(int, stored);
        QFETCH(QString, expected);
        // The desktop's font again after the test, however it ends.
        struct TFontBack {
            QFont Font = QApplication::font("QTreeView");
            ~TFontBack() { QApplication::setFont(Font, "QTreeView"); }
        } back;
        const QFont& desktop = back.Font;
        if (fontPixels > 0) {
            QFont small = desktop;
            small.setPixelSize(fontPixels);
            QApplication::setFont(small, "QTreeView");
        }
        std::string settings = "[форма]\r\nширина=800\r\nвысота=560\r\n";
        if (stored > 0) settings += "ширина_дерева=" + std::to_string(stored) + "\r\n";
        Open(settings.c_str());
        const int pane = FForm->findChild<QSplitter*>("TreeSplitter")->sizes().value(0);
        if (expected == "half") QCOMPARE(pane, FForm->width() / 2);
        if (expected == "stored") QCOMPARE(pane, stored);
        if (expected != "fits") return;
        QVERIFY2(pane > stored && pane < FForm->width() / 2, qPrintable(QString::number(pane)));
        // The time and depth of a run show whole, without scrolling sideways.
        QTreeView* tree = TreeView(*FForm);
        tree->expandAll();
        auto* run = dynamic_cast<TRace*>(Object("Рейс 1"));
        QVERIFY(QTest::qWaitFor([&] { return FForm->TreeModel()->Span(run) != nullptr; }, 5000));
        const QFontMetrics fm(tree->font());
        QHeaderView* header = tree->header();
        const QModelIndex row = Node("Рейс 1");
        QVERIFY(header->sectionSize(1) > fm.horizontalAdvance(row.siblingAtColumn(1).data().toString()));
        QVERIFY(header->sectionPosition(2) + fm.horizontalAdvance(row.siblingAtColumn(2).data().toString()) <
                tree->viewport()->width());
        QCOMPARE(tree->horizontalScrollBar()->maximum(), 0);
    }

    // ---------------------------------------------------------------- layout

    // The captions' column is as wide as the longest caption of the object,
    // up to half the view; a longer caption is elided, whole in its tool tip.
    void inspectorCaptionsFitTheirColumn_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("half");
        QTest::newRow("short") << "Площадь" << false;
        QTest::newRow("longer than half the view")
            << "Площадь (месторождение), на которой пробурена скважина, по проекту разработки" << true;
    }

    void inspectorCaptionsFitTheirColumn() {
        QFETCH(QString, caption);
        QFETCH(bool, half);
        Open("[форма]\r\nширина=792\r\nвысота=585\r\n");
        TDefinedObject obj(FromQ("[Группа]\nа=\"" + caption + "\",раздел,0,Строка\nб=Б,раздел,0,Строка\n"));
        TObjInspector* inspector = Inspector(*FForm);
        inspector->Fill(&obj, {});
        const int column = inspector->header()->sectionSize(0);
        const int halfView = inspector->viewport()->width() / 2;
        const int text =
            inspector->indentation() + QFontMetrics(inspector->font()).horizontalAdvance(caption);
        if (half) {
            QCOMPARE(column, halfView);
        } else {
            QVERIFY2(column > text && column < halfView, qPrintable(QString("%1 %2").arg(column).arg(text)));
        }
        QCOMPARE(InspRow(caption, 0).data(Qt::ToolTipRole).toString(), caption);
        inspector->Clear();
    }

    // Computed values read at a contrast of at least 4.5:1 (WCAG 2) against
    // the inspector's base and still differ from the editable ones.
    void readOnlyValuesReadable() {
        Open();
        TDefinedObject obj("[Группа]\nвремя=Время,раздел,1,ЧасыМинуты\nимя=Имя,раздел,0,Строка\n");
        obj.SetParam("время", "888");
        obj.SetParam("имя", "888");
        TObjInspector* inspector = Inspector(*FForm);
        inspector->Fill(&obj, {});
        inspector->setCurrentIndex({});
        QApplication::processEvents();
        const QImage shot = inspector->viewport()->grab().toImage();
        // The darkest pixel of a value cell is its text's colour.
        auto textColour = [&](const QString& caption) {
            const QRect cell = inspector->visualRect(InspRow(caption));
            QColor darkest = Qt::white;
            for (int y = cell.top(); y < cell.bottom(); ++y)
                for (int x = cell.left(); x < cell.right(); ++x)
                    if (shot.pixelColor(x, y).lightness() < darkest.lightness())
                        darkest = shot.pixelColor(x, y);
            return darkest;
        };
        const QColor base = inspector->palette().color(QPalette::Base);
        const QColor computed = textColour("Время"), editable = textColour("Имя");
        const double ratio = colors::ContrastRatio(computed, base);
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QString("%1 on %2: %3").arg(computed.name(), base.name()).arg(ratio)));
        QVERIFY2(computed.lightness() > editable.lightness(),
                 qPrintable(computed.name() + " " + editable.name()));
        // The same holds for a dark theme's palette.
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        QVERIFY(colors::ContrastRatio(colors::ReadOnlyText(dark), dark.color(QPalette::Base)) >= 4.5);
        QCOMPARE(colors::ContrastRatio(Qt::white, Qt::black), 21.0);
        inspector->Clear();
    }

    // The reports pane is as high as its entries, rows of 32 pixels (two at
    // least), whatever height the settings stored; the inspector takes the
    // rest, also when the window changes. At the smallest window each side
    // keeps 150 pixels.
    void panesAtTheirSizes_data() {
        QTest::addColumn<QString>("settings");
        QTest::newRow("none stored") << "";
        QTest::newRow("old default stored") << "[форма]\r\nвысота_параметров=233\r\n";
        QTest::newRow("large stored") << "[форма]\r\nвысота_параметров=480\r\n";
    }

    void panesAtTheirSizes() {
        QFETCH(QString, settings);
        Open(FromQ(settings).c_str());
        auto* vsplit = FForm->findChild<QSplitter*>("ParamsSplitter");
        QListWidget* reports = Reports(*FForm);
        auto reportsPane = [&] { return vsplit->sizes().value(1); };
        auto expected = [&] {
            const int rows = std::max(reports->count(), 2);
            return FForm->findChild<QLabel*>("ReportsTitle")->height() + 2 * reports->frameWidth() +
                   rows * 32;
        };
        QCOMPARE(reportsPane(), expected());
        QVERIFY(Pick("Скважина 1"));
        QVERIFY(reports->count() >= 1);
        QCOMPARE(reports->visualItemRect(reports->item(0)).height(), 32);
        QCOMPARE(reportsPane(), expected());
        FForm->resize(FForm->width(), FForm->height() + 100);
        QApplication::processEvents();
        QCOMPARE(reportsPane(), expected());

        FForm->resize(400, 400);
        QApplication::processEvents();
        QCOMPARE(FForm->size(), QSize(400, 400));
        const QList<int> sides = FForm->findChild<QSplitter*>("TreeSplitter")->sizes();
        QVERIFY2(sides.value(0) >= 150 && sides.value(1) >= 150,
                 qPrintable(QString("%1 %2").arg(sides.value(0)).arg(sides.value(1))));
    }

    // The focused entry of the reports list and the focused cell of the
    // inspector are framed.
    void focusVisible() {
        Open();
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        QVERIFY(Pick("Скважина 1"));
        QListWidget* reports = Reports(*FForm);
        TObjInspector* inspector = Inspector(*FForm);
        TDefinedObject obj("[Группа]\nвремя=Время,раздел,1,ЧасыМинуты\n");
        obj.SetParam("время", "90");
        inspector->Fill(&obj, {});
        auto shot = [](QAbstractItemView* view, const QRect& cell) {
            return view->viewport()->grab(cell).toImage();
        };
        const QRect entry = reports->visualItemRect(reports->currentItem());
        inspector->setCurrentIndex(InspRow("Время"));
        const QRect cell = inspector->visualRect(InspRow("Время"));
        TreeFilter(*FForm)->setFocus();
        QApplication::processEvents();
        const QImage entryAway = shot(reports, entry);
        const QImage cellAway = shot(inspector, cell);
        reports->setFocus();
        QApplication::processEvents();
        QVERIFY(reports->hasFocus());
        QVERIFY(shot(reports, entry) != entryAway);
        // A read-only cell keeps the focus in the inspector itself.
        inspector->setFocus();
        QApplication::processEvents();
        QVERIFY(inspector->hasFocus());
        QVERIFY(shot(inspector, cell) != cellAway);
        inspector->Clear();
    }

    // A stored size larger than the screen opens fitted to it, and is written
    // back as stored when the user did not change it, so that a start at a
    // large scale factor does not shrink the next one; a size the user chose is
    // written as chosen.
    void windowFitsTheScreenAndKeepsItsStoredSize() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Derived from the screen the test runs on, so the stored size is too large on any of
        // them.
        const QSize big = area.size() + QSize(500, 400);
        Open(FromQ(QString("[форма]\r\nлево=0\r\nверх=0\r\nширина=%1\r\nвысота=%2\r\n")
                       .arg(big.width())
                       .arg(big.height()))
                 .c_str());
        QVERIFY2(FForm->width() <= area.width() && FForm->height() <= area.height(),
                 qPrintable(QString("%1x%2 in %3x%4 min %5")
                                .arg(FForm->width())
                                .arg(FForm->height())
                                .arg(area.width())
                                .arg(area.height())
                                .arg(FForm->minimumHeight())));
        FForm->close();
        TProgramSettings s = ReadProgramSettings(SettingsFile(), {});
        // The window was opened smaller, yet the file still holds the oversized values, since
        // nobody resized it.
        QCOMPARE(QSize(s.Width, s.Height), big);

        // The settings file written by the first close is still there, so this window also starts
        // from the oversized values. The resize then counts as the user's choice and replaces
        // them.
        Open(nullptr);
        FForm->resize(640, 480);
        FForm->close();
        s = ReadProgramSettings(SettingsFile(), {});
        QCOMPARE(QSize(s.Width, s.Height), QSize(640, 480));
        // The settings dialog and the progress window fit as well.
        QRect fitted = FitRect(QRect(area.right() - 100, 0, 480, area.height() + 300), area);
        QVERIFY(area.contains(fitted));
        QCOMPARE(fitted.height(), area.height());
    }

    // Ctrl+Q quits like Alt+X; F10 opens the first menu and Alt with a
    // caption's letter opens its menu.
    void menusFromTheKeyboard_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("menu");  // the menu open after the keys; empty: the window closed
        QTest::newRow("F10") << "F10"
                             << "FileMenu";
        QTest::newRow("Alt+Ф") << "Alt+Ф"
                               << "FileMenu";
        QTest::newRow("Alt+О") << "Alt+О"
                               << "ReportMenu";
        QTest::newRow("Alt+С") << "Alt+С"
                               << "HelpMenu";
        QTest::newRow("Ctrl+Q") << "Ctrl+Q"
                                << "";
        QTest::newRow("Alt+X") << "Alt+X"
                               << "";
    }

    void menusFromTheKeyboard() {
        QFETCH(QString, keys);
        QFETCH(QString, menu);
        Open();
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        const QKeySequence sequence(keys);
        const QKeyCombination key = sequence[0];
        // With the text a keyboard gives, Cyrillic letters included; a
        // function key gives none.
        const int code = int(key.key());
        // Qt's key code for a letter is the Unicode code of its capital, so Ф gives the text "ф"
        // and Q gives "q". F10 has a code above 0xffff and no character, so its text stays empty.
        const QString text = code <= 0xffff ? QString(QChar(code)).toLower() : QString();
        for (auto action : {QTest::Press, QTest::Release})
            QTest::sendKeyEvent(action, FForm.get(), key.key(), text, key.keyboardModifiers());
        if (menu.isEmpty()) {
            // For an empty menu name the keys have to close the window; there is no popup to look
            // at, so the test ends here.
            QVERIFY(QTest::qWaitFor([&] { return !FForm->isVisible(); }, 3000));
            return;
        }
        QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
        QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
        // The popup is closed before the test ends, and the check after it shows that Esc closed
        // the menu and not the window.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QVERIFY(FForm->isVisible());
    }

    // OK in the settings dialog saves the shown object first; when that
    // fails the error is told, the dialog stays open with what the user typed
    // and nothing is written or taken over.
    void settingsDialogWaitsForTheSave() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        QLineEdit* customer = EditValue("Заказчик");
        QVERIFY(customer);
        customer->setText("Новый");
        const std::string other = FDir->Dir("other");
        QString error;
        bool stayed = false;
        // Holds until the end of the test, so a write to a longer file fails there too, the
        // settings file included.
        TFileSizeLimit full(16);  // the disk is full
        // Every handler is registered before the click that opens the box it answers. OK opens the
        // error box on top of the dialog, so that box's handler is set first. The state of the
        // dialog is looked at by a timer, once the box has closed, and Cancel then ends the
        // dialog, without which trigger() would not return.
        WhenModal([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("DataDirLine")->setText(ToQ(other));
            WhenModal([&](QWidget* box) {
                error = qobject_cast<QMessageBox*>(box)->text();
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                // The dialog pointer is copied because it is a parameter of a handler that may
                // have returned when the timer fires. The other captures are locals of the test,
                // which waits in trigger() meanwhile.
                QTimer::singleShot(50, [&, dialog] {
                    stayed = dialog->isVisible() &&
                             dialog->findChild<QLineEdit*>("DataDirLine")->text() == ToQ(other);
                    dialog->findChild<QAbstractButton*>("PropCancel")->click();
                });
            });
            dialog->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QVERIFY2(error.contains("Скважина 1"), qPrintable(error));
        QVERIFY(stayed);
        QCOMPARE(FForm->Path(), Data());
        QVERIFY(!FileExists(SettingsFile()) ||
                ReadFileBytes(SettingsFile()).find(other) == std::string::npos);
        // Nothing is reloaded: the same object is shown, still marked as modified, so the user can
        // try to save again.
        QCOMPARE(FForm->LoadedObj(), Object("Скважина 1"));
        QVERIFY(Object("Скважина 1")->Modified());
    }

    // The spreadsheet choices name what runs on this platform.
    void spreadsheetChoices() {
        Open();
        TPropForm* dialog = FForm->PropForm();
        QCOMPARE(dialog->findChild<QAbstractButton*>("ExcelRadio")->text(),
                 QString("Microsoft Excel (в Linux запускается LibreOffice Calc)"));
        QCOMPARE(dialog->findChild<QAbstractButton*>("CalcRadio")->text(),
                 QString("Open Office/Libre Office"));
    }

    // A window made wider (maximised) widens the tree pane as far as its
    // columns need, up to half the window, until the user moves the splitter.
    void treePaneWidensWithTheWindow() {
        Open("[форма]\r\nширина=560\r\nвысота=500\r\nширина_дерева=200\r\n");
        auto* split = FForm->findChild<QSplitter*>("TreeSplitter");
        const int narrow = split->sizes().value(0);
        // The stored 200 is less than the columns need, so the pane opens at half of 560, which is
        // 280.
        QCOMPARE(narrow, FForm->width() / 2);
        FForm->resize(1500, 700);
        QApplication::processEvents();
        const int wide = split->sizes().value(0);
        // At a width of 1500 the limit is 750. The exact width depends on the font, so only the
        // range is checked: more than before and not above half.
        QVERIFY2(wide > narrow && wide <= 750, qPrintable(QString::number(wide)));
        // Moved by the user, the pane keeps its width.
        const int kept = 300;
        // setSizes does not emit splitterMoved; Qt does that when the handle is dragged. The
        // signal is emitted by hand to stand for the user's move, with 1 as the index of the
        // handle between the two panes.
        split->setSizes({kept, 1500 - kept});
        emit split->splitterMoved(kept, 1);
        FForm->resize(1600, 700);
        QApplication::processEvents();
        QCOMPARE(split->sizes().value(0), kept);
    }

    // Closed maximised, the window writes its normal size and panes in the
    // proportion they had: the whole screen's tree width in a window of the
    // normal size would leave the other side a sliver at the next start.
    void maximisedWindowWritesPanesForItsNormalSize() {
        Open("[форма]\r\nширина=700\r\nвысота=500\r\nширина_дерева=300\r\n");
        FForm->showMaximized();
        QVERIFY(QTest::qWaitFor([&] { return FForm->width() > 700; }, 3000));
        auto* split = FForm->findChild<QSplitter*>("TreeSplitter");
        const int tree = FForm->width() * 3 / 5;
        split->setSizes({tree, FForm->width() - tree});
        emit split->splitterMoved(tree, 1);
        const int width = FForm->width(), shown = split->sizes().value(0);
        FForm->close();
        TProgramSettings s = ReadProgramSettings(SettingsFile(), {});
        QCOMPARE(QSize(s.Width, s.Height), QSize(700, 500));
        QCOMPARE(s.TreeWidth, qRound(double(shown) * 700 / width));

        Open(nullptr);
        QCOMPARE(FForm->size(), QSize(700, 500));
        split = FForm->findChild<QSplitter*>("TreeSplitter");
        QVERIFY2(split->sizes().value(1) >= 700 / 3, qPrintable(QString::number(split->sizes().value(1))));
    }

    // ---------------------------------------------------------------- tree and selection

    void treeShowsAreasHolesAndRuns() {
        Open();
        TObjTreeModel* m = FForm->TreeModel();
        // Three holes give two top rows: holes are grouped by the "площадь" value in their files
        // and not by directory. Hole 3 lies directly in the data directory and still gets an area
        // row of its own.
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
        Open("", TRaceSpanLoader::smWorker, TMainForm::TOptions().SelectionDelayMs);
        QSignalSpy shown(FForm.get(), &TMainForm::ObjectShown);
        for (const char* caption : {"Скважина 1", "Скважина 2", "Рейс 1", "Рейс 2"}) {
            TreeView(*FForm)->setCurrentIndex(Node(caption));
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
        QVERIFY(Reports(*FForm)->count() > 0);
        QVERIFY(ReloadTree(*FForm));
        QVERIFY(FForm->LoadedObj() == nullptr);
        QCOMPARE(Inspector(*FForm)->Model()->rowCount(), 0);
        QCOMPARE(Reports(*FForm)->count(), 0);
        QVERIFY(!TreeView(*FForm)->currentIndex().isValid());
        QTest::qWait(400);
        QVERIFY(FForm->LoadedObj() == nullptr);
        QCOMPARE(FForm->findChild<QLabel*>("ParamsTitle")->text(), QString("Параметры: "));
    }

    // A link back to the data directory is not searched again; the status bar
    // says so, and its button lists the place and the reason.
    void skippedPlacesShownInTheStatusBar() {
        Open();
        auto* button = FForm->findChild<QToolButton*>("SkippedButton");
        // isHidden asks for the button's own state, whether or not its parents are on the screen.
        QVERIFY(button && button->isHidden());
        // The link makes the directory contain itself: following it would find
        // south/back/south/back and so on without end.
        fs::create_directory_symlink(Data(), FDir->Path("data/south/back"));
        QVERIFY(ReloadTree(*FForm));
        QVERIFY(!button->isHidden());
        QCOMPARE(button->text(), QString("Пропущено при загрузке: 1"));
        QString details;
        // AcceptMessage keeps only the main text, while the list of places is in the informative
        // text, so this box needs its own handler.
        WhenModal([&details](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            details = box->informativeText();
            box->button(QMessageBox::Ok)->click();
        });
        button->click();
        // The reason in the interface's language.
        QVERIFY(details.contains("south/back") && details.contains("содержащую папку данных"));
        // Removes the link itself and not the directory it points to, so the data is still there
        // for the reload.
        fs::remove(FDir->Path("data/south/back"));
        QVERIFY(ReloadTree(*FForm));
        QVERIFY(button->isHidden());
    }

    void namesFromDiskAreReadable() {
        Open();
        QVERIFY(Pick("Скважина 3"));
        QVERIFY(FForm->findChild<QLabel*>("PathPanel")->text().endsWith("/Скв 3/"));
        // Chosen as shown in the settings dialog, the directory is found by its real bytes.
        WhenModal([this](QWidget* w) {
            // The field takes the name as readable text, while Path() must return the bytes the
            // directory really has, as nothing else opens it. The new root holds only hole 3, so
            // hole 1 must be gone from the tree.
            w->findChild<QLineEdit*>("DataDirLine")->setText(ToQ(Data() + "/Скв 3"));
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QVERIFY(WaitForTree(*FForm));
        QCOMPARE(FForm->Path(), Data() + "/\xd1\xea\xe2 3");
        QVERIFY(Node("Скважина 3").isValid());
        QVERIFY(!Node("Скважина 1").isValid());
    }

    // ---------------------------------------------------------------- the tree's note, find and search

    // A data directory that gives no tree says so in the tree's place, with
    // the way to another; the link there opens the settings dialog.
    void treeNoteInPlaceOfAnEmptyTree_data() {
        QTest::addColumn<QString>("dir");  // $TMP: the test's directory
        QTest::addColumn<QString>("note");
        QTest::newRow("missing") << "$TMP/nowhere"
                                 << "Папка данных \"$TMP/nowhere\" не найдена.";
        QTest::newRow("no hole") << "$TMP/program"
                                 << "В папке данных \"$TMP/program\" нет ни одной скважины";
        QTest::newRow("not set") << ""
                                 << "Папка данных не задана.";
    }

    void treeNoteInPlaceOfAnEmptyTree() {
        QFETCH(QString, dir);
        QFETCH(QString, note);
        const QString tmp = ToQ(FDir->Path(""));
        dir.replace("$TMP/", tmp);
        note.replace("$TMP/", tmp);
        Open(FromQ("[расположение]\r\nпуть=" + dir + "\r\n").c_str());
        QLabel* line = TreeNote(*FForm);
        QVERIFY(line);
        QVERIFY(!TreeView(*FForm)->isVisible());
        QVERIFY2(line->text().contains(note), qPrintable(line->text()));
        QVERIFY2(line->text().contains("Файл → Параметры"), qPrintable(line->text()));

        WhenModal([this](QWidget* w) {
            w->findChild<QLineEdit*>("DataDirLine")->setText(ToQ(Data()));
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        emit line->linkActivated("settings");
        QVERIFY(WaitForTree(*FForm));
        QVERIFY(!TreeNote(*FForm));
        QVERIFY(TreeView(*FForm)->isVisible());
        QVERIFY(Node("Скважина 1").isValid());
    }

    // Typing in the find field narrows the tree to what holds the text in its
    // caption or directory name, whatever the letter case; the ancestors of
    // what is found are kept open.
    void findNarrowsTheTree_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");  // as the tree shows them, top to bottom
        // A hole that matches appears with its area but without its runs; only a match inside a
        // hole opens it, as in the row for "Рейс 2".
        QTest::newRow("holes by caption and directory")
            << "СКВ"
            << QStringList{"Площадь \"Северная\"", "Скважина 3", "Площадь \"Южная\"", "Скважина 2",
                           "Скважина 1"};
        QTest::newRow("a run, another letter case")
            << "рЕЙС 2" << QStringList{"Площадь \"Южная\"", "Скважина 1", "Рейс 2"};
        QTest::newRow("a hole's directory") << "Well2" << QStringList{"Площадь \"Южная\"", "Скважина 2"};
        QTest::newRow("a run's file") << "1.rac" << QStringList{"Площадь \"Южная\"", "Скважина 1", "Рейс 1"};
        // The caption "Скважина 3" does not contain "скв 3", so only the directory's name can
        // match, and only after its Windows-1251 bytes have been turned into text.
        QTest::newRow("a directory named in Windows-1251")
            << "скв 3" << QStringList{"Площадь \"Северная\"", "Скважина 3"};
        QTest::newRow("nothing") << "нефть" << QStringList{};
    }

    void findNarrowsTheTree() {
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        Open();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        const QStringList all = ShownRows();
        // Ctrl+F goes to the field.
        QTest::keyClick(TreeView(*FForm), Qt::Key_F, Qt::ControlModifier);
        QLineEdit* find = TreeFilter(*FForm);
        QVERIFY(find->hasFocus());
        TypeText(find, typed);
        QCOMPARE(ShownRows(), rows);
        QCOMPARE(TreeNote(*FForm) != nullptr, rows.isEmpty());
        if (rows.isEmpty())
            QVERIFY2(TreeNote(*FForm)->text().contains("Ничего не найдено"),
                     qPrintable(TreeNote(*FForm)->text()));
        // Esc clears the field: the tree as it was.
        QTest::keyClick(find, Qt::Key_Escape);
        QCOMPARE(find->text(), QString());
        QCOMPARE(ShownRows(), all);
        QVERIFY(!TreeNote(*FForm));
    }

    // The object picked stays picked, and the rows open before the find open
    // again, when the field is cleared; Down goes from the field to the first
    // object found.
    void findKeepsThePickAndTheOpenRows() {
        Open();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        QTreeView* tree = TreeView(*FForm);
        QLineEdit* find = TreeFilter(*FForm);
        tree->expand(Node("Площадь \"Южная\""));
        QVERIFY(Pick("Скважина 2"));
        const QStringList before = ShownRows();
        TypeText(find, "рейс 2");
        QVERIFY(!tree->currentIndex().isValid());
        find->clear();
        QCOMPARE(ShownRows(), before);
        QCOMPARE(tree->currentIndex().data().toString(), QString("Скважина 2"));

        TypeText(find, "рейс 2");
        find->setFocus();
        QTest::keyClick(find, Qt::Key_Down);
        QVERIFY(tree->hasFocus());
        QCOMPARE(tree->currentIndex().data().toString(), QString("Рейс 2"));
        QVERIFY(QTest::qWaitFor([&] { return FForm->LoadedObj() == Object("Рейс 2"); }, 3000));
        find->clear();
        QCOMPARE(tree->currentIndex().data().toString(), QString("Рейс 2"));
        QVERIFY(tree->isExpanded(Node("Скважина 1")));
        QVERIFY(!tree->isExpanded(Node("Площадь \"Северная\"")));
    }

    // Two holes numbered alike in one area show their directories, in the
    // tree only.
    void holesOfOneCaptionShowTheirDirectories() {
        FDir->WriteText("data/south/well1copy/inpgti.ini", "[скважина]\r\nномер=1\r\nплощадь=Южная\r\n");
        Open();
        QVERIFY(Node("Скважина 1 (well1)").isValid());
        QVERIFY(Node("Скважина 2").isValid());
        QVERIFY(Pick("Скважина 1 (well1copy)"));
        QCOMPARE(FForm->findChild<QLabel*>("ParamsTitle")->text(), QString("Параметры: Скважина 1"));
        // Numbered apart, neither needs its directory.
        QLineEdit* number = EditValue("Номер скважины");
        QVERIFY(number);
        number->setText("5");
        Inspector(*FForm)->CommitEdit();
        QVERIFY(Node("Скважина 5").isValid());
        QVERIFY(Node("Скважина 1").isValid());
    }

    // The whole file system as the data directory: the window goes on while
    // it is searched, the status bar counts the directories, and Esc stops
    // the search and shows what was found.
    void searchOfABigDirectoryCancelledWithEsc() {
        Open();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        WhenModal([](QWidget* w) {
            w->findChild<QLineEdit*>("DataDirLine")->setText("/");
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QVERIFY(FForm->TreeLoading());
        auto* count = FForm->findChild<QLabel*>("SearchPanel");
        const QRegularExpression searching("^Поиск: (\\d+) папок$");
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto m = searching.match(count->text());
                return count->isVisible() && m.hasMatch() && m.captured(1).toInt() > 100;
            },
            10000));
        QVERIFY(TreeNote(*FForm) && TreeNote(*FForm)->text().contains("Esc"));
        // The count shows whole.
        QVERIFY(QTest::qWaitFor([&] { return count->width() >= count->sizeHint().width(); }, 1000));
        QTest::keyClick(TreeView(*FForm), Qt::Key_Escape);
        QVERIFY(WaitForTree(*FForm));
        QVERIFY2(count->isVisible() && count->text().startsWith("Поиск прерван: "),
                 qPrintable(count->text()));
        QVERIFY(!FForm->TreeLoading());
    }

    // The frame of a run's first cell begins right of its image.
    void runFramesLeaveTheImageAlone() {
        Open();
        QTreeView* tree = TreeView(*FForm);
        tree->expandAll();
        tree->setCurrentIndex(Node("Скважина 2"));
        QApplication::processEvents();
        const QRect cell = tree->visualRect(Node("Рейс 1"));
        const QImage shot = tree->viewport()->grab().toImage();
        const QColor frame = colors::ButtonFace(tree->palette());
        // The bottom edge of the frame: absent under the image, present under the caption.
        const int y = cell.bottom();
        auto framed = [&](int x) { return shot.pixelColor(x, y) == frame; };
        const int imageEnd = cell.left() + tree->iconSize().width();
        for (int x = cell.left(); x < imageEnd; ++x) QVERIFY2(!framed(x), qPrintable(QString::number(x)));
        QVERIFY(framed(imageEnd + 10));
        QVERIFY(framed(cell.right() - 2));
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
        Inspector(*FForm)->Fill(&obj, {});
        QCOMPARE(InspRow("Время").data().toString(), QString("01:30"));
        QCOMPARE(InspRow("Плотность").data().toString(), QString("1.2"));
        QCOMPARE(InspRow("Дата").data().toString(), QString("15.03.2024 12:30"));
        QVERIFY(!(InspRow("Время").flags() & Qt::ItemIsEditable));
        QVERIFY(!(InspRow("Плотность").flags() & Qt::ItemIsEditable));
        QVERIFY(InspRow("Дата").flags() & Qt::ItemIsEditable);
        Inspector(*FForm)->Clear();
    }

    // A run without records shows no span and no mean or extreme of a column,
    // though its stored values stay.
    void runWithoutRecordsShowsNoSpan() {
        FDir->WriteText("data/south/well2/5.rac", "[настройки_рейса]\r\nдолото=PDC\r\n");
        Open();
        QVERIFY(Pick("Рейс 5"));
        for (const char* caption :
             {"Начало рейса", "Окончание рейса", "Начальная глубина, м", "Конечная глубина, м",
              "Механическая скорость, м/ч", "Скорость СПО, м/с", "Вес на крюке, средний"})
            QVERIFY2(InspRow(caption).data().toString().isEmpty(), caption);
        QCOMPARE(InspRow("Номер рейса").data().toString(), QString("5"));
        QVERIFY(Pick("Рейс 1"));
        // Shown as the tree shows times, the year in full (stored "dd.mm.yy hh:nn").
        const QString start = InspRow("Начало рейса").data().toString();
        QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$").match(start).hasMatch(),
                 qPrintable(start));
    }

    void editSavedWhenTheObjectIsLeft() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        QLineEdit* customer = EditValue("Заказчик");
        QVERIFY(customer);
        customer->clear();
        TypeText(customer, "Газпром бурение");
        // The editor is still open and nothing has committed its text, so close() has to take the
        // text over, save the hole and only then let the window go.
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
        // The number is stored with a decimal comma and two decimals: "3 250,5" loses its space
        // and becomes 3250,50. A unit after the number is accepted when it is the one in the
        // caption, so "м" is dropped and "км" is refused. For refused rows the line is the one
        // init() wrote.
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
        // Windows-1251 has no superscript three, so the value could not be written to the hole's
        // file without losing it.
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
        Inspector(*FForm)->Model()->setData(InspRow(caption), typed);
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
        Inspector(*FForm)->setCurrentIndex(InspRow("Начало бурения"));
        QApplication::processEvents();
        auto* editor = Inspector(*FForm)->findChild<QDateTimeEdit*>("InspDateEditor");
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
        Inspector(*FForm)->CommitEdit();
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
            TreeView(*FForm)->setCurrentIndex(Node("Скважина 2"));
            QVERIFY(QTest::qWaitFor([&] { return !title.isEmpty(); }, 3000));
        }
        QCOMPARE(title, QString("Ошибка:"));
        QVERIFY2(text.contains("Скважина 1"), FromQ(text).c_str());
        TGeoObject* hole = Object("Скважина 1");
        QCOMPARE(FForm->LoadedObj(), hole);
        QVERIFY(hole->Modified());
        QCOMPARE(hole->GetParam("заказчик"), std::string("Новый"));
        QCOMPARE(FForm->TreeModel()->Object(TreeView(*FForm)->currentIndex()), hole);
        QCOMPARE(ReadFileBytes(FDir->Path("data/south/well1/inpgti.ini")), before);
        // With room on the disk again, leaving the hole saves it.
        QVERIFY(Pick("Скважина 2"));
        QVERIFY(FDir->ReadAnsi("data/south/well1/inpgti.ini").find("заказчик=Новый") != std::string::npos);
    }

    // Closing with edits that cannot be written asks first: No keeps the
    // window and the edits, Yes closes without them and still writes the
    // settings.
    void closeAfterAFailedSaveAsks() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        QLineEdit* customer = EditValue("Заказчик");
        QVERIFY(customer);
        customer->setText("Новый");
        const std::string before = ReadFileBytes(FDir->Path("data/south/well1/inpgti.ini"));
        TFileSizeLimit full(16);  // the disk is full
        // No comes first because it must leave the window open; the second pass then closes that
        // same window, with the same unsaved edit, by answering Yes.
        for (auto [answer, closes] : {std::pair{QMessageBox::No, false}, std::pair{QMessageBox::Yes, true}}) {
            QString question;
            // Two boxes follow each other, the save's error and then the question, so the second
            // handler is set while the first box is being answered. answer is copied by name
            // because it comes from a structured binding, which not every compiler lets a lambda
            // capture directly.
            WhenModal([&question, answer = answer](QWidget* w) {  // the save's error
                qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
                WhenModal([&question, answer](QWidget* w) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    question = box->text();
                    box->button(answer)->click();
                    // Closing writes the settings, which the full disk refuses.
                    if (answer == QMessageBox::Yes) AcceptMessage();
                });
            });
            FForm->close();
            QVERIFY(QTest::qWaitFor([&] { return !question.isEmpty(); }, 3000));
            QVERIFY2(question.contains("без сохранения"), qPrintable(question));
            QCOMPARE(FForm->isVisible(), !closes);
            QCOMPARE(ReadFileBytes(FDir->Path("data/south/well1/inpgti.ini")), before);
        }
        // The closed window and its objects still exist, so the edit can be seen to have been
        // given up only on disk and not marked as saved.
        QVERIFY(Object("Скважина 1")->Modified());
    }

    void groupCollapseRememberedFromRunsOnly() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        Inspector(*FForm)->collapse(InspRow("Расчётные", 0));
        QVERIFY(Pick("Рейс 2"));
        QVERIFY(!Inspector(*FForm)->isExpanded(InspRow("Расчётные", 0)));
        QVERIFY(Inspector(*FForm)->isExpanded(InspRow("Рейс", 0)));

        QVERIFY(Pick("Скважина 1"));
        Inspector(*FForm)->collapse(InspRow("Датчики", 0));
        QVERIFY(Pick("Скважина 2"));
        QVERIFY(Inspector(*FForm)->isExpanded(InspRow("Датчики", 0)));
    }

    void wheelScrollsTheInspectorOneLine() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        FForm->resize(500, 420);
        QApplication::processEvents();
        QScrollBar* bar = Inspector(*FForm)->verticalScrollBar();
        QVERIFY(bar->maximum() > 2);
        QWidget* viewport = Inspector(*FForm)->viewport();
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
        QListWidget* list = Reports(*FForm);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Для скважин"));
        QCOMPARE(list->item(0)->data(Qt::UserRole).toUInt(), 1u << 16);
        QCOMPARE(list->item(1)->data(Qt::UserRole).toUInt(), 2u << 16);
        QVERIFY(list->item(0)->isSelected());
        QVERIFY(Named<QAction>(*FForm, "ActionShowReport")->isEnabled());
        Named<QAction>(*FForm, "ActionShowReport")->trigger();
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 1\n"));

        QVERIFY(Pick("Рейс 2"));
        QCOMPARE(list->item(0)->text(), QString("Не для скважин"));
        // Enter in the list runs the selected verb.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 1\nothers: verb 0 Рейс 2\n"));

        QVERIFY(ReloadTree(*FForm));
        QVERIFY(!Named<QAction>(*FForm, "ActionShowReport")->isEnabled());
    }

    // A verb that finds the hole's journal unsavable leaves its notice in the
    // status bar ("opers.bin" is a FIFO here, which is never read or replaced,
    // whoever runs the test).
    void journalNoticeFollowsAVerb() {
        fs::remove(FDir->Path("data/south/well1/opers.bin"));
        QCOMPARE(mkfifo(FDir->Path("data/south/well1/opers.bin").c_str(), 0644), 0);
        Open();
        QVERIFY(Pick("Скважина 1"));
        auto* notice = FForm->findChild<QLabel*>("NoticePanel");
        const bool before = notice->isVisible();
        Reports(*FForm)->setCurrentRow(0);
        Named<QAction>(*FForm, "ActionShowReport")->trigger();
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 1\n"));
        QVERIFY2(notice->isVisible() && !notice->text().isEmpty(), before ? "shown before" : "hidden before");
    }

    void raisingVerbLeavesTheWindowUsable() {
        Open();
        QVERIFY(Pick("Рейс 1"));
        QListWidget* list = Reports(*FForm);
        list->setCurrentRow(1);  // the throwing plug-in's verb
        QString text, title;
        AcceptMessage(&text, &title);
        Named<QAction>(*FForm, "ActionShowReport")->trigger();
        QCOMPARE(title, QString("Ошибка:"));
        QCOMPARE(text, QString("Нет данных для отчёта по рейсу"));
        QVERIFY(FForm->isEnabled());
        QVERIFY(!FForm->ProgressForm()->isVisible());
        QVERIFY(Pick("Скважина 2"));
        list->setCurrentRow(0);
        Named<QAction>(*FForm, "ActionShowReport")->trigger();
        QCOMPARE(ReadLog(), std::string("holes: verb 0 Скважина 2\n"));
    }

    void hintsAndUnhandledExceptions() {
        Open();
        // The long part of a hint goes into status panel 0.
        QStatusTipEvent tip("О программе...|Информация об авторах");
        QApplication::sendEvent(FForm.get(), &tip);
        QCOMPARE(FForm->findChild<QLabel*>("HintPanel")->text(), QString("Информация об авторах"));
        // Without a bar in the hint there is no long part, so the whole text is shown.
        QStatusTipEvent plain("Выход");
        QApplication::sendEvent(FForm.get(), &plain);
        QCOMPARE(FForm->findChild<QLabel*>("HintPanel")->text(), QString("Выход"));

        // An exception escaping an event handler is shown and the program goes on.
        QString text, title;
        AcceptMessage(&text, &title);
        // The timer throws from inside the event loop, where no caller of the test could catch it;
        // the message box can only come from the application object.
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
        // With no progress shown the answer is true, so a plug-in that asks in a loop stops
        // instead of going on unseen.
        QVERIFY(host->UserAbort());  // no progress shown

        host->StartProgress("Отчёт по рейсу");
        QVERIFY(progress->isVisible());
        QVERIFY(!FForm->isEnabled());
        QCOMPARE(progress->Text(), QString("Отчёт по рейсу"));
        QVERIFY(!host->UserAbort());
        // Values outside 0 to 100 are brought to the nearer end: 150 becomes 100 and -5 becomes 0.
        // An empty text leaves the one shown before.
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

        // A new start with an empty text keeps "Дни" from the progress that was cancelled, as the
        // text outlives the window being hidden.
        host->StartProgress("");
        QCOMPARE(progress->Text(), QString("Дни"));
        progress->findChild<QPushButton*>("ProgressCancel")->click();
        QVERIFY(host->UserAbort());
        host->StartProgress("");
        host->DoneProgress();
        QVERIFY(FForm->isEnabled());
        // Ending normally also leaves the aborted state set, in line with the answer given at the
        // start of this test while no progress is shown.
        QVERIFY(progress->Aborted());
    }

    // The window is disabled while a report runs, which takes its focus
    // away; after the report the focus is where the report was started, not
    // in the tree's find field, so that a keyboard user goes on in the list.
    void focusBackWhereTheReportStarted() {
        Open();
        QVERIFY(Pick("Скважина 1"));
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        Reports(*FForm)->setFocus();
        TqdPluginHost* host = FForm->PluginsHost();
        for (bool cancelled : {false, true}) {
            host->StartProgress("Отчёт");
            QVERIFY(!FForm->isEnabled());
            if (cancelled)
                QTest::keyClick(FForm->ProgressForm(), Qt::Key_Escape);
            else
                host->DoneProgress();
            QVERIFY(FForm->isEnabled());
            FForm->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Reports(*FForm)));
        }
    }

    void hostParameters() {
        Open("[прочее]\r\nexcel=0\r\n");
        TqdPluginHost* host = FForm->PluginsHost();
        // Names are matched whatever the letter case, but whole: "EXCEL2" begins with a known name
        // and still gives null, like any other unknown name.
        for (const char* name : {"EXCEL", "excel", "Excel"})
            QCOMPARE(std::get<int32_t>(host->GetParam(name)), 0);
        for (const char* name : {"EXCEL2", "", "XLS"}) QVERIFY(VarIsNull(host->GetParam(name)));
        QCOMPARE(host->GetCurrentLocale(), std::string("ru"));
        // The templates path ends in a separator, so a file name can be appended directly. The
        // reports path below has none.
        QVERIFY(host->TemplatesPath().size() > 0 && host->TemplatesPath().back() == '/');
        // Asking makes no directory: a report makes it when it is saved there.
        QCOMPARE(host->SavePath(), FDir->Path("reports"));
        QVERIFY(!DirectoryExists(FDir->Path("reports")));
    }

    // ---------------------------------------------------------------- settings dialog

    void settingsDialogTakesOverOnOk() {
        Open();
        // Written after Open and outside the data directory, so hole 9 can come into the tree only
        // through the dialog.
        FDir->WriteText("other/well9/inpgti.ini", "[скважина]\r\nномер=9\r\nплощадь=Дальняя\r\n");
        WhenModal([this](QWidget* w) {
            // Typed with a separator at the end; Path() and the settings file below must both give
            // it without.
            w->findChild<QLineEdit*>("DataDirLine")->setText(ToQ(FDir->Path("other") + "/"));
            w->findChild<QLineEdit*>("ReportsDirLine")->setText(ToQ(FDir->Path("new/reports")));
            w->findChild<QAbstractButton*>("CalcRadio")->click();
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QVERIFY(WaitForTree(*FForm));
        QCOMPARE(FForm->Path(), FDir->Path("other"));
        QCOMPARE(FForm->SavePath(), FDir->Path("new/reports"));
        QVERIFY(Node("Скважина 9").isValid());
        // The window is still open here, so OK itself has to write the settings and not only the
        // exit.
        TProgramSettings s = ReadProgramSettings(SettingsFile(), {});
        QCOMPARE(s.DataPath, FDir->Path("other"));
        QCOMPARE(s.ReportsPath, FDir->Path("new/reports"));
        QCOMPARE(s.Excel, 1);
    }

    // The hour at which the balance's days begin: read from the settings,
    // shown and changed in the dialog, given to plug-ins and written back.
    void dayStartThroughTheDialogAndTheHost() {
        Open("[прочее]\r\nначало_суток=7\r\n");
        QCOMPARE(FForm->PropForm()->DayStart(), 7);
        QCOMPARE(std::get<int32_t>(FForm->PluginsHost()->GetParam("НАЧАЛО_СУТОК")), 7);
        WhenModal([](QWidget* w) {
            auto* spin = w->findChild<QSpinBox*>("DayStartSpin");
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), 23);
            spin->setValue(6);
            w->findChild<QAbstractButton*>("PropOk")->click();
        });
        FForm->findChild<QAction*>("ActionProperties")->trigger();
        QCOMPARE(std::get<int32_t>(FForm->PluginsHost()->GetParam("начало_суток")), 6);
        QCOMPARE(ReadProgramSettings(SettingsFile(), {}).DayStart, 6);
    }

    // The dialog opens in its first field, text selected, whatever had the
    // focus when it was last closed; every field has its Alt letter.
    void settingsDialogFromTheKeyboard() {
        Open();
        auto alt = [](QWidget* w, QChar letter) {
            for (auto action : {QTest::Press, QTest::Release})
                QTest::sendKeyEvent(action, w, Qt::Key(letter.toUpper().unicode()), QString(letter.toLower()),
                                    Qt::AltModifier);
        };
        const std::string other = FDir->Dir("other");
        QStringList focused;
        for (int time = 0; time < 2; ++time) {
            WhenModal([&, time](QWidget* w) {
                QVERIFY(QTest::qWaitForWindowActive(w));
                auto* line = w->findChild<QLineEdit*>("DataDirLine");
                focused << QApplication::focusWidget()->objectName();
                if (time == 0) {
                    QCOMPARE(line->selectedText(), line->text());
                    QTest::keyClicks(QApplication::focusWidget(), ToQ(other));
                    alt(w, QChar(0x0441));  // с: the reports directory
                    focused << QApplication::focusWidget()->objectName();
                    alt(w, QChar(0x0433));  // г: the reports tab
                    alt(w, QChar(0x043D));  // н: the day's start
                    focused << QApplication::focusWidget()->objectName();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
                    alt(w, QChar(0x0440));  // р: back to the directories
                    QTest::keyClick(w->findChild<QAbstractButton*>("PropOk"), Qt::Key_Space);
                } else {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                }
            });
            FForm->findChild<QAction*>("ActionProperties")->trigger();
        }
        QCOMPARE(focused, QStringList({"DataDirLine", "ReportsDirLine", "DayStartSpin", "DataDirLine"}));
        QCOMPARE(FForm->Path(), FDir->Path("other"));
        QCOMPARE(FForm->PropForm()->DayStart(), 1);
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
        // Open wrote an empty settings file; still empty means that Cancel saved nothing.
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
        TreeView(*FForm)->expandAll();
        auto* r1 = dynamic_cast<TRace*>(Object("Рейс 1"));
        auto* r2 = dynamic_cast<TRace*>(Object("Рейс 2"));
        QVERIFY(r1 && r2);
        QVERIFY(QTest::qWaitFor([&] { return FForm->TreeModel()->Span(r1) && FForm->TreeModel()->Span(r2); },
                                5000));
        QModelIndex run = Node("Рейс 1");
        // Station second 1700000000 is 13.11.2023 22:13:20; 40 records a minute apart.
        QCOMPARE(run.siblingAtColumn(1).data().toString(), QString("13.11.2023 22:13 - 13.11.2023 22:52"));
        QCOMPARE(run.siblingAtColumn(2).data().toString(), QString("1500,00 - 1519,50"));
        QVERIFY(r1->MeasuresList() == nullptr);
        QVERIFY(r2->MeasuresList() == nullptr);

        // A reload while spans are being taken drops what belongs to the old tree.
        QVERIFY(ReloadTree(*FForm));
        TreeView(*FForm)->expandAll();
        QVERIFY(ReloadTree(*FForm));
        TreeView(*FForm)->expandAll();
        auto* again = dynamic_cast<TRace*>(Object("Рейс 2"));
        QVERIFY(
            QTest::qWaitFor([&] { return FForm->TreeModel()->Span(again) && FForm->Spans()->Idle(); }, 5000));
        QCOMPARE(FForm->TreeModel()->Span(again)->Records, 20);
    }
};

int main(int argc, char** argv) {
    // The program's own application class is needed: the test with a throwing timer expects it to
    // turn an escaped exception into a message box, which a plain QApplication does not do.
    TQdApplication app(argc, argv);
    // Makes the pointer type known by name to Qt's meta-object system before a test runs; a
    // QSignalSpy needs that for signal arguments of such a type.
    qRegisterMetaType<TGeoObject*>("TGeoObject*");
    TMainFormTest test;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "MainForm_test.moc"
