// quvdump FILE.qrec [--from NS] [--to NS] [--samples]: reads a data file with the program's own
// reader and the viewer's loader and prints one line per channel name (name, unit, value count,
// first and last time in ns since 2000, minimum, maximum), or with --samples every sample
// (name<TAB>ns since 2000<TAB>value). Exits non-zero with the error for a file it cannot read.

#include "app/viewer/uQuvZipFileAddToViewer.h"
#include "core/ubQuvZipFileRead.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>

namespace {

using namespace quv;

struct Options {
    QString file;
    std::optional<std::int64_t> from, to;
    bool samples = false;
};

std::optional<Options> parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--samples")) {
            o.samples = true;
        } else if ((a == QLatin1String("--from") || a == QLatin1String("--to")) && i + 1 < args.size()) {
            bool ok = false;
            const std::int64_t ns = args[++i].toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            (a == QLatin1String("--from") ? o.from : o.to) = ns;
        } else if (o.file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            o.file = a;
        } else {
            return std::nullopt;
        }
    }
    if (o.file.isEmpty())
        return std::nullopt;
    return o;
}

// One sensor per distinct channel name, in file order, as the viewer would ask for them.
void addSensors(const QString& file, TViewerSensorList& list)
{
    TQuvZipReadFile reader;
    if (!reader.OpenFile(file))
        return;
    reader.ReadChannels();
    for (const auto& channel : reader.Channels()) {
        bool known = false;
        for (const auto& s : list.Sensors)
            known = known || s->Name == channel->GetName();
        if (known)
            continue;
        auto sensor = std::make_unique<TQuvViewerSensor>();
        sensor->Name = channel->GetName();
        sensor->ValueUnit = channel->GetUnit();
        sensor->ChannelID = list.Count();
        list.add(std::move(sensor));
    }
}

QByteArray number(float v)
{
    return QByteArray::number(double(v), 'g', 9);
}

void print(const TViewerSensorList& list, bool samples)
{
    for (const auto& s : list.Sensors) {
        const TViewerPointBuffer& p = s->Points;
        const QByteArray name = s->Name.toUtf8();
        if (samples) {
            for (std::int64_t i = 0; i < p.size(); ++i)
                std::printf("%s\t%lld\t%s\n", name.constData(), static_cast<long long>(p.time(i)),
                            number(p.value(i)).constData());
            continue;
        }
        float lo = 0, hi = 0;
        p.valueRange(0, p.size() - 1, lo, hi);
        std::printf("%s\t%s\t%lld\t%lld\t%lld\t%s\t%s\n", name.constData(), s->ValueUnit.toUtf8().constData(),
                    static_cast<long long>(p.size()), static_cast<long long>(p.empty() ? 0 : p.time(0)),
                    static_cast<long long>(p.empty() ? 0 : p.time(p.size() - 1)), number(lo).constData(),
                    number(hi).constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: quvdump FILE.qrec [--from NS] [--to NS] [--samples]\n");
        return 2;
    }
    TViewerSensorList list(nullptr);
    list.Name = options->file;
    try {
        addSensors(options->file, list);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const bool ranged = options->from || options->to;
    const std::int64_t from = ranged ? options->from.value_or(std::numeric_limits<std::int64_t>::min()) : -1;
    const std::int64_t to = ranged ? options->to.value_or(std::numeric_limits<std::int64_t>::max()) : -1;
    if (LoadFileIntoSensorList(options->file, list, from, to, {}) != kLoaderFileRead) {
        std::fprintf(stderr, "%s\n", list.LoadError.toUtf8().constData());
        return 1;
    }
    print(list, options->samples);
    return 0;
}
