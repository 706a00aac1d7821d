/*
 * Builds and redraws the Progress window's chart of the two head-copy trainers' results, with a
 * selectable text version beside it. The constructor lays out the chart view, which takes the
 * spare width, and a fixed-width scrolling label. Each Draw call clears the chart and adds four
 * new series (score and top speed for each trainer) on one shared time axis. Each trainer's score
 * gets its own left axis and both speeds share a right axis. The label, the chart's accessible
 * description and its tooltip all get the same text.
 */
#include "ui/side/trainer_chart.h"

#include "trainers/trainer_record.h"
#include "ui/side/chart_parts.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QValueAxis>

#include <algorithm>

namespace kelvo {

namespace {

constexpr int TextWidth = 300;

// QDateTimeAxis takes x values as milliseconds since the epoch, so each record time becomes that
// count as a qreal.
qreal When(const TLocalTime& t) { return static_cast<qreal>(RecordTime(t).toMSecsSinceEpoch()); }

QValueAxis* ValueAxis(const QString& title, double top) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    // Leaves 10% headroom above the highest value, with a floor of 1 so an empty or all-zero
    // series still gets a usable range: a top of 40 gives 0..44, and a top of 0 gives 0..1.
    axis->setRange(0, std::max(1.0, top * 1.1));
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

}  // namespace

TTrainerChart::TTrainerChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrainerChartBlock"));
    TrainerChart = NewChartView(this, "TrainerChart", "Call signs and words: score and top speed per attempt");
    TrainerChart->chart()->setTitle(QStringLiteral("Call signs and words"));
    TrainerChart->chart()->setMargins(QMargins(4, 4, 4, 4));
    TrainerChart->chart()->legend()->setAlignment(Qt::AlignTop);

    TrainerChartText = new QLabel(this);
    TrainerChartText->setObjectName(QStringLiteral("TrainerChartText"));
    TrainerChartText->setAccessibleName(QStringLiteral("Call signs and words as text"));
    TrainerChartText->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    TrainerChartText->setFocusPolicy(Qt::StrongFocus);
    TrainerChartText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(TrainerChartText);
    scroll->setWidgetResizable(true);
    // The text column keeps this width, so only the chart, added with stretch 1, grows when the
    // window is resized.
    scroll->setFixedWidth(TextWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(TrainerChart, 1);
    row->addWidget(scroll);
}

void TTrainerChart::Draw(const std::vector<TActivityRecord>& activities) {
    QChart* chart = TrainerChart->chart();
    ClearChart(chart);

    // All four series attach to this one time axis, so both trainers' attempts line up by date.
    QDateTimeAxis* time = NewTimeAxis(5);
    chart->addAxis(time, Qt::AlignBottom);
    double first = 0, last = 0, topSpeed = 0;
    bool any = false;
    struct Line {
        TTrainerKind Kind;
        const char* Score;
        const char* Speed;
    };
    const Line lines[] = {{TTrainerKind::CallSigns, "Call signs: score", "Call signs: top speed (wpm)"},
                          {TTrainerKind::Words, "Words: score", "Words: top speed (wpm)"}};
    std::vector<std::pair<QLineSeries*, double>> scoreSeries;
    std::vector<QLineSeries*> speedSeries;
    for (const Line& l : lines) {
        auto* score = new QLineSeries;
        score->setName(QString::fromUtf8(l.Score));
        auto* speed = new QLineSeries;
        speed->setName(QString::fromUtf8(l.Speed));
        speed->setPen(QPen(Qt::DashLine));
        double best = 0;
        for (const TTrainerResult& r : TrainerResults(activities, l.Kind)) {
            const qreal x = When(r.Time);
            // The first point of either trainer seeds both ends of the range, and later points
            // only widen it, across both trainers.
            first = any ? std::min<double>(first, x) : x;
            last = any ? std::max<double>(last, x) : x;
            any = true;
            score->append(x, r.Score);
            speed->append(x, SpeedInWpm(l.Kind, r.TopSpeed));
            // `best` sizes only this trainer's score axis, while `topSpeed` spans both trainers
            // because they share the speed axis.
            best = std::max<double>(best, r.Score);
            topSpeed = std::max(topSpeed, SpeedInWpm(l.Kind, r.TopSpeed));
        }
        score->setPointsVisible(true);
        speed->setPointsVisible(true);
        chart->addSeries(score);
        chart->addSeries(speed);
        // The pairs are pushed in the same order as `lines`, so index i below names the matching
        // axis title.
        scoreSeries.emplace_back(score, best);
        speedSeries.push_back(speed);
    }
    // One score axis per trainer on the left, the shared speed axis on the right.
    for (std::size_t i = 0; i < scoreSeries.size(); ++i) {
        QValueAxis* axis = ValueAxis(QString::fromUtf8(lines[i].Score), scoreSeries[i].second);
        chart->addAxis(axis, Qt::AlignLeft);
        scoreSeries[i].first->attachAxis(time);
        scoreSeries[i].first->attachAxis(axis);
        // Colouring each score axis like its series tells the two left-hand axes apart.
        axis->setLinePenColor(scoreSeries[i].first->color());
    }
    QValueAxis* speedAxis = ValueAxis(QStringLiteral("Top speed (wpm)"), topSpeed);
    chart->addAxis(speedAxis, Qt::AlignRight);
    for (QLineSeries* s : speedSeries) {
        s->attachAxis(time);
        s->attachAxis(speedAxis);
    }
    // With no attempts at all, the time axis falls back to the last week instead of an empty
    // range.
    if (any) {
        const auto from = static_cast<qint64>(first);
        const auto to = static_cast<qint64>(last);
        SetTimeRange(time, from, to, ReadablePad(from, to));
    } else {
        SetLastWeek(time);
    }

    const QString text = QString::fromStdString(TrainerHistoryText(activities));
    TrainerChartText->setText(text);
    TrainerChart->setAccessibleDescription(text);
    TrainerChart->setToolTip(text);
}

}  // namespace kelvo
