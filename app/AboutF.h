// The about window "О программе": the program's picture in a yellow border
// with its engraved title and version and an "OK" picture. It is also the
// splash shown while the program starts (MakeSplash: without the "OK").
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>

#include <memory>

// A text on the picture drawn with an engraved look. Presses on it go to the
// window, which is dragged by them.
class TEngravedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TEngravedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The transparent area over the "OK" picture: the highlighted picture while the
// pointer is over it, a click closes the window.
class TAboutOkArea : public QWidget {
    Q_OBJECT
public:
    explicit TAboutOkArea(QWidget* parent = nullptr);

signals:
    void Hot(bool hot);
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;
    static constexpr QSize kPictureSize{400, 200};

    explicit TAboutForm(QWidget* parent = nullptr);
    // The splash form: no "OK" picture, no frame, above other windows.
    void MakeSplash();
    void Retranslate();
    // "версия " (translated) and the version compiled into the program.
    static QString VersionText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap FPicture;
    TEngravedLabel* FTitle;
    TEngravedLabel* FVersion;
    QLabel* FOkPicture;
    QLabel* FOkHot;
    TAboutOkArea* FOkArea;
    // Dragging by hand where the window system does not move the window itself.
    bool FDragging = false;
    QPoint FDragOffset;
};

// The about window in its splash form, shown and painted at once.
std::unique_ptr<TAboutForm> MakeSplash();
