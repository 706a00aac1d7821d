#pragma once
// What the program's charts share: a chart view made alike, emptying a chart before it is drawn
// again, and for the Progress window's charts of the history, a record's time and the time axis.
#include "teaching/session_record.h"

#include <QDateTime>

class QChart;
class QChartView;
class QDateTimeAxis;
class QWidget;

namespace kelvo {

// A chart view with its objectName and accessible name, drawn smoothly, at least 160 pixels high.
QChartView* NewChartView(QWidget* parent, const char* name, const char* accessibleName);

// Removes the chart's series and axes, so that it can be drawn afresh.
void ClearChart(QChart* chart);

// A record's time as the desktop's local time.
QDateTime RecordTime(const TLocalTime& time);

// A time axis labelled with dates.
QDateTimeAxis* NewTimeAxis(int ticks);

// The axis from `first` to `last` (milliseconds since the epoch) with `pad` either side.
void SetTimeRange(QDateTimeAxis* axis, qint64 first, qint64 last, qint64 pad);
// The week up to now: the axis while nothing is on record.
void SetLastWeek(QDateTimeAxis* axis);

// A pad that still gives a single record, or one day's records, a readable span.
qint64 ReadablePad(qint64 first, qint64 last);

}  // namespace kelvo
