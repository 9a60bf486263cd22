// Text typed into the date/time and number editors: the first byte chooses the date format and
// decimal separator the user set (as the options apply them) and the editor's pattern; the rest
// is the text. The date/time editor checks and reads it as the wizards' and filters' editors do;
// a number field reads a text exactly when it does not refuse it, never a value outside its range.
#include "FuzzApp.h"
#include "FuzzInput.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"
#include "setup/wizards/ucNumberEdit.h"

#include <QApplication>
#include <QDateTimeEdit>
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
    // A field with any value, one of whole bytes and one without a minus, as the dialogs use them.
    static const quv::TNumberRule rules[] = {{}, quv::kByteRule, {false, 2, 0.0, 1000.0}};
    for (const quv::TNumberRule& rule : rules) {
        const std::optional<double> value = quv::NumberOf(text, rule);
        // A text the field reads is one it does not refuse, and the other way round.
        if (value.has_value() != quv::NumberProblem(text, QStringLiteral("Field"), rule).isEmpty())
            std::abort();
        if (value && (*value < rule.minimum || *value > rule.maximum))
            std::abort();
        if (value)
            quv::NumberText(*value);
    }
    for (int n = 0; n < 8; ++n)
        if (const std::optional<double> value = quv::NumberOf(text))
            quv::FormatDecimals(n, *value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::fuzzApp<QApplication>("fuzz_editors");
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.byte();
    quv::ApplyFormatSettings(mode % 6, (mode >> 3) & 1);
    const QString text = in.restUtf8();
    readDateTime(quv::DateTimeFormatByIndex((mode >> 4) % 9), text);
    readNumber(text);
    return 0;
}
