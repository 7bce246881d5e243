/*
 * Edits one track's curves in a grid with a row for each possible curve, working on copies of the
 * track and of the columns on offer. The constructor fills the rows from the given track, and
 * choosing another column writes that column's display range into its row. Nothing goes back to
 * the caller while the dialog is open: Track() builds a new track from the widgets and falls back
 * on the copied one for what cannot be edited or does not read.
 */
#include "TrackDialog.h"

#include "PlotPainter.h"
#include "Translate.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace {

// Indexed by row number, so it needs at least kMaxCurvesPerTrack entries.
constexpr uint32_t kNewCurveColors[] = {0x1F77B4, 0xD62728, 0x2CA02C, 0x9467BD};

// Takes a comma or a point as the decimal mark and succeeds only if the whole trimmed text is a
// number: "0,5" gives 0.5, while "5 m" and an empty field fail.
bool ReadNumber(const QString& text, double& v) {
    std::string s = text.trimmed().replace(',', '.').toStdString();
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

TTrackDialog::TTrackDialog(const TTrackSpec& track, const std::vector<TPlotCurveInfo>& available,
                           QWidget* parent)
    : QDialog(parent), FTrack(track), FAvailable(available) {
    setObjectName("TrackDialog");
    setWindowTitle(ToQ(_("Кривые дорожки")));
    auto* grid = new QGridLayout;
    const char* heads[] = {N_("Кривая"), N_("Минимум"), N_("Максимум"), N_("Лог."), N_("Цвет"), N_("Линия")};
    for (int c = 0; c < 6; ++c) grid->addWidget(new QLabel(ToQ(_(heads[c]))), 0, c);
    for (size_t k = 0; k < FRows.size(); ++k) {
        TRow& row = FRows[k];
        QString n = QString::number(k);
        row.Curve = new QComboBox;
        row.Curve->setObjectName("cbCurve" + n);
        row.Curve->addItem(ToQ(_("(нет)")), QString());
        for (const auto& a : FAvailable) row.Curve->addItem(ToQ(_(a.Name)), ToQ(a.VarName));
        row.Min = new QLineEdit;
        row.Min->setObjectName("edMin" + n);
        row.Max = new QLineEdit;
        row.Max->setObjectName("edMax" + n);
        row.Log = new QCheckBox;
        row.Log->setObjectName("chLog" + n);
        row.Color = new QPushButton;
        row.Color->setObjectName("btColor" + n);
        row.Style = new QComboBox;
        row.Style->setObjectName("cbStyle" + n);
        for (const char* s : {N_("сплошная"), N_("штрих"), N_("точки")}) row.Style->addItem(ToQ(_(s)));
        TCurveSpec c;
        c.Color = kNewCurveColors[k];
        if (k < track.Curves.size()) c = track.Curves[k];
        int at = row.Curve->findData(ToQ(c.VarName));
        // findData gives -1 for a column the runs lack, which selects the empty item. The index is
        // set before the signal is connected below, so filling the row does not overwrite the
        // track's own scale.
        row.Curve->setCurrentIndex(k < track.Curves.size() && at > 0 ? at : 0);
        row.Min->setText(NumberText(c.Min));
        row.Max->setText(NumberText(c.Max));
        row.Log->setChecked(c.Log);
        row.Style->setCurrentIndex(int(c.Style));
        SetRgb(row, c.Color);
        connect(row.Color, &QPushButton::clicked, this, [this, k] {
            QColor chosen = QColorDialog::getColor(RgbColor(FRows[k].Rgb), this);
            // Cancelling gives an invalid colour and leaves the row as it was; the mask drops the
            // alpha byte.
            if (chosen.isValid()) SetRgb(FRows[k], uint32_t(chosen.rgb()) & 0xFFFFFF);
        });
        // A curve newly chosen takes the station's display range.
        connect(row.Curve, &QComboBox::currentIndexChanged, this, [this, k](int i) {
            // Item 0 is the empty choice, so item i stands for FAvailable[i - 1].
            if (i <= 0) return;
            const TPlotCurveInfo& info = FAvailable[size_t(i - 1)];
            FRows[k].Min->setText(NumberText(info.Min));
            FRows[k].Max->setText(NumberText(info.Max));
        });
        QWidget* cells[] = {row.Curve, row.Min, row.Max, row.Log, row.Color, row.Style};
        for (int c = 0; c < 6; ++c) grid->addWidget(cells[c], int(k) + 1, c);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("Buttons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void TTrackDialog::SetRgb(TRow& row, uint32_t rgb) {
    row.Rgb = rgb;
    row.Color->setStyleSheet(QString("background-color: %1").arg(ToQ(ColorText(rgb))));
}

TTrackSpec TTrackDialog::Track() const {
    TTrackSpec t;
    t.Width = FTrack.Width;
    for (size_t k = 0; k < FRows.size(); ++k) {
        const TRow& row = FRows[k];
        QString var = row.Curve->currentData().toString();
        if (var.isEmpty()) continue;
        TCurveSpec c;
        c.VarName = var.toStdString();
        c.Color = row.Rgb;
        c.Style = TLineStyle(row.Style->currentIndex());
        c.Log = row.Log->isChecked();
        double lo = 0, hi = 0;
        bool ok = ReadNumber(row.Min->text(), lo) && ReadNumber(row.Max->text(), hi) && hi > lo &&
                  (!c.Log || lo > 0);
        // The old curve is matched by row, not by name, so a new column chosen in a row keeps that
        // row's line width.
        const TCurveSpec* old = k < FTrack.Curves.size() ? &FTrack.Curves[k] : nullptr;
        // Both ends are replaced together: 5 to 3 on a new row becomes 0 to 100, or 0.01 to 100
        // when logarithmic.
        c.Min = ok ? lo : old ? old->Min : c.Log ? 0.01 : 0;
        c.Max = ok ? hi : old ? old->Max : 100;
        if (c.Log && c.Min <= 0) c.Min = 0.01;
        if (old) c.Width = old->Width;
        t.Curves.push_back(c);
    }
    return t;
}
