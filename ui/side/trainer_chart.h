#pragma once
// The Progress window's "Call signs and words" chart: score and top speed of every finished
// attempt of the two head-copy trainers over time, with the same figures as text beside it for
// screen readers. Top speeds are drawn in words per minute, so the two trainers share one axis;
// each trainer's score has its own axis, as call-sign scores run far higher than word scores.
#include "teaching/session_record.h"

#include <QWidget>

#include <vector>

class QChartView;
class QLabel;

namespace kelvo {

class TTrainerChart : public QWidget {
    Q_OBJECT
public:
    explicit TTrainerChart(QWidget* parent = nullptr);

    // Redraws the chart and its text from the history's other-exercise records.
    void Draw(const std::vector<TActivityRecord>& activities);

    QChartView* TrainerChart = nullptr;
    QLabel* TrainerChartText = nullptr;
};

}  // namespace kelvo
