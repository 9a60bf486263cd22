/*
 * Gives setup dialogs their shared building blocks: a titled confirmation, an OK/Cancel row, width
 * and size measurements, and texts in two languages. A dialog adds the button row while it is
 * built and has its size fixed later, through a flag that lets the measurement happen once. None
 * of the functions keeps state outside the objects passed to it.
 */
#include "setup/dialogs/ucSetupDialogs.h"

#include "core/uLangText.h"
#include "core/utOrder.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

namespace quv {

int ConfirmWithTitle(const QString& title, const QString& text, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    TQuvDlg& dialogs = QuvDlg();
    // The presenter is tested before it is used below; without one there is no box, and the
    // default button's result is returned.
    if (ApplicationClosing.load() || !dialogs.presenter())
        return ModalResultOf(defaultButton);
    TMsgBoxRequest request = TQuvDlg::buildRequest(text, mtConfirmation, buttons, defaultButton);
    request.title = title;
    return dialogs.presenter()->present(request);
}

TOkCancelButtons AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout, std::function<void()> onOk)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    // With the dialog as context the connection ends with it, so onOk may hold a pointer to the
    // dialog.
    QObject::connect(ok, &QPushButton::clicked, &dialog, std::move(onOk));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {ok, cancel};
}

int TitleBarWidth(const QDialog& dialog)
{
    constexpr int iconAndButtons = 5;
    QFont bold = dialog.font();
    bold.setBold(true);
    const int bar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    // A title 120 pixels wide and a bar 30 high give 120 + 5 * 30 = 270.
    return QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + iconAndButtons * bar;
}

void TFixedSizeOnce::fix(QDialog& dialog)
{
    if (fixed_)
        return;
    fixed_ = true;
    // The minimum applies to width and height separately: a hint of 300 x 200 with a least size of
    // 340 x 0 gives 340 x 200.
    dialog.setFixedSize(dialog.sizeHint().expandedTo(least_));
}

QString OwnText(const char* english, const char* german)
{
    return QString::fromUtf8(CurrentLanguage() == langGerman ? german : english);
}

QString DamagedConfigFileText()
{
    return OwnText("The configuration file cannot be read: it is damaged or not a configuration file.",
                   "Die Konfigurationsdatei kann nicht gelesen werden: Sie ist beschädigt oder keine "
                   "Konfigurationsdatei.");
}

} // namespace quv
