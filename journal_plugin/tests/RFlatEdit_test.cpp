// The flat combo box: its height follows the font, and its border is drawn
// flat or sunken as the control is cold or hot.
#include "RFlatEdit.h"

#include "QtTestApp.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

class FlatComboTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtest::EnsureApp(); }
    void SetUp() override {
        combo.addItems({"Бурение", "СПО"});
        combo.resize(120, combo.height());
    }
    // The colour at a pixel; negative coordinates count from the right or bottom.
    QRgb Pixel(int x, int y) {
        QImage image = combo.grab().toImage();
        return image.pixel(x < 0 ? image.width() + x : x, y < 0 ? image.height() + y : y);
    }
    QRgb Role(QPalette::ColorRole role) const { return combo.palette().color(role).rgb(); }
    void Enter() {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&combo, &enter);
    }
    void Leave() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&combo, &leave);
    }

    TRFlatComboBox combo;
};

TEST_F(FlatComboTest, HeightIsTheTextHeightPlusSix) {
    EXPECT_EQ(combo.height(), combo.fontMetrics().height() + 6);
    QFont big = combo.font();
    big.setPointSize(big.pointSize() * 2);
    combo.setFont(big);
    EXPECT_EQ(combo.height(), QFontMetrics(big).height() + 6);
}

TEST_F(FlatComboTest, BorderIsFlatWhenColdAndSunkenWhenHot) {
    // Cold: two frames of the button face, then one of the window colour.
    EXPECT_FALSE(combo.Hot());
    EXPECT_EQ(Pixel(0, 0), Role(QPalette::Button));
    EXPECT_EQ(Pixel(1, -2), Role(QPalette::Button));
    EXPECT_EQ(Pixel(2, 2), Role(QPalette::Base));

    // Hot under the mouse: shadow at the top left, highlight at the bottom
    // right, the inner edge light at the bottom right.
    Enter();
    EXPECT_TRUE(combo.Hot());
    EXPECT_EQ(Pixel(0, 0), Role(QPalette::Dark));
    EXPECT_EQ(Pixel(-1, -1), Role(QPalette::Light));
    EXPECT_EQ(Pixel(1, 1), Role(QPalette::Button));
    EXPECT_EQ(Pixel(-2, -2), Role(QPalette::Midlight));
    EXPECT_EQ(Pixel(2, 2), Role(QPalette::Base));
    Leave();
    EXPECT_FALSE(combo.Hot());

    // Losing the focus forgets the mouse.
    Enter();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&combo, &out);
    EXPECT_FALSE(combo.Hot());
}

TEST_F(FlatComboTest, BackgroundIsTheButtonFaceWhenDisabled) {
    // Above the text, left of the drop-down button.
    EXPECT_EQ(Pixel(-22, 3), Role(QPalette::Base));
    combo.setEnabled(false);
    EXPECT_EQ(Pixel(-22, 3), Role(QPalette::Button));
}

}  // namespace
