// Date-times at the edge between the core (TDateTime, days since 30.12.1899)
// and the windows (QDate, QTime, QDateTime).
#pragma once

#include "DateTime.h"

#include <QDateTime>

inline QDate ToQDate(TDateTime d) {
    int y, m, day, h, n, s, ms;
    DecodeDateTime(d, y, m, day, h, n, s, ms);
    return QDate(y, m, day);
}

inline QTime ToQTime(TDateTime d) {
    int y, m, day, h, n, s, ms;
    DecodeDateTime(d, y, m, day, h, n, s, ms);
    return QTime(h, n, s, ms);
}

inline QDateTime ToQDateTime(TDateTime d) { return QDateTime(ToQDate(d), ToQTime(d)); }

inline TDateTime FromQDate(QDate d) { return EncodeDateTime(d.year(), d.month(), d.day()); }
// The part of a day a clock time stands for.
inline TDateTime TimeOfDay(QTime t) { return t.msecsSinceStartOfDay() / 86400000.0; }
inline TDateTime FromQDateTime(const QDateTime& q) { return FromQDate(q.date()) + TimeOfDay(q.time()); }
