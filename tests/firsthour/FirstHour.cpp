// The first hour of a new user, walked on the real program: the main window
// with its real plug-ins, templates and catalogues from the build's bin/, on
// a copy of the bundled sample data, a real office and a real X server with a
// window manager (first_hour.py starts them and runs this once per locale).
//
//   first_hour_walk WORK_DIR            the walk
//   first_hour_walk --read-only WORK_DIR a read-only hole opens fully
//
// WORK_DIR holds data/ (the sample copy), reports/, the settings file and
// opener.log, where the stand-in xdg-open records what it was asked to open.
#include "CodePage.h"
#include "DateForms.h"
#include "GeoObj.h"
#include "Main.h"
#include "ObjInsp.h"
#include "ObjTree.h"
#include "OfficeBridge.h"
#include "Ops.h"
#include "Places.h"
#include "QtText.h"
#include "Translate.h"
#include "misc.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>

#include <dirent.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace {

std::string gWork;  // the work directory of this run

std::string Work(const std::string& rel) { return gWork + "/" + rel; }

// Runs `action` on the next modal window once it is up.
void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Answers the next message box with `button`, keeping its object name and text.
void Answer(QMessageBox::StandardButton button, QString* name = nullptr, QString* text = nullptr) {
    WhenModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        if (name) *name = box->objectName();
        if (text) *text = box->text();
        box->button(button)->click();
    });
}

template <class T> T* Child(QWidget* in, const char* name) {
    T* w = in->findChild<T*>(name);
    if (!w) qWarning("no %s", name);
    return w;
}

// The tree node of the hole whose directory ends with `dir` (an area's path
// is that of one of its holes).
QModelIndex NodeOfDir(const TObjTreeModel* m, const std::string& dir, const QModelIndex& parent = {}) {
    for (int r = 0; r < m->rowCount(parent); ++r) {
        QModelIndex i = m->index(r, 0, parent);
        auto* hole = dynamic_cast<THole*>(m->Object(i));
        if (hole && IncludeTrailingSlash(hole->Path()).ends_with("/" + dir + "/")) return i;
        if (QModelIndex found = NodeOfDir(m, dir, i); found.isValid()) return found;
    }
    return {};
}

std::string IniOf(const std::string& holeDir) { return AnsiToUtf8(ReadFileBytes(holeDir + "/inpgti.ini")); }

// The value of a key in the hole's parameter file, as the station reads it.
std::string IniValue(const std::string& holeDir, const std::string& key) {
    std::vector<std::string> lines;
    SplitLines(IniOf(holeDir), lines);
    for (const auto& l : lines)
        if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    return "<none>";
}

std::vector<std::string> NotesOf(const TOperations& ops) {
    std::vector<std::string> notes;
    for (const TOperation& op : ops.Items())
        if (!op.Text().empty()) notes.push_back(op.Text());
    return notes;
}

// Every note of `before` is still in some note of `after`.
bool NotesKept(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    for (const auto& n : before) {
        bool found = false;
        for (const auto& a : after) found = found || a.find(n) != std::string::npos;
        if (!found) return false;
    }
    return true;
}

// Runs a program to its end; `out` gets its standard output (and, with
// `err`, its standard error there).
int Run(const QString& program, const QStringList& args, QString* out = nullptr, QString* err = nullptr,
        int timeoutMs = 180000) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The date cells of the first sheet of an .xls, read back with xlrd, as
// "yyyy-mm-dd" lines.
QString XlsDates(const std::string& file) {
    const char* script =
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        if s.cell_type(r, c) == xlrd.XL_CELL_DATE:\n"
        "            print('%04d-%02d-%02d' % xlrd.xldate_as_tuple(s.cell_value(r, c), b.datemode)[:3])\n";
    QString out, err;
    // Debian's interpreter, which has xlrd, whatever else is first on the PATH.
    Run("/usr/bin/python3", {"-c", script, ToQ(file)}, &out, &err);
    return out + err;
}

// Program options of the running build with the work directory's settings,
// data and reports.
// Selects the journal's verb among the verbs of every plug-in (the chart
// window that another verb opens is not modal).
bool SelectJournalVerb(QListWidget* reports) {
    const QList<QListWidgetItem*> found = reports->findItems(ToQ(_("Журнал операций")), Qt::MatchExactly);
    if (found.isEmpty()) return false;
    reports->setCurrentItem(found.first());
    return true;
}

