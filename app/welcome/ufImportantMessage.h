#pragma once
// The dialog that shows the maker's important message at start, with the box that keeps it
// from showing again until the service publishes a different text.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace quv {

class TFormImportantMessage : public QDialog {
public:
    explicit TFormImportantMessage(QWidget* parent = nullptr);

    // The message is outside input: shown as plain text.
    void setMessage(const QString& text);
    // Shows the message modally; true when the user ticked "do not show again". Nothing is
    // shown while the application closes.
    bool showMessage(const QString& text);

    QLabel* cxLabel1 = nullptr;
    QCheckBox* cxCheckBox1 = nullptr;
    QPushButton* cxButton1 = nullptr;

private:
    void cxButton1Click();

    QScrollArea* FScroll = nullptr;
};

} // namespace quv
