/*
 * Shows debug text in a separate window with one read-only memo, which callers replace with
 * showText() or extend with addText(). The start-up registers the window through setInternDebug(),
 * and other code reaches it through InternDebug(), which returns null while none is registered.
 */
#include "app/ufInternDebugView.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quv {

namespace {
// A QPointer turns null by itself when the window is destroyed, so InternDebug() then returns null
// and not a dangling pointer.
QPointer<TfrmInternDebug> internDebug;
}

TfrmInternDebug::TfrmInternDebug(QWidget* parent)
    : QWidget(parent, Qt::Window), memOutput_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmInternDebug"));
    setWindowTitle(QStringLiteral("frmInternDebug"));
    memOutput_->setObjectName(QStringLiteral("memOutput"));
    memOutput_->setReadOnly(true);
    memOutput_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memOutput_);
    resize(640, 420);
}

// The window is rarely shown: its font is loaded when it is.
void TfrmInternDebug::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // setFont() sets this attribute, so the system font is looked up at the first show only, and a
    // font set on the memo beforehand is kept.
    if (!memOutput_->testAttribute(Qt::WA_SetFont))
        memOutput_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TfrmInternDebug::showText(const QString& text)
{
    memOutput_->clear();
    memOutput_->appendPlainText(text);
}

void TfrmInternDebug::showText(const QStringList& lines)
{
    memOutput_->clear();
    for (const QString& line : lines)
        memOutput_->appendPlainText(line);
}

void TfrmInternDebug::addText(const QString& text)
{
    memOutput_->appendPlainText(text);
}

TfrmInternDebug* InternDebug()
{
    return internDebug.data();
}

void setInternDebug(TfrmInternDebug* window)
{
    internDebug = window;
}

} // namespace quv
