/*
 * Turns byte counts and a speed into the Japanese texts of the progress window. RunRate smooths
 * timed samples into that speed, and runProgressTexts combines it with the bytes done and the
 * total through the size and time helpers. Only RunRate keeps state between calls.
 */
#include "copy/ProgressTexts.h"

#include "platform/FileSystem.h"

#include <cmath>

void RunRate::sample(qint64 elapsedMs, qint64 done)
{
    if (m_firstMs < 0) {
        m_firstMs = m_lastMs = elapsedMs;
        m_firstDone = m_lastDone = done;
        return;
    }
    const qint64 interval = elapsedMs - m_lastMs;
    // The last point is left as it was, so the bytes of a skipped sample count in the next
    // interval that is long enough. It also keeps the divisions below from dividing by zero.
    if (interval < MinIntervalMs)
        return;
    const double recent = qMax<qint64>(0, done - m_lastDone) * 1000.0 / double(interval);
    if (elapsedMs - m_firstMs <= WarmUpMs) {
        m_rate = qMax<qint64>(0, done - m_firstDone) * 1000.0 / double(elapsedMs - m_firstMs);
    } else {
        // After 200 ms the weight is about 0.04, after 5000 ms about 0.63. With a rate of 100 and
        // a recent speed of 50, a 200 ms step gives about 98.
        const double weight = 1 - std::exp(-double(interval) / TimeConstantMs);
        m_rate += weight * (recent - m_rate);
    }
    m_known = elapsedMs - m_firstMs >= WarmUpMs;
    m_lastMs = elapsedMs;
    m_lastDone = done;
}

QString shortSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(qMax<qint64>(0, bytes)) + QStringLiteral(" バイト");
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Changing unit at 1000 rather than 1024 avoids a fourth digit: 1000 KB becomes 0.9766 MB and
    // is shown as 0.97 MB.
    while (value >= 1000 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    const double scale = std::pow(10.0, decimals);
    // The small addition keeps a product that lands a hair below a whole number from being cut one
    // step too low.
    const double cut = std::floor(value * scale + 1e-9) / scale;
    return QString::number(cut, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString timeLeftText(qint64 seconds)
{
    // Hours, minutes and seconds to show, after rounding to the step.
    qint64 h = 0, m = 0, s = 0;
    seconds = qMax<qint64>(1, seconds);
    if (seconds < 60) {
        // Rounds up to the next five, so 1 gives 5 and 56 gives 60, which is carried into a minute
        // below.
        s = (seconds + 4) / 5 * 5;
    } else if (seconds < 600) {
        m = seconds / 60;
        // Rounds to the nearest ten: 119 seconds give 1 minute and 60 seconds, which the carry
        // turns into 2 minutes.
        s = (seconds % 60 + 5) / 10 * 10;
    } else if (seconds < 3600) {
        m = (seconds + 30) / 60;
    } else if (seconds < 36000) {
        h = seconds / 3600;
        m = (seconds % 3600 + 30) / 60;
    } else {
        h = (seconds + 1800) / 3600;
    }
    if (s == 60) {
        ++m;
        s = 0;
    }
    // 3590 seconds round to 60 minutes and are shown as one hour.
    if (m == 60) {
        ++h;
        m = 0;
    }
    QString text = QStringLiteral("残り約");
    if (h > 0)
        text += QString::number(h) + QStringLiteral("時間");
    if (m > 0)
        text += QString::number(m) + QStringLiteral("分");
    if (s > 0)
        text += QString::number(s) + QStringLiteral("秒");
    return text;
}

RunProgressTexts runProgressTexts(qint64 done, qint64 total, double bytesPerSecond)
{
    RunProgressTexts texts;
    if (total <= 0)
        return texts;
    // A count beyond the total reads as the total and leaves the time left empty.
    done = qBound<qint64>(0, done, total);
    texts.bytes = QStringLiteral("全体 ") + shortSizeText(done) + QStringLiteral(" / ") +
                  shortSizeText(total);
    if (bytesPerSecond >= 1024) {
        texts.speed = shortSizeText(qint64(bytesPerSecond)) + QStringLiteral("/秒");
    } else if (bytesPerSecond > 0) {
        // In kilobytes, as short as the faster speeds.
        const double kilobytes = std::floor(bytesPerSecond / 1024 * 100) / 100;
        // Cut to two decimals like the sizes: 512 bytes per second give 0.50.
        texts.speed = QString::number(kilobytes, 'f', 2) + QStringLiteral(" KB/秒");
    }
    if (done < total) {
        // Rounding up keeps a remainder of less than a second from becoming zero.
        texts.timeLeft =
            bytesPerSecond > 0
                ? timeLeftText(qint64(std::ceil(double(total - done) / bytesPerSecond)))
                : QStringLiteral("残り時間を計算中...");
    }
    return texts;
}

QString writingToText(const QStringList &destinations)
{
    if (destinations.isEmpty())
        return {};
    if (destinations.size() == 1)
        return QStringLiteral("書き込み先 ") + destinations.constFirst();
    QStringList names;
    for (const QString &destination : destinations) {
        const QString name = platform::entryName(destination);
        // A root has no entry name, so its whole path stands in.
        names.append(name.isEmpty() ? destination : name);
    }
    return QStringLiteral("書き込み先 ") + names.join(QStringLiteral("、"));
}
