/*
 * Builds a static greeting of two centred labels, whose fonts are scaled from the label defaults
 * so that they follow the application's font size.
 */
#include "app/uViewWelcome.h"

#include "core/uLangText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quv {

TViewWelcome::TViewWelcome(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewWelcome"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    auto* title = new QLabel(LoadLangText(ltQuvoraForDataLoggers), this);
    title->setObjectName(QStringLiteral("lblTitleMain"));
    // Plain text keeps Qt from interpreting characters in the loaded text as markup.
    title->setTextFormat(Qt::PlainText);
    auto* secondary = new QLabel(LoadLangText(ltEssentialSoftwareForDataManagement), this);
    secondary->setObjectName(QStringLiteral("lblTitleSecondary"));
    secondary->setTextFormat(Qt::PlainText);
    QFont big = title->font();
    // A 10 point default becomes 22 points here and 13 points for the second line.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setWeight(QFont::DemiBold);
    title->setFont(big);
    QFont medium = secondary->font();
    medium.setPointSizeF(medium.pointSizeF() * 1.3);
    secondary->setFont(medium);
    secondary->setStyleSheet(QStringLiteral("color: #5b6470;"));
    // Spare height is split 1 to 2, so 300 free pixels put 100 above the titles and 200 below.
    layout->addStretch(1);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(secondary, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

} // namespace quv
