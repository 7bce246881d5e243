/*
 * Runs a modal progress window and the timer-driven picture inside it. ShowProgress places and
 * paints the window but leaves blocking the owner and clearing the aborted flag to the caller;
 * SetProgress then moves the bar. Both paint at once instead of waiting for the event loop. The
 * button and Esc lead to close(), so closeEvent is the one place that stops the picture, gives the
 * owner back its input and focus, and sets the aborted flag for the caller to read.
 */
#include "ProgressF.h"

#include "QtText.h"
#include "ScreenFit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Kept untranslated here and passed through Tr whenever it goes into the label, so it can follow a
// change of language.
const char* const kStandingText =
    N_("Идет подготовка данных для отчета. Это может занять некоторое время...");

}  // namespace

// ---------------------------------------------------------------- animation

TProgressAnimation::TProgressAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName("ProgressAnimation");
    setFixedSize(sizeHint());
    // At 70 ms a frame, the 27 frames make a cycle of about 1.9 seconds.
    FTimer.setInterval(70);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FFrame = (FFrame + 1) % kFrames;
        update();
    });
}

void TProgressAnimation::Start() {
    FFrame = 0;
    FTimer.start();
}

void TProgressAnimation::Stop() { FTimer.stop(); }

void TProgressAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(60, 60, 60);
    // The station's folder on the left.
    QPainterPath folder;
    folder.moveTo(6, 16);
    folder.lineTo(20, 16);
    folder.lineTo(24, 20);
    folder.lineTo(46, 20);
    folder.lineTo(46, 42);
    folder.lineTo(6, 42);
    folder.closeSubpath();
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawPath(folder);
    // The spreadsheet on the right: a header row and a grid.
    const QRectF sheet(76, 8, 40, 36);
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.fillRect(QRectF(sheet.left() + 0.5, sheet.top() + 0.5, sheet.width() - 1, 7), QColor(60, 150, 80));
    p.setPen(QPen(QColor(170, 170, 170), 1));
    // Lines at y = 21, 27, 33 and 39 divide the area below the 7-pixel header into five rows.
    for (int r = 1; r < 5; ++r)
        p.drawLine(QPointF(sheet.left(), sheet.top() + 7 + r * 6),
                   QPointF(sheet.right(), sheet.top() + 7 + r * 6));
    for (int c = 1; c < 3; ++c)
        p.drawLine(QPointF(sheet.left() + c * 13, sheet.top() + 7),
                   QPointF(sheet.left() + c * 13, sheet.bottom()));
    // A page on its way along an arc, filling the sheet's rows as it arrives.
    const double t = double(FFrame) / (kFrames - 1);
    // t runs from 0 at frame 0 to 1 at frame 26, so x goes from 22 to 96, the middle of the sheet.
    // The sine lifts y from 22 to 4 at frame 13 and back.
    const double x = 22 + t * 74;
    const double y = 22 - std::sin(t * M_PI) * 18;
    // The page is drawn around its own origin, turning from -10 to 10 degrees. Without the
    // restore, the row fills below would be moved and turned with it.
    p.save();
    p.translate(x, y);
    p.rotate(t * 20 - 10);
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(QRectF(-7, -9, 14, 18));
    p.setPen(QPen(QColor(90, 120, 200), 1));
    for (int k = 0; k < 3; ++k) p.drawLine(QPointF(-4, -4 + k * 4), QPointF(4, -4 + k * 4));
    p.restore();
    // Integer division: frames 0 to 5 fill no row, frame 6 the first, and frame 26 gives four.
    const int filled = FFrame * 5 / kFrames;
    for (int r = 0; r < filled; ++r)
        p.fillRect(QRectF(sheet.left() + 1, sheet.top() + 8 + r * 6, sheet.width() - 2, 5),
                   QColor(200, 225, 200));
}

// ---------------------------------------------------------------- window

TProgressForm::TProgressForm(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FOwner(owner) {
    // A window of its own rather than a child of the owner: disabling the owner
    // must leave "Отмена" working. Modal while shown, so that it takes input
    // even above another modal window (a plug-in's own).
    setObjectName("ProgressForm");
    setWindowModality(Qt::ApplicationModal);
    // Closing just hides the window, so the same instance can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FText = new QLabel(this);
    FText->setObjectName("ProgressText");
    FText->setWordWrap(true);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FAnimation = new TProgressAnimation(this);
    FBar = new QProgressBar(this);
    FBar->setObjectName("ProgressBar");
    FBar->setRange(0, 100);
    FCancel = new QPushButton(this);
    FCancel->setObjectName("ProgressCancel");
    connect(FCancel, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(FAnimation);
    top->addWidget(FText, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addLayout(top);
    layout->addWidget(FBar);
    layout->addLayout(bottom);
    setFixedWidth(371);
    setMinimumHeight(146);
    Retranslate();
}

int TProgressForm::Progress() const { return FBar->value(); }

void TProgressForm::SetProgress(int percents) {
    // QProgressBar ignores a value outside its range, so 120 is clamped to 100 instead of leaving
    // the bar where it was.
    FBar->setValue(std::clamp(percents, 0, 100));
    FBar->repaint();
}

void TProgressForm::SetText(const QString& text) {
    FText->setText(text);
    // Keeps Retranslate from replacing the caller's text.
    FStanding = false;
}

void TProgressForm::StandingText() {
    FText->setText(Tr(kStandingText));
    FStanding = true;
}

QString TProgressForm::Text() const { return FText->text(); }

void TProgressForm::Retranslate() {
    setWindowTitle(Tr("Подготовка данных..."));
    FCancel->setText(Tr("Отмена"));
    if (FStanding) FText->setText(Tr(kStandingText));
}

void TProgressForm::BlockOwner() {
    if (!FOwner) return;
    // Read before disabling, which takes the focus away. When the owner is already disabled, as on
    // a second call, the focus remembered earlier is kept.
    if (FOwner->isEnabled()) FOwnerFocus = FOwner->focusWidget();
    FOwner->setEnabled(false);
}

void TProgressForm::ShowProgress() {
    Retranslate();
    adjustSize();
    QWidget* over = FOwner && FOwner->isVisible() ? FOwner : nullptr;
    QRect area = over ? over->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    // Needs the size from adjustSize. With the area's centre at (500, 400) and a 371 by 146
    // window, the corner goes to (315, 328).
    move(area.center() - rect().center());
    FitToScreen(this);
    if (over) {
        // Creates the native window now; before that windowHandle() is null and no transient
        // parent could be set.
        winId();
        if (QWindow* w = windowHandle()) w->setTransientParent(over->windowHandle());
    }
    FAnimation->Start();
    show();
    raise();
    activateWindow();
    repaint();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    FAnimation->Stop();
    if (FOwner) {
        // Must come before setFocus, since a disabled widget does not take the focus.
        FOwner->setEnabled(true);
        // Enabled again, the window would give the focus to its first field
        // (the tree's find field), not to the list the report was started from.
        if (FOwnerFocus && FOwnerFocus->isEnabled()) FOwnerFocus->setFocus(Qt::OtherFocusReason);
        // Forgotten so that a later close without a new BlockOwner does not move the focus.
        FOwnerFocus = nullptr;
    }
    FAborted = true;
    event->accept();
}

void TProgressForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QWidget::changeEvent(event);
}

void TProgressForm::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget, unlike a QDialog, does not close on Esc by itself.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
