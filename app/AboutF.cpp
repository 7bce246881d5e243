/*
 * Draws one fixed-size picture window that is a modal about dialog or, after MakeSplash, a
 * start-up splash. The constructor renders the SVG artwork into pixmaps once and lays child
 * widgets over it, their picture coordinates shifted by the border width. The transparent area
 * over the "OK" picture reports hover and clicks by signals, which show the highlighted picture
 * and accept the dialog. Mouse presses that reach the form drag it, first through the window
 * system and otherwise by its own move calls.
 */
#include "AboutF.h"

#include "QtText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QWindow>

#include <memory>

#ifndef QD_VERSION
#define QD_VERSION "0.0.0"
#endif

namespace {

// Where the texts and the "OK" lie on the picture.
const QRect kTitleRect(118, 98, 272, 18);
// Starts where the title ends (98 + 18 = 116), so the two lines touch without overlapping.
const QRect kVersionRect(118, 116, 272, 18);
const QPoint kOkPos(309, 146);
const QSize kOkSize(81, 46);
const QColor kBorderColour(255, 221, 0);

// The pixmap holds size * ratio device pixels, but painting uses logical ones because the ratio is
// set before the painter opens: at ratio 2 the 81 x 46 picture gets 162 x 92 pixels and is still
// drawn into 81 x 46. The transparent fill is needed because a new pixmap's contents are
// undefined.
QPixmap Render(const QString& svg, QSize size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(svg).render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

}  // namespace

// ---------------------------------------------------------------- engraved text

TEngravedLabel::TEngravedLabel(QWidget* parent) : QLabel(parent) {
    QFont font;
    font.setFamilies({"Verdana", "DejaVu Sans"});
    font.setPixelSize(12);
    setFont(font);
}

// Replaces QLabel's own painting. The order matters: the dark text must cover the light copy,
// leaving just a one-pixel edge of it visible.
void TEngravedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = contentsRect();
    // The light edge below and right of the cut, then the cut itself.
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(r.translated(1, 1), int(alignment()), text());
    p.setPen(QColor(58, 68, 80));
    p.drawText(r, int(alignment()), text());
}

// ---------------------------------------------------------------- OK area

TAboutOkArea::TAboutOkArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void TAboutOkArea::enterEvent(QEnterEvent*) { emit Hot(true); }

void TAboutOkArea::leaveEvent(QEvent*) { emit Hot(false); }

void TAboutOkArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

// ---------------------------------------------------------------- window

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("AboutForm");
    const qreal ratio = devicePixelRatioF();
    FPicture = Render(":/artwork/about.svg", kPictureSize, ratio);
    const QPoint origin(kBorder, kBorder);

    FTitle = new TEngravedLabel(this);
    FTitle->setObjectName("AboutTitle");
    FTitle->setGeometry(kTitleRect.translated(origin));
    FTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FVersion = new TEngravedLabel(this);
    FVersion->setObjectName("AboutVersion");
    FVersion->setGeometry(kVersionRect.translated(origin));
    FVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    FOkPicture = new QLabel(this);
    FOkPicture->setObjectName("AboutOkPicture");
    FOkPicture->setPixmap(Render(":/artwork/ok.svg", kOkSize, ratio));
    FOkPicture->setGeometry(QRect(kOkPos + origin, kOkSize));
    FOkHot = new QLabel(this);
    FOkHot->setObjectName("AboutOkHot");
    FOkHot->setPixmap(Render(":/artwork/ok_hot.svg", kOkSize, ratio));
    FOkHot->setGeometry(FOkPicture->geometry());
    FOkHot->hide();
    // Created last, so it is stacked above both pictures and keeps the pointer. If the highlighted
    // picture lay on top, showing it would take the pointer away from this area and make the
    // highlight flicker.
    FOkArea = new TAboutOkArea(this);
    FOkArea->setObjectName("AboutOk");
    FOkArea->setGeometry(FOkPicture->geometry());
    connect(FOkArea, &TAboutOkArea::Hot, FOkHot, &QWidget::setVisible);
    connect(FOkArea, &TAboutOkArea::Clicked, this, &QDialog::accept);

    // The border is added on both sides: 400 x 200 becomes 404 x 204.
    setFixedSize(kPictureSize + QSize(2 * kBorder, 2 * kBorder));
    // Needs both labels, so it comes after they are created.
    Retranslate();
}

// QStringLiteral needs a string literal, so a build that defines QD_VERSION must include the
// quotes.
QString TAboutForm::VersionText() { return Tr("версия ") + QStringLiteral(QD_VERSION); }

void TAboutForm::Retranslate() {
    setWindowTitle(Tr("О программе"));
    FTitle->setText(Tr("Программа подготовки отчётов"));
    FVersion->setText(VersionText());
}

// Call this before the window is shown: setWindowFlags replaces the whole set of flags and hides a
// visible window. Hiding the click area as well keeps hover from bringing the highlighted picture
// back.
void TAboutForm::MakeSplash() {
    FOkPicture->hide();
    FOkHot->hide();
    FOkArea->hide();
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void TAboutForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBorderColour);
    p.drawPixmap(kBorder, kBorder, FPicture);
}

void TAboutForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Escape also accepts, whereas QDialog's own handling would reject.
    case Qt::Key_Escape: accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void TAboutForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    // The window system moves the window where it can; elsewhere (and
    // offscreen) the window follows the pointer itself.
    QWindow* window = windowHandle();
    if (window && window->startSystemMove()) return;
    FDragging = true;
    // The pointer's distance from the window's corner, kept for the whole drag. A press at (530,
    // 310) on a window at (500, 300) stores (30, 10); moving the pointer to (600, 400) then puts
    // the window at (570, 390).
    FDragOffset = event->globalPosition().toPoint() - pos();
}

void TAboutForm::mouseMoveEvent(QMouseEvent* event) {
    // The button state is checked as well as the flag, so the window does not follow a pointer
    // whose left button is up.
    if (FDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - FDragOffset);
    else
        QDialog::mouseMoveEvent(event);
}

void TAboutForm::mouseReleaseEvent(QMouseEvent* event) {
    FDragging = false;
    QDialog::mouseReleaseEvent(event);
}

void TAboutForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QDialog::changeEvent(event);
}

std::unique_ptr<TAboutForm> MakeSplash() {
    auto splash = std::make_unique<TAboutForm>();
    splash->MakeSplash();
    // Without a primary screen the position is left to the window system.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->availableGeometry().center() - splash->rect().center());
    splash->show();
    // Painting at once and then handling pending events lets the splash appear even when the
    // caller goes on working without entering an event loop.
    splash->repaint();
    QApplication::processEvents();
    return splash;
}
