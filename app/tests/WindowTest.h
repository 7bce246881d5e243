// Helpers of the window tests: the window's widgets by their object names,
// answering modal windows, waiting for the tree, finding and picking tree
// nodes by caption.
#pragma once

#include "Main.h"
#include "ObjInsp.h"
#include "ObjTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

// The window's child (widget, menu or action) of that type and object name;
// null, with a warning naming it, when there is none.
template <class T> T* Named(const QObject& in, const char* name) {
    T* child = in.findChild<T*>(QString::fromLatin1(name));
    if (!child) qWarning("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}

inline QTreeView* TreeView(const TMainForm& form) { return Named<QTreeView>(form, "ObjectTree"); }
inline TObjInspector* Inspector(const TMainForm& form) { return Named<TObjInspector>(form, "Inspector"); }
inline QListWidget* Reports(const TMainForm& form) { return Named<QListWidget>(form, "ReportsList"); }
// The find field above the tree.
inline QLineEdit* TreeFilter(const TMainForm& form) { return Named<QLineEdit>(form, "TreeFilter"); }
// The line shown in the tree's place (no data directory, no hole, a search
// going on, nothing found); null while the tree is shown.
inline QLabel* TreeNote(const TMainForm& form) {
    QWidget* shown = Named<QStackedWidget>(form, "TreeStack")->currentWidget();
    return shown && shown->objectName() == "TreeNote" ? qobject_cast<QLabel*>(shown) : nullptr;
}

// Calls `action` with the next modal window once it is up (within 5 s).
inline void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, action, started] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && started->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        if (modal) action(modal);
    });
    timer->start();
}

// The first node below `parent`, depth first, with that caption.
inline QModelIndex FindNode(const TObjTreeModel* m, const QString& caption, const QModelIndex& parent = {}) {
    for (int r = 0; r < m->rowCount(parent); ++r) {
        QModelIndex i = m->index(r, 0, parent);
        if (i.data().toString() == caption) return i;
        if (QModelIndex found = FindNode(m, caption, i); found.isValid()) return found;
    }
    return {};
}

// Waits until the search of the data directory has ended and its tree is shown.
inline bool WaitForTree(const TMainForm& form) {
    return QTest::qWaitFor([&] { return !form.TreeLoading(); }, 20000);
}

// Reloads the tree and waits for it.
inline bool ReloadTree(TMainForm& form) {
    form.LoadTree();
    return WaitForTree(form);
}

// Picks the node of that caption and waits until its object is shown.
inline bool PickNode(TMainForm& form, const QString& caption) {
    QModelIndex i = FindNode(form.TreeModel(), caption);
    if (!i.isValid()) return false;
    TreeView(form)->setCurrentIndex(i);
    TGeoObject* obj = form.TreeModel()->Object(i);
    return QTest::qWaitFor([&] { return form.LoadedObj() == obj; }, 3000);
}
