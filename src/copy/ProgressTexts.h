#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The speed of a run, from the bytes it has done at points of its time.
// Over its first second the speed is the average since the first point;
// after that each new point moves it towards the speed since the point
// before, the more the longer ago that point was (an exponentially weighted
// mean with a time constant of five seconds), so that one slow or fast
// moment (a file flushed to the disk, a burst into the cache) does not swing
// the time left. Points closer than 200 ms to the one before are passed over.
class RunRate {
public:
    static constexpr qint64 MinIntervalMs = 200;
    static constexpr qint64 WarmUpMs = 1000;
    static constexpr double TimeConstantMs = 5000;

    // `done` bytes at `elapsedMs` of the run.
    void sample(qint64 elapsedMs, qint64 done);
    // Bytes per second; 0 while not known (before the first second).
    double bytesPerSecond() const { return m_known ? m_rate : 0; }

private:
    qint64 m_firstMs = -1, m_firstDone = 0;
    qint64 m_lastMs = -1, m_lastDone = 0;
    double m_rate = 0;
    bool m_known = false;
};

// What the progress window shows of the whole run.
struct RunProgressTexts {
    QString bytes;    // "全体 3.21 GB / 12.0 GB"
    QString speed;    // "98.5 MB/秒"
    QString timeLeft; // "残り約1分30秒"

    bool operator==(const RunProgressTexts &) const = default;
};

// The texts of `done` of `total` bytes at `bytesPerSecond` (0: not known).
// Nothing while the total is not known; no time left once all is written.
RunProgressTexts runProgressTexts(qint64 done, qint64 total, double bytesPerSecond);

// A size in three figures: "512 バイト", "1.50 KB", "98.5 MB", "120 GB" (units
// of 1024, as the system's file manager counts them), cut rather than
// rounded, so that a run never reads as done before it is.
QString shortSizeText(qint64 bytes);
// The time left in steps that do not flicker: five seconds under a minute,
// ten seconds under ten minutes, minutes under ten hours, then hours.
QString timeLeftText(qint64 seconds);
// Where the run is writing: one destination by its path, several by their
// folder names.
QString writingToText(const QStringList &destinations);