TMainForm::TOptions Options() {
    TMainForm::TOptions o = TMainForm::TOptions::Program();
    o.SettingsFile = Work("Quendel.ini");
    o.Defaults.DataPath = Work("data");
    o.Defaults.ReportsPath = Work("reports");
    return o;
}

}  // namespace

// ---------------------------------------------------------------- the walk

class TFirstHour : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> FForm;
    std::string FLang;

    TObjTreeModel* Model() const { return FForm->TreeModel(); }
    TObjInspector* Inspector() const { return Child<TObjInspector>(FForm.get(), "Inspector"); }

    bool PickDir(const std::string& dir) {
        QModelIndex i = NodeOfDir(Model(), dir);
        if (!i.isValid()) return false;
        auto* tree = Child<QTreeView>(FForm.get(), "ObjectTree");
        tree->setCurrentIndex(i);
        TGeoObject* obj = Model()->Object(i);
        return QTest::qWaitFor([&] { return FForm->LoadedObj() == obj; }, 5000);
    }

    // The inspector's value cell of a parameter by its name.
    QModelIndex ValueOf(const std::string& name) {
        TInspectorModel* m = Inspector()->Model();
        for (int g = 0; g < m->rowCount(); ++g) {
            QModelIndex group = m->index(g, 0);
            for (int r = 0; r < m->rowCount(group); ++r) {
                TInspItem* item = m->Item(m->index(r, 1, group));
                if (item && item->DataName() == name) return m->index(r, 1, group);
            }
        }
        return {};
    }

    // Opens the journal window through the reports list and runs `inside`
    // while it is up; the window is closed by `inside`.
    void InJournal(const std::string& holeDir, std::function<void(QWidget*)> inside) {
        QVERIFY(PickDir(holeDir));
        auto* reports = Child<QListWidget>(FForm.get(), "ReportsList");
        QVERIFY(SelectJournalVerb(reports));
        bool ran = false;
        WhenModal([&](QWidget* w) {
            ran = true;
            if (w->objectName() == "OpsJournalForm") inside(w);
            // A failed check leaves the window open: it goes without saving.
            if (w->isVisible()) {
                WhenModal([](QWidget* box) {
                    if (auto* query = qobject_cast<QMessageBox*>(box))
                        query->button(QMessageBox::No)->click();
                });
                w->close();
            }
        });
        Child<QAction>(FForm.get(), "ActionShowReport")->trigger();
        QVERIFY(ran);
    }

    std::string Hole(const char* dir) const { return Work("data/kedrovoe/" + std::string(dir)); }

