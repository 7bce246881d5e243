// The inspector's group "Показатели" in the main window, offscreen, on real
// run files: taken on a worker for the shown run or hole, given up when the
// user leaves the object, arriving without disturbing an edit, and never
// written into the station's files.
#include "GeoObj.h"
#include "Main.h"
#include "ObjInsp.h"
#include "Ops.h"
#include "RigKpiLoader.h"
#include "RigScript.h"
#include "Translate.h"
#include "WindowTest.h"
#include "misc.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <map>

using namespace fixtures;

namespace {

// Drilling, `connections` connections of 130 s in the slips each, drilling.
TRigScript Connections(int connections, uint32_t start) {
    TRigScript s(1500, start);
    s.Drill(30, 0.05, 60);
    for (int i = 0; i < connections; ++i) {
        s.Move(2, 1, true).Hold(3, true).Hold(6, false).Move(3, 25, false).Hold(4, false).Hold(2, true);
        s.Move(2, -1, true, 30).Drill(30, 0.05, 60);
    }
    return s;
}

}  // namespace

class TRigKpiWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> FDir;
    std::unique_ptr<TMainForm> FForm;

    // The value of an item of the group "Показатели", empty when not shown.
    QString Value(const QString& caption) const {
        TInspectorModel* m = Inspector(*FForm)->Model();
        for (int g = 0; g < m->rowCount(); ++g) {
            QModelIndex group = m->index(g, 0);
            if (group.data().toString() != "Показатели") continue;
            for (int r = 0; r < m->rowCount(group); ++r)
                if (m->index(r, 0, group).data().toString() == caption)
                    return m->index(r, 1, group).data().toString();
        }
        return {};
    }
    bool Shows(const QString& caption, const QString& value) const {
        return QTest::qWaitFor([&] { return Value(caption) == value; }, 10000);
    }
    TGeoObject* Object(const QString& caption) const {
        return FForm->TreeModel()->Object(FindNode(FForm->TreeModel(), caption));
    }

private slots:
    void init() {
        UseLanguage("ru");
        FormatSettings().DecimalSeparator = ",";
        FDir = std::make_unique<TempDir>();
        // Run 1 with one connection, run 2 with two, run 3 without records;
        // the block weight set.
        Connections(1, 1600000000).WriteHole(*FDir);
        TRigScript two = Connections(2, 1600100000);
        std::vector<Column> cols;
        for (const std::string& c : kRigColumns) cols.push_back({c});
        FDir->Write("h/2.realtim", NewRunFile({}, cols, two.Records(kRigColumns)));
        FDir->Write("h/3.realtim", NewRunFile({}, cols, {}));
        FDir->Write("config/Quendel.ini", "[состояния]\nвес_блока=10\n");
        TOperations journal;  // a hole without one would have it rebuilt and written
        journal.AddOperation(UnixTimeToDateTime(1600000000), UnixTimeToDateTime(1600200000), 2);
        journal.SetFileName(FDir->Path("h/opers.bin"));
        journal.Save();
        TMainForm::TOptions o;
        o.SettingsFile = FDir->Path("config/Quendel.ini");
        o.PluginsDir = FDir->Dir("program/plugins");
        o.PluginsFallbackDir = FDir->Dir("program");
        o.Defaults.DataPath = FDir->Path();
        o.Defaults.ReportsPath = FDir->Path("reports");
        FForm = std::make_unique<TMainForm>(o);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        QVERIFY(WaitForTree(*FForm));
        TreeView(*FForm)->expandAll();
    }

    void cleanup() {
        FForm.reset();
        FDir.reset();
    }

    void figuresOfARunAndOfItsHoleWriteNothing() {
        const auto before = FilesBelow(FDir->Dir("h"));
        QVERIFY(PickNode(*FForm, "Рейс 1"));
        QVERIFY(Shows("Наращиваний", "1"));
        QCOMPARE(Value("Вес блока, т"), QString("10,0 (из настроек)"));
        QCOMPARE(Value("Клинья - клинья, медиана"), QString("02:10"));
        QCOMPARE(Value("Спусков"), QString("0"));
        QVERIFY(!Value("На клиньях").isEmpty());
        // The group keeps its place after the object's own ones.
        TInspectorModel* m = Inspector(*FForm)->Model();
        QCOMPARE(m->index(m->rowCount() - 1, 0).data().toString(), QString("Показатели"));

        QVERIFY(PickNode(*FForm, "Скважина 1"));
        QVERIFY(Shows("Наращиваний", "3"));
        QVERIFY(PickNode(*FForm, "Рейс 2"));
        QVERIFY(Shows("Наращиваний", "2"));
        QVERIFY(PickNode(*FForm, "Рейс 1"));
        QVERIFY(Shows("Наращиваний", "1"));
        QVERIFY(QTest::qWaitFor([&] { return FForm->Kpi()->Idle(); }, 5000));
        QCOMPARE(FilesBelow(FDir->Dir("h")), before);
    }

    // No count or time reads 0 where there is nothing to count.
    void aRunWithoutRecordsSaysSo() {
        QVERIFY(PickNode(*FForm, "Рейс 3"));
        QVERIFY(Shows("Показатели", "нет записей"));
        QVERIFY(Value("Наращиваний").isEmpty());
        QVERIFY(Value("Промывка вне забоя, ч:мин").isEmpty());
    }

    // The figures of an object left before they arrive are never shown.
    void leavingTheObjectGivesUpItsFigures() {
        QSignalSpy ready(FForm->Kpi(), &TRigKpiLoader::KpiReady);
        TGeoObject* one = Object("Рейс 1");
        TGeoObject* two = Object("Рейс 2");
        FForm->ShowObject(one);
        QCOMPARE(Value("Показатели"), QString("вычисляются по записям..."));
        FForm->ShowObject(two);
        QVERIFY(Shows("Наращиваний", "2"));
        QVERIFY(QTest::qWaitFor([&] { return FForm->Kpi()->Idle(); }, 5000));
        QApplication::processEvents();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.at(0).at(0).value<TGeoObject*>(), two);
    }

    // The group arrives while a value of the hole is being typed: the edit
    // goes on and keeps what was typed.
    void anEditGoesOnWhileTheFiguresArrive() {
        TGeoObject* hole = Object("Скважина 1");
        FForm->ShowObject(hole);
        TInspectorModel* m = Inspector(*FForm)->Model();
        QModelIndex value;
        for (int g = 0; g < m->rowCount() && !value.isValid(); ++g)
            for (int r = 0; r < m->rowCount(m->index(g, 0)); ++r)
                if (m->index(r, 0, m->index(g, 0)).data().toString() == "Куст")
                    value = m->index(r, 1, m->index(g, 0));
        QVERIFY(value.isValid());
        Inspector(*FForm)->setCurrentIndex(value);
        auto* editor = Inspector(*FForm)->findChild<QLineEdit*>("InspEditor");
        QVERIFY(editor);
        editor->setText("77");
        QVERIFY(Shows("Наращиваний", "3"));
        QCOMPARE(Inspector(*FForm)->findChild<QLineEdit*>("InspEditor"), editor);
        QCOMPARE(editor->text(), QString("77"));
        Inspector(*FForm)->CommitEdit();
        QCOMPARE(hole->GetParam("куст"), std::string("77"));
    }
};

int main(int argc, char** argv) {
    TQdApplication app(argc, argv);
    qRegisterMetaType<TGeoObject*>("TGeoObject*");
    TRigKpiWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RigKpiWindow_test.moc"
