/*
 * Keeps a two-entry list in step with a date-time edit: follow rebuilds it whenever the edit
 * changes, and pass reads the selected entry or falls back to FInitial.
 */
#include "gui/ucLocalPassChoice.h"

#include <QDateTimeEdit>
#include <cstdlib>

namespace quv {

TLocalPassChoice::TLocalPassChoice(QDateTimeEdit* edit, QWidget* parent, TLocalPass initial)
    : QComboBox(parent), FEdit(edit), FInitial(initial)
{
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { follow(); });
    follow();
}

TLocalPass TLocalPassChoice::pass() const
{
    // isHidden, unlike isVisible, stays false while only the parent window is not shown yet, so a
    // choice already counts then.
    if (isHidden() || count() < 2)
        return FInitial;
    return currentIndex() == 0 ? TLocalPass::lpFirst : TLocalPass::lpSecond;
}

void TLocalPassChoice::setPass(TLocalPass pass)
{
    FInitial = pass;
    if (count() == 2)
        setCurrentIndex(pass == TLocalPass::lpFirst ? 0 : 1);
}

QString TLocalPassChoice::OffsetText(TDateTime local, TLocalPass pass)
{
    const int offset = LocalInstant(local, pass).offsetSeconds;
    // The sign is added separately: an offset of -12600 seconds gives 210 minutes and the text
    // UTC-03:30.
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void TLocalPassChoice::follow()
{
    const TDateTime local = QDateTimeToDateTime(FEdit->dateTime());
    const bool twice = LocalTimeInfo(local).kind == TLocalTimeKind::lkAmbiguous;
    // Has to be read before clear, which drops the selection.
    const TLocalPass keep = pass();
    clear();
    if (twice) {
        addItem(OffsetText(local, TLocalPass::lpFirst));
        addItem(OffsetText(local, TLocalPass::lpSecond));
        setCurrentIndex(keep == TLocalPass::lpFirst ? 0 : 1);
    }
    setVisible(twice);
}

} // namespace quv
