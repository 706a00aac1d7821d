/*
 * Draws the Progress window's sending chart from history records. One pass keeps only key and echo
 * records, adds a point per exercise to the speed and accuracy series or to the echo series, and
 * notes the first and latest times and the last record of each kind. The axes are then built and
 * shared by the series, and one text sums up the counts and last figures for both the label and
 * the chart's accessible description.
 */
#include "ui/practice/sending_chart.h"

#include "ui/practice/echo_record.h"
#include "ui/practice/key_record.h"
#include "ui/side/chart_parts.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvo {

namespace {
constexpr const char* NoSendingText = "No key practice on record yet. Each exercise with a character keyed adds one.";
// The speed axis stays at 0 to 60 wpm whatever the records hold.
constexpr double MostWpm = 60;
// Pad either side of the time range: one record at noon gives an axis from midnight to the next
// midnight.
constexpr qint64 HalfDayMs = 12LL * 60 * 60 * 1000;
}  // namespace

TSendingChart::TSendingChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SendingChart"));
    Chart = NewChartView(this, "SendingChartView", "Sending: speed and accuracy per key practice exercise");
    Chart->chart()->setTitle(QStringLiteral("Sending"));
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("SendingText"));
    Text->setWordWrap(true);
    Text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Chart, 1);
    column->addWidget(Text);
}

void TSendingChart::Show(const std::vector<TActivityRecord>& activities) {
    QChart* chart = Chart->chart();
    ClearChart(chart);
    auto* speed = new QLineSeries;
    speed->setName(QStringLiteral("Your speed, wpm"));
    auto* accuracy = new QLineSeries;
    accuracy->setName(QStringLiteral("Accuracy, %"));
    // Echo exercises beside key practice: the speed Kelvo reached and the share keyed back right.
    auto* echoSpeed = new QLineSeries;
    echoSpeed->setName(QStringLiteral("Echo speed reached, wpm"));
    auto* echoRight = new QLineSeries;
    echoRight->setName(QStringLiteral("Echo right, %"));
    int echoes = 0;
    const TActivityRecord* lastEcho = nullptr;
    int count = 0;
    const TActivityRecord* last = nullptr;
    // first and latest take the first and last kept records as met, so the range follows the order
    // of `activities`.
    qint64 first = 0;
    qint64 latest = 0;
    for (const TActivityRecord& r : activities) {
        const bool echo = r.Kind == EchoRecordKind;
        if (r.Kind != KeyRecordKind && !echo) continue;
        const qint64 x = RecordTime(r.Time).toMSecsSinceEpoch();
        if (count + echoes == 0) first = x;
        latest = x;
        if (echo) {
            ++echoes;
            lastEcho = &r;
            // A record without a wpm field gets no point but still counts.
            if (const auto wpm = r.Number("wpm")) echoSpeed->append(static_cast<qreal>(x), *wpm);
            const auto items = r.Number("items");
            // Both counts must be present and items above zero, so there is no division by zero: 7
            // right of 10 items plots 70.
            if (const auto right = r.Number("right"); right && items && *items > 0)
                echoRight->append(static_cast<qreal>(x), 100 * *right / *items);
            continue;
        }
        ++count;
        last = &r;
        if (const auto wpm = r.Number("wpm")) speed->append(static_cast<qreal>(x), *wpm);
        if (const auto a = r.Number("accuracy")) accuracy->append(static_cast<qreal>(x), *a);
    }
    std::vector<QLineSeries*> shown{speed, accuracy};
    if (echoes > 0) {
        shown.push_back(echoSpeed);
        shown.push_back(echoRight);
    } else {
        // Without echo records the echo series are never handed to the chart, so they are deleted
        // here and set to null.
        delete echoSpeed;
        delete echoRight;
        echoSpeed = echoRight = nullptr;
    }
    for (QLineSeries* s : shown) {
        s->setPointsVisible(true);
        chart->addSeries(s);
    }
    QDateTimeAxis* time = NewTimeAxis(5);
    // With nothing on record the axis shows the last week instead of a span around no data.
    if (count + echoes == 0)
        SetLastWeek(time);
    else
        SetTimeRange(time, first, latest, HalfDayMs);
    auto* wpmAxis = new QValueAxis;
    wpmAxis->setRange(0, MostWpm);
    wpmAxis->setTitleText(QStringLiteral("wpm"));
    wpmAxis->setLabelFormat(QStringLiteral("%d"));
    auto* percentAxis = new QValueAxis;
    percentAxis->setRange(0, 100);
    percentAxis->setTitleText(QStringLiteral("%"));
    percentAxis->setLabelFormat(QStringLiteral("%d"));
    // Axes are added before the series attach to them; speeds use the left wpm axis, percentages
    // the right one.
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(wpmAxis, Qt::AlignLeft);
    chart->addAxis(percentAxis, Qt::AlignRight);
    speed->attachAxis(time);
    speed->attachAxis(wpmAxis);
    accuracy->attachAxis(time);
    accuracy->attachAxis(percentAxis);
    // The echo series are null unless there were echoes, so they are attached only then.
    if (echoes > 0) {
        echoSpeed->attachAxis(time);
        echoSpeed->attachAxis(wpmAxis);
        echoRight->attachAxis(time);
        echoRight->attachAxis(percentAxis);
    }
    chart->legend()->setAlignment(Qt::AlignTop);

    QString text = QString::fromUtf8(NoSendingText);
    // Only key records set `last`: 3 exercises, the last at 18.5 wpm and 92 accuracy, read
    // "Sending: 3 exercises on record. Last: 18.5 wpm, accuracy 92.0 %."
    if (last != nullptr) {
        text = QStringLiteral("Sending: %1 %2 on record. Last: %3 wpm")
                   .arg(count)
                   .arg(count == 1 ? QStringLiteral("exercise") : QStringLiteral("exercises"))
                   .arg(QString::number(last->Number("wpm").value_or(0), 'f', 1));
        // Free keying records carry no accuracy field, so that part is left out for them.
        if (const auto a = last->Number("accuracy")) text += QStringLiteral(", accuracy %1 %").arg(QString::number(*a, 'f', 1));
        text += QLatin1Char('.');
    }
    if (lastEcho != nullptr) {
        const QString echoText = QStringLiteral("Echo: %1 %2 on record. Last: %3 of %4 items right, speed reached %5 wpm.")
                                     .arg(echoes)
                                     .arg(echoes == 1 ? QStringLiteral("exercise") : QStringLiteral("exercises"))
                                     .arg(lastEcho->Number("right").value_or(0))
                                     .arg(lastEcho->Number("items").value_or(0))
                                     .arg(lastEcho->Number("wpm").value_or(0));
        // With both kinds the echo sentence follows the key one after a space; with echo only, it
        // replaces the no-record text.
        text = last != nullptr ? text + QLatin1Char(' ') + echoText : echoText;
    }
    Text->setText(text);
    // The same text as the label, so a screen reader hears the figures.
    Chart->setAccessibleDescription(text);
}

}  // namespace kelvo