private slots:
    void initTestCase() {
        FLang = qEnvironmentVariable("QD_FIRST_HOUR_LANG", "ru").toStdString();
        WriteFileAtomic(Work("Quendel.ini"), "[lang]\r\nlanguage=" + FLang + "\r\n");
        FForm = std::make_unique<TMainForm>(Options());
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

    // A date picked in the calendar is written in the station's form and shown
    // in the interface's, whatever the desktop's locale.
    void dateEditKeepsTheStationForm() {
        const std::string hole = Hole("well1368");
        QCOMPARE(IniValue(hole, "начало_бурения"), std::string("14.06.2024"));
        QVERIFY(PickDir("well1368"));
        QModelIndex cell = ValueOf("начало_бурения");
        QCOMPARE(cell.data().toString(), ToQ(ShownDate(EncodeDateTime(2024, 6, 14))));
        Inspector()->setCurrentIndex(cell);
        QApplication::processEvents();
        auto* editor = Inspector()->findChild<QDateTimeEdit*>("InspDateEditor");
        QVERIFY(editor);
        QCOMPARE(editor->date(), QDate(2024, 6, 14));
        editor->setDate(QDate(2024, 6, 18));  // the day the calendar gives
        QVERIFY(PickDir("well2901"));
        QCOMPARE(IniValue(hole, "начало_бурения"), std::string("18.06.2024"));
        QVERIFY(PickDir("well1368"));
        QCOMPARE(ValueOf("начало_бурения").data().toString(), ToQ(ShownDate(EncodeDateTime(2024, 6, 18))));
        const char* expected = FLang == "ru"                       ? "18.06.2024"
                               : FormatSettings().Language == "en" ? "6/18/2024"
                                                                   : "2024-06-18";
        QCOMPARE(ValueOf("начало_бурения").data().toString(), QString(expected));
    }

    // Grouped digits are stored; text that is not a number is refused and
    // the stored value kept.
    void typedNumbers() {
        const std::string hole = Hole("well1368");
        QVERIFY(PickDir("well1368"));
        Inspector()->Model()->setData(ValueOf("проектная_глубина"), "3 250,5");
        QVERIFY(PickDir("well2901"));
        QCOMPARE(double(StrToFloatDef(IniValue(hole, "проектная_глубина"), 0)), 3250.5);
        QVERIFY(PickDir("well1368"));
        QString boxName, text;
        Answer(QMessageBox::Ok, &boxName, &text);
        Inspector()->Model()->setData(ValueOf("проектная_глубина"), "abc");
        QVERIFY(QTest::qWaitFor([&] { return !boxName.isEmpty(); }, 5000));
        QCOMPARE(boxName, QString("InputRefusedBox"));
        QVERIFY2(text.contains("abc"), qPrintable(text));
        QVERIFY(PickDir("well2901"));
        QCOMPARE(double(StrToFloatDef(IniValue(hole, "проектная_глубина"), 0)), 3250.5);
    }

    // Add with a note, a stop before the start refused, a neighbour deleted
    // without losing a note, undo and redo, a note still in the editor saved.
    void journalLosesNothing() {
        const std::string hole = Hole("well2901");
        TOperations onDisk;
        onDisk.LoadFromFile(hole + "/opers.bin");
        const std::vector<std::string> notesBefore = NotesOf(onDisk);
        InJournal("well2901", [&](QWidget* w) {
            auto* list = Child<QTableView>(w, "List");
            const int rows = list->model()->rowCount();
            QVERIFY(rows > 3);
            list->selectRow(2);
            QApplication::processEvents();
            QVERIFY(Child<QAction>(w, "ActionAdd")->isEnabled());
            Child<QAction>(w, "ActionAdd")->trigger();
            QCOMPARE(list->model()->rowCount(), rows + 1);
            Child<QPlainTextEdit>(w, "Memo1")->setPlainText("Первый час: проверка");
            // A stop before the start is refused with both times named.
            auto* startTime = Child<QTimeEdit>(w, "dtpStartTime");
            auto* stopTime = Child<QTimeEdit>(w, "dtpStopTime");
            stopTime->setTime(startTime->time().addSecs(-600));
            QString boxName, text;
            Answer(QMessageBox::Ok, &boxName, &text);
            Child<QAction>(w, "ActionSave")->trigger();
            QCOMPARE(boxName, QString("StoreRefused"));
            QVERIFY2(text.contains(startTime->time().toString("HH:mm")), qPrintable(text));
            stopTime->setTime(startTime->time());  // a zero-length operation overlaps nothing
            Child<QAction>(w, "ActionSave")->trigger();

            // Delete the neighbour after it: every note is still in the journal.
            list->selectRow(3);
            QApplication::processEvents();
            Child<QAction>(w, "ActionDelete")->trigger();
            const int afterDelete = list->model()->rowCount();
            QVERIFY(afterDelete < rows + 1);
            // The window edits the hole's journal in memory.
            auto* shown = dynamic_cast<THole*>(Model()->Object(NodeOfDir(Model(), "well2901")));
            QVERIFY(shown && shown->Operations());
            std::vector<std::string> notes = NotesOf(*shown->Operations());
            QVERIFY(NotesKept(notesBefore, notes));
            QVERIFY(NotesKept({"Первый час: проверка"}, notes));

            Child<QAction>(w, "ActionUndo")->trigger();
            QCOMPARE(list->model()->rowCount(), rows + 1);
            Child<QAction>(w, "ActionRedo")->trigger();
            QCOMPARE(list->model()->rowCount(), afterDelete);
            QVERIFY(NotesKept(notes, NotesOf(*shown->Operations())));

            // A note still open in the editor is saved by Save.
            list->selectRow(1);
            QApplication::processEvents();
            Child<QPlainTextEdit>(w, "Memo1")->setPlainText("Заметка в редакторе");
            Child<QAction>(w, "ActionSave")->trigger();
            TOperations again;
            again.LoadFromFile(hole + "/opers.bin");
            QVERIFY(NotesKept({"Заметка в редакторе"}, NotesOf(again)));
            QVERIFY(NotesKept(notes, NotesOf(again)));
            Child<QAction>(w, "ActionClose")->trigger();
        });
    }

    // The window's day report is saved, handed to the opener and named in the
    // status bar, with its date cells as dates; qdtool reports beside it.
    void reportAppearsBesideQdtool() {
        const std::string opener = Work("opener.log");
        std::remove(opener.c_str());
        QProcess qdtool;
        const QString out = ToQ(Work("qdtool-reports"));
        qdtool.start(ToQ(Places().ProgramDir + "qdtool"),
                     {"report", ToQ(Hole("well1368")), "--no-open", "--out", out});
        InJournal("well2901", [&](QWidget* w) {
            Child<QAction>(w, "ActionReport")->trigger();
            QVERIFY(QTest::qWaitFor([&] { return FileExists(opener); }, 120000));
            auto* message = Child<QLabel>(w, "StatusMessage");
            std::string saved = Trim(ReadFileBytes(opener));
            QVERIFY2(FileExists(saved), saved.c_str());
            QVERIFY2(saved.rfind(Work("reports/"), 0) == 0, saved.c_str());
            QVERIFY2(message->text().contains(ToQ(ExtractFileName(saved))) ||
                         message->toolTip().contains(ToQ(ExtractFileName(saved))),
                     qPrintable(message->text()));
            QVERIFY(Child<QAbstractButton>(w, "OpenReport")->isVisible());
            // The start of drilling, 19.12.2024 in the station's file, is a date cell.
            QString dates = XlsDates(saved);
            QVERIFY2(dates.contains("2024-12-19"), qPrintable(dates));
            Child<QAction>(w, "ActionClose")->trigger();
        });
        QVERIFY(qdtool.state() == QProcess::NotRunning || qdtool.waitForFinished(180000));
        QCOMPARE(qdtool.exitCode(), 0);
        QString lines = QString::fromUtf8(qdtool.readAllStandardOutput()).trimmed();
        QString file = lines.split('\n').last();
        QVERIFY2(FileExists(FromQ(file)) && file.startsWith(out), qPrintable(lines));
    }

    // An office that dies in the middle of a report ends it with an error
    // within the time limit; the earlier report is left as it was.
    void officeKilledMidReport() {
        const QString qdtool = ToQ(Places().ProgramDir + "qdtool");
        // A hole of some 250 operations, so that the report has a while to go
        // once its office answers.
        QCOMPARE(Run(qdtool, {"sample", ToQ(Work("big")), "--areas", "1", "--holes", "1", "--runs", "6",
                              "--hours", "48", "--interval", "30", "--seed", "7"}),
                 0);
        const QString hole = ToQ(ExtractFileDir(FindHoleIni(Work("big"))));
        const QString out = ToQ(Work("killed"));
        QString text, err;
        QCOMPARE(Run(qdtool, {"report", hole, "--no-open", "--out", out}, &text, &err), 0);
        const std::string earlier = FromQ(text.trimmed().split('\n').last());
        QVERIFY2(FileExists(earlier), qPrintable(text + err));
        const std::string earlierBytes = ReadFileBytes(earlier);

        // The office is killed once the report writes its first rows; a
        // report that finished before the kill landed is tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess p;
            p.start(qdtool, {"--lang", "ru", "report", hole, "--no-open", "--out", out});
            QVERIFY(p.waitForStarted());
            QByteArray progress;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    progress += p.readAllStandardError();
                    return progress.contains("Формирование") || p.state() == QProcess::NotRunning;
                },
                120000));
            const pid_t office = OfficeChildOf(pid_t(p.processId()));
            QVERIFY(office > 0);
            kill(office, SIGKILL);
            QElapsedTimer t;
            t.start();
            QVERIFY(p.waitForFinished(90000));
            QVERIFY2(t.elapsed() < 60000, "the report waited past the time limit");
            progress += p.readAllStandardError();
            if (p.exitCode() == 0) continue;
            QVERIFY2(progress.contains("LibreOffice"), progress.constData());
            QCOMPARE(ReadFileBytes(earlier), earlierBytes);
            QCOMPARE(OfficeChildOf(pid_t(p.processId())), 0);
            return;
        }
        QFAIL("every report was done before its office was killed");
    }

    // Started again, the window's frame stands where it stood at the end, not
    // a title bar higher each time.
    void windowOpensWhereItClosed() {
        FForm->move(120, 90);
        QVERIFY(QTest::qWaitFor([&] { return FForm->pos() == QPoint(120, 90); }, 3000));
        const QPoint inner = FForm->geometry().topLeft();
        FForm->close();
        FForm = std::make_unique<TMainForm>(Options());
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        const bool there = QTest::qWaitFor([&] { return FForm->geometry().topLeft() == inner; }, 3000);
        QVERIFY2(there, qPrintable(QString("frame at %1,%2, inside at %3,%4")
                                       .arg(FForm->pos().x())
                                       .arg(FForm->pos().y())
                                       .arg(FForm->geometry().x())
                                       .arg(FForm->geometry().y())));
        QCOMPARE(FForm->pos(), QPoint(120, 90));
    }

    void cleanupTestCase() {
        FForm.reset();
        ReleaseOffice();
    }

