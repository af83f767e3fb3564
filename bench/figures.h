#ifndef BENCH_FIGURES_H
#define BENCH_FIGURES_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

// The middle of the values, the mean of the two middle ones for an even
// count; 0 when there are none.
template <typename Values>
double median(Values values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The process's resident memory in kilobytes (VmRSS); -1 when unknown.
inline long long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

#endif // BENCH_FIGURES_H
