/*
 * Builds a list of holes to tick, with a find field above it, and turns the ticks back into hole
 * records. Rows are added in the order of FHoles and afterwards only hidden or shown, so a row's
 * number is also the index of its hole.
 */
#include "HoleListDialog.h"

#include "QtText.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

THoleListDialog::THoleListDialog(const std::vector<TTimeDepthSource>& holes, QWidget* parent)
    : QDialog(parent), FHoles(holes) {
    setObjectName("HoleListDialog");
    setWindowTitle(Tr("Скважины других площадей"));
    auto* column = new QVBoxLayout(this);
    // A data directory of hundreds of holes: the list narrowed to those whose
    // caption or area holds the text typed.
    FFind = new QLineEdit;
    FFind->setObjectName("edFind");
    FFind->setClearButtonEnabled(true);
    FFind->setPlaceholderText(Tr("Найти скважину или площадь"));
    column->addWidget(FFind);
    FList = new QListWidget;
    FList->setObjectName("lwHoles");
    for (const auto& h : FHoles) {
        auto* item = new QListWidgetItem(ToQ(h.Area + " - " + h.Caption), FList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setToolTip(ToQ(h.Path));
    }
    column->addWidget(FList);
    // Hiding a row keeps its tick and its number, which removing it would not. Area and caption
    // are searched as one string, and blank text is contained in every row, so clearing the field
    // shows the whole list.
    connect(FFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (int i = 0; i < FList->count(); ++i)
            FList->item(i)->setHidden(!FList->item(i)->text().contains(text.trimmed(), Qt::CaseInsensitive));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("Buttons");
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("Добавить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(420, 360);
}

std::vector<TTimeDepthSource> THoleListDialog::Chosen() const {
    std::vector<TTimeDepthSource> chosen;
    // Hidden rows are counted too: a hole ticked before the list was narrowed is still chosen.
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->checkState() == Qt::Checked) chosen.push_back(FHoles[size_t(i)]);
    return chosen;
}
