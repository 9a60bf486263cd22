/*
 * Builds a modal dialog in code, a scrolling label above a checkbox and one button, and turns the
 * user's answer into a bool. The constructor makes the widgets once; showMessage then fills in the
 * text, clears the tick, fits the window and blocks in exec. The button's handler ends that wait
 * through done, whose code showMessage compares with mrYes.
 */
#include "app/welcome/ufImportantMessage.h"

#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/utOrder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quv {

namespace {
constexpr int kTextWidth = 460;
constexpr int kMaxTextHeight = 420;
} // namespace

TFormImportantMessage::TFormImportantMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormImportantMessage"));
    setWindowTitle(LoadLangText(ltImportantNotice));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(14);

    cxLabel1 = new QLabel(this);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    cxLabel1->setTextFormat(Qt::PlainText);
    cxLabel1->setWordWrap(true);
    cxLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cxLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A long message scrolls inside the dialog instead of growing it past the screen.
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setWidgetResizable(true);
    FScroll->setWidget(cxLabel1);
    FScroll->setMinimumWidth(kTextWidth);
    column->addWidget(FScroll, 1);

    cxCheckBox1 = new QCheckBox(LoadLangText(ltDoNotShowTheImportant), this);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    column->addWidget(cxCheckBox1);

    auto* buttons = new QDialogButtonBox(this);
    cxButton1 = buttons->addButton(ButtonCaption(mbOK), QDialogButtonBox::AcceptRole);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    // The button box's accepted signal is not connected: the handler chooses between two result
    // codes, which accept() could not carry.
    connect(cxButton1, &QPushButton::clicked, this, &TFormImportantMessage::cxButton1Click);
    column->addWidget(buttons);
}

void TFormImportantMessage::setMessage(const QString& text)
{
    cxLabel1->setText(text);
    // The wrapped height at 460 pixels plus 4, held between 24 and 420: a text 100 high gives 104,
    // one 900 high stops at 420 and scrolls.
    FScroll->setFixedHeight(qBound(24, cxLabel1->heightForWidth(kTextWidth) + 4, kMaxTextHeight));
}

bool TFormImportantMessage::showMessage(const QString& text)
{
    if (ApplicationClosing)
        return false;
    setMessage(text);
    cxCheckBox1->setChecked(false);
    adjustSize();
    return exec() == mrYes;
}

// Escape closes the dialog without coming here, and the tick is then not read.
void TFormImportantMessage::cxButton1Click()
{
    done(cxCheckBox1->isChecked() ? mrYes : mrNo);
}

} // namespace quv
