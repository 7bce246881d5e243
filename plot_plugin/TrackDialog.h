// Choosing a track's curves (up to four), their scales, colours and lines.
#pragma once

#include "PlotLayout.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QCheckBox;
class QPushButton;

class TTrackDialog : public QDialog {
    Q_OBJECT
public:
    // `available`: the columns the runs have, offered for each row.
    TTrackDialog(const TTrackSpec& track, const std::vector<TPlotCurveInfo>& available,
                 QWidget* parent = nullptr);
    // The track as edited: rows without a curve are left out; a row whose
    // scale does not read keeps the scale it had.
    TTrackSpec Track() const;

private:
    struct TRow {
        QComboBox* Curve;
        QLineEdit *Min, *Max;
        QCheckBox* Log;
        QPushButton* Color;
        QComboBox* Style;
        uint32_t Rgb = 0;
    };
    void SetRgb(TRow& row, uint32_t rgb);

    TTrackSpec FTrack;
    std::vector<TPlotCurveInfo> FAvailable;
    std::array<TRow, kMaxCurvesPerTrack> FRows;
};
