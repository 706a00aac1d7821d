/*
 * Helpers the charts call in turn: make a view, empty its chart before a redraw, turn a record's
 * time into a date-time, build a dated time axis and give it a padded range or the last week.
 */
#include "ui/side/chart_parts.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>

#include <algorithm>

namespace kelvo {

namespace {
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;
constexpr int MinimumChartHeight = 160;
}  // namespace

QChartView* NewChartView(QWidget* parent, const char* name, const char* accessibleName) {
    auto* view = new QChartView(new QChart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setAccessibleName(QString::fromUtf8(accessibleName));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(MinimumChartHeight);
    return view;
}

// removeAllSeries deletes the series, but removeAxis only hands each axis back, so it is deleted
// here.
void ClearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

QDateTime RecordTime(const TLocalTime& t) {
    return QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second));
}

QDateTimeAxis* NewTimeAxis(int ticks) {
    auto* axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("yyyy-MM-dd"));
    axis->setTickCount(ticks);
    return axis;
}

void SetTimeRange(QDateTimeAxis* axis, qint64 first, qint64 last, qint64 pad) {
    axis->setRange(QDateTime::fromMSecsSinceEpoch(first - pad), QDateTime::fromMSecsSinceEpoch(last + pad));
}

void SetLastWeek(QDateTimeAxis* axis) {
    const QDateTime now = QDateTime::currentDateTime();
    axis->setRange(now.addDays(-7), now);
}

// At least half a day, else a fiftieth of the span: records over 100 days get a pad of 2 days
// either side.
qint64 ReadablePad(qint64 first, qint64 last) { return std::max<qint64>(MsPerDay / 2, (last - first) / 50); }

}  // namespace kelvo
