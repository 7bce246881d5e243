// The holes of other areas that a time-depth chart can add as offsets: a list
// to tick, area by area.
#pragma once

#include "TimeDepth.h"

#include <QDialog>

#include <vector>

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
    QListWidget* FList = nullptr;
};
