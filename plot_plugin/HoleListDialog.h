// The holes of other areas that a time-depth chart can add as offsets: a list
// to tick, area by area, narrowed by a find field above it. Ticked holes stay
// ticked while the list is narrowed.
#pragma once

#include "TimeDepth.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;

class THoleListDialog : public QDialog {
    Q_OBJECT
public:
    THoleListDialog(const std::vector<TTimeDepthSource>& holes, QWidget* parent = nullptr);
    // The ticked holes, in the order of the list.
    std::vector<TTimeDepthSource> Chosen() const;
    QListWidget* List() const { return FList; }

private:
    std::vector<TTimeDepthSource> FHoles;
    QLineEdit* FFind = nullptr;
    QListWidget* FList = nullptr;
};
