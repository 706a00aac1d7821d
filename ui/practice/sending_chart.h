#pragma once
// The Progress window's "Sending" chart: the learner's speed and, where there was a text, the
// accuracy of every key practice exercise on record, over time; beside them, once there are
// echo exercises, the speed each reached and its share of items keyed back right; with the same
// as text for reading and screen readers.
#include <QWidget>

#include <vector>

#include "teaching/session_record.h"

class QChartView;
class QLabel;

namespace kelvo {

class TSendingChart : public QWidget {
    Q_OBJECT
public:
    explicit TSendingChart(QWidget* parent = nullptr);
    // Draws the "key" and "echo" records among `activities`; the others are left out.
    void Show(const std::vector<TActivityRecord>& activities);

    QChartView* Chart = nullptr;
    QLabel* Text = nullptr;  // the figures as text
};

}  // namespace kelvo
