// A combo box with a flat border that turns sunken while the control is hot
// (focused or under the mouse), painted entirely here.
#pragma once

#include <QComboBox>

class TRFlatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TRFlatComboBox(QWidget* parent = nullptr);

    // Focused, or the mouse over it.
    bool Hot() const { return hasFocus() || FMouseInControl; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The font's text height plus 6 pixels.
    void AdjustHeight();
    void DrawBorder(QPainter& p) const;
    void DrawButton(QPainter& p, const QRect& r) const;

    bool FMouseInControl = false;
};
