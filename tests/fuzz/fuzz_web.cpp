// Answers of the maker's web service: the start-up message, the message set with the texts, the
// published version and the download address taken from it, as the start-up and the welcome view
// read them. A proposed download name must never name anything but a plain file.
#include "FuzzInput.h"
#include "app/welcome/uWebMessageService.h"

#include <QJsonObject>
#include <cstdlib>

namespace {

void checkDownloadName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        std::abort();
}

void readMessageSet(const QByteArray& body)
{
    const quv::TMessageSetParse parsed = quv::ParseMessageSet(body);
    if (!parsed.set)
        return;
    for (const char* suffix : {"en", "de"}) {
        quv::GetWebText(*parsed.set, QStringLiteral("general"), QLatin1String(suffix));
        quv::GetWebText(*parsed.set, QStringLiteral("important_message"), QLatin1String(suffix));
    }
    quv::IsNewerVersion(parsed.set->value(QLatin1String("software_latest_version")).toString(), quv::RunningVersion());
    const QUrl url(parsed.set->value(QLatin1String("software_latest_version_url")).toString().trimmed(),
                   QUrl::StrictMode);
    quv::IsAllowedWebUrl(url);
    checkDownloadName(quv::DownloadFileName(url, QStringLiteral("quvora.zip")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t target = in.byte();
    const QByteArray body = in.restBytes();
    switch (target % 4) {
    case 0: quv::ParseImportantMessage(body); break;
    case 1: readMessageSet(body); break;
    case 2: quv::ParseWebVersion(QString::fromUtf8(body)); break;
    default: checkDownloadName(quv::DownloadFileName(QUrl(QString::fromUtf8(body)), QStringLiteral("quvora.zip")));
    }
    return 0;
}
