// Helpers of the window tests: answering modal windows, waiting for the tree,
// finding and picking tree nodes by caption.
#pragma once

#include "Main.h"
#include "ObjTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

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
    form.Tree()->setCurrentIndex(i);
    TGeoObject* obj = form.TreeModel()->Object(i);
    return QTest::qWaitFor([&] { return form.LoadedObj() == obj; }, 3000);
}
