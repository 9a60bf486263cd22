#pragma once
// An internal window with one memo for debug text. Created hidden at start and kept for the run.

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace quv {

class TfrmInternDebug : public QWidget {
public:
    explicit TfrmInternDebug(QWidget* parent = nullptr);

    // Clears the memo and shows the text as its only line.
    void showText(const QString& text);
    // Clears the memo and shows the lines in order.
    void showText(const QStringList& lines);
    // Appends the text as a new line.
    void addText(const QString& text);

    QPlainTextEdit* memOutput() const { return memOutput_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* memOutput_;
};

// The one instance of the run (created by the start-up), or none.
TfrmInternDebug* InternDebug();
void setInternDebug(TfrmInternDebug* window);

} // namespace quv