private:
    // The "inpgti.ini" below a directory.
    static std::string FindHoleIni(const std::string& dir) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.path().filename() == "inpgti.ini") return e.path().string();
        return {};
    }

    // The office process started by `parent`, 0 while there is none.
    static pid_t OfficeChildOf(pid_t parent) {
        std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
        while (dirent* e = readdir(proc.get())) {
            pid_t pid = pid_t(std::atoi(e->d_name));
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state;
            pid_t ppid;
            rest >> state >> ppid;
            if (ppid == parent && line.find("(soffice") != std::string::npos) return pid;
        }
        return 0;
    }
};

// ---------------------------------------------------------------- read-only

// A hole directory that cannot be written shows everything: its journal is
// rebuilt in memory and listed with its days and runs, and one line says
// that it could not be saved.
class TReadOnlyHole : public QObject {
    Q_OBJECT
private slots:
    void journalShownAndNotWritten() {
        const std::string hole = Work("data/kedrovoe/well2901");
        QVERIFY(!FileExists(hole + "/opers.bin"));
        QVERIFY2(access(hole.c_str(), W_OK) != 0, "the hole directory can still be written");
        TMainForm form(Options());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QModelIndex i = NodeOfDir(form.TreeModel(), "well2901");
        QVERIFY(i.isValid());
        form.findChild<QTreeView*>("ObjectTree")->setCurrentIndex(i);
        QVERIFY(QTest::qWaitFor([&] { return form.LoadedObj() == form.TreeModel()->Object(i); }, 5000));
        QVERIFY(SelectJournalVerb(form.findChild<QListWidget*>("ReportsList")));
        bool ran = false;
        WhenModal([&](QWidget* w) {
            QVERIFY(Child<QTableView>(w, "List")->model()->rowCount() > 3);
            QVERIFY(Child<QComboBox>(w, "cbDate")->count() > 1);
            QVERIFY(Child<QComboBox>(w, "cbRace")->count() > 2);
            auto* message = Child<QLabel>(w, "StatusMessage");
            QVERIFY(message->isVisible());
            QVERIFY2(message->text().contains("opers.bin") || message->toolTip().contains("opers.bin"),
                     qPrintable(message->text()));
            Child<QAction>(w, "ActionClose")->trigger();
            ran = true;
        });
        form.findChild<QAction*>("ActionShowReport")->trigger();
        QVERIFY(ran);
        QVERIFY(!FileExists(hole + "/opers.bin"));
    }
};

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    const bool readOnly = args.size() > 1 && std::string(args[1]) == "--read-only";
    if (readOnly) args.erase(args.begin() + 1);
    if (args.size() < 2) {
        fprintf(stderr, "usage: first_hour_walk [--read-only] WORK_DIR [QtTest options]\n");
        return 2;
    }
    gWork = args[1];
    args.erase(args.begin() + 1);
    int n = int(args.size());
    TQdApplication app(n, args.data());
    LoadLocaleFormatSettings();
    if (readOnly) {
        TReadOnlyHole t;
        return QTest::qExec(&t, n, args.data());
    }
    TFirstHour t;
    return QTest::qExec(&t, n, args.data());
}

#include "FirstHour.moc"
