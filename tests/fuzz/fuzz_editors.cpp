// Text typed into the date/time and number editors: the first byte chooses the date format and
// decimal separator the user set (as the options apply them) and the editor's pattern; the rest
// is the text. The date/time editor checks and reads it as the wizards' and filters' editors do;
// the number fields take a text their own check accepts, and nothing else.
#include "FuzzInput.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QRegularExpressionValidator>
#include <cstdlib>

namespace {

// The editor's own reading of a text, as it reads what is typed.
class ReadingEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::dateTimeFromText;
    using QDateTimeEdit::fixup;
    using QDateTimeEdit::validate;
};

void readDateTime(const QString& pattern, QString text)
{
    ReadingEdit edit;
    edit.setTimeSpec(Qt::UTC);
    edit.setDisplayFormat(quv::QtDateTimePattern(pattern));
    int pos = static_cast<int>(text.size());
    if (edit.validate(text, pos) == QValidator::Acceptable)
        edit.dateTimeFromText(text);
    edit.fixup(text);
}

void readNumber(const QString& text)
{
    const std::optional<double> value = quv::ParseDecimalText(text);
    QRegularExpressionValidator check{QRegularExpression(quv::DecimalTextPattern())};
    QString trimmed = text.trimmed();
    int pos = 0;
    if (value && check.validate(trimmed, pos) != QValidator::Acceptable)
        std::abort(); // a number the field reads is one its check lets through
    for (int n = 0; n < 8; ++n)
        if (value)
            quv::FormatDecimals(n, *value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_editors";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    (void)offscreen;
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    quv::ApplyFormatSettings(mode % 6, (mode >> 3) & 1);
    const QString text = in.restUtf8();
    readDateTime(quv::DateTimeFormatByIndex((mode >> 4) % 9), text);
    readNumber(text);
    return 0;
}
