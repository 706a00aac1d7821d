/*
 * Builds the Progress window: a totals line, a skipped-lines warning, and in a splitter the rating
 * chart, the weight heat map, the session table, the sending chart and the trainers' chart.
 * ShowHistory keeps the history it is given and redraws every part from it; Reload reads the
 * history file and passes it on, and the constructor passes an empty history so every part starts
 * in its empty state. The table model holds a pointer into history_.Sessions, so it is reset on
 * each ShowHistory before the charts are drawn. The Continue button emits the last session's
 * characters in use.
 */
#include "ui/side/progress_window.h"

#include "platform/guard.h"
#include "platform/text_file.h"
#include "ui/practice/sending_chart.h"
#include "ui/side/chart_parts.h"
#include "ui/side/trainer_chart.h"

#include <QAbstractTableModel>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvo {

namespace {

constexpr const char* NoSessionsText = "No drill sessions on record yet. Each Stop Kelvo after Start Sending adds one.";
constexpr const char* ContinueCaption = "Continue where you left off";
constexpr const char* ContinueHint = "Put the last session's characters in use into the \"Characters to Start\" box";
constexpr int MaxRating = 100;
// Points are marked only while they can be told apart.
constexpr int MarkedPointsUpTo = 60;
// A chart a few hundred pixels wide cannot show more sessions than this; a longer history is
// drawn from every n-th session (the last one always), the table still lists them all.
constexpr std::size_t MaxPlottedSessions = 400;
// How the window's height is shared at first.
constexpr int RatingChartHeight = 240;
constexpr int WeightChartHeight = 330;
constexpr int TableHeight = 160;
constexpr int SmallLabelPixels = 10;

// Weight levels 0.2 .. 1.0, from learned (green) to not learned (red).
constexpr int WeightLevels = 5;
constexpr const char* LevelColours[WeightLevels] = {"#2e7d32", "#9ccc65", "#fdd835", "#fb8c00", "#c62828"};
constexpr const char* LevelNames[WeightLevels] = {"0.2 learned", "0.4", "0.6", "0.8", "1.0 not learned"};
// A character at this level or above holds back the next one: the learner still confuses it.
constexpr int ConfusedLevel = 2;

int Level(double weight) { return std::clamp(static_cast<int>(std::lround(weight * WeightLevels)) - 1, 0, WeightLevels - 1); }

// The i-th character of DrillOrderText, upper case, for headers and labels.
QString DrillChar(int i) { return QString(QChar::fromLatin1(DrillOrderText[i])).toUpper(); }

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The table's columns: the session's figures, then one weight per character in drill order.
enum Column {
    TimeColumn,
    MinutesColumn,
    TurnsColumn,
    RightColumn,
    WrongColumn,
    MissedColumn,
    CharsColumn,
    MeanColumn,
    RatingColumn,
    CodeSpeedColumn,
    CharSpeedColumn,
    FrequencyColumn,
    // FirstWeightColumn is also the count of fixed columns; the weight columns follow it, one per
    // drill character.
    FirstWeightColumn
};
// One title per fixed column, in the enum's order.
constexpr const char* ColumnTitles[FirstWeightColumn] = {
    "Date and time", "Minutes", "Turns", "Right", "Wrong", "Missed", "Characters in use",
    "Mean weight", "Rating", "Code speed", "Farnsworth speed", "Frequency"};

// Every session as text, newest first; cells are formatted only when a view asks for them, so
// ten years of sessions open at once.
class SessionTableModel : public QAbstractTableModel {
public:
    explicit SessionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Only a pointer is kept, so the vector must stay alive while the model uses it; the reset
    // makes views drop their rows and ask again.
    void SetSessions(const std::vector<TSessionRecord>* sessions) {
        beginResetModel();
        sessions_ = sessions;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: no rows under a valid parent, and none before sessions are set.
        return parent.isValid() || !sessions_ ? 0 : static_cast<int>(sessions_->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : FirstWeightColumn + DrillAlphabetSize;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        // Row headers count from 1, row 1 being the newest session.
        if (orientation == Qt::Vertical) return section + 1;
        if (section < FirstWeightColumn) return QString::fromUtf8(ColumnTitles[section]);
        return DrillChar(section - FirstWeightColumn);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !sessions_) return {};
        // Rows are reversed: row 0 reads the vector's last, newest session.
        const TSessionRecord& s = (*sessions_)[sessions_->size() - 1 - index.row()];
        // Every column but the date is right-aligned; roles other than display and accessible text
        // get nothing.
        if (role == Qt::TextAlignmentRole)
            return index.column() == TimeColumn ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        switch (index.column()) {
        case TimeColumn: return RecordTime(s.Time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case MinutesColumn: return Fixed(s.Minutes, 1);
        case TurnsColumn: return s.Turns;
        case RightColumn: return s.Right;
        case WrongColumn: return s.Wrong;
        case MissedColumn: return s.Missed;
        case CharsColumn: return s.CharsInUse;
        case MeanColumn: return Fixed(s.MeanWeight, 2);
        case RatingColumn: return s.Rating;
        case CodeSpeedColumn: return QString::number(s.CodeSpeed);
        case CharSpeedColumn: return QString::number(s.CharSpeed);
        case FrequencyColumn: return QString::number(s.Frequency);
        default: {
            // Weight column c shows weight c to one decimal only while c is below the session's
            // characters in use: with 10 in use, columns 10 and on read "-".
            const int c = index.column() - FirstWeightColumn;
            // A character not yet in use has no score of its own.
            return c < s.CharsInUse ? Fixed(s.Weights[c], 1) : QStringLiteral("-");
        }
        }
    }

private:
    const std::vector<TSessionRecord>* sessions_ = nullptr;
};

// A chart view like the others, with thin margins so the plot area gets most of the space.
QChartView* ChartView(QWidget* parent, const char* name, const char* accessibleName) {
    QChartView* view = NewChartView(parent, name, accessibleName);
    view->chart()->setMargins(QMargins(4, 4, 4, 4));
    return view;
}

}  // namespace

// Qt::Window makes it a top-level window of its own though it has a parent.
TProgressForm::TProgressForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Progress"));
    setAccessibleName(QStringLiteral("Progress"));

    TotalsLabel = new QLabel(this);
    TotalsLabel->setObjectName(QStringLiteral("TotalsLabel"));
    // Labels keep their text as their accessible name, so a screen reader reads the figures.
    TotalsLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    SkippedLabel = new QLabel(this);
    SkippedLabel->setObjectName(QStringLiteral("SkippedLabel"));
    SkippedLabel->setStyleSheet(QStringLiteral("color: #b71c1c"));
    SkippedLabel->hide();

    RatingChart = ChartView(this, "RatingChart", "Rating and characters in use per session");
    RatingChart->chart()->setTitle(QStringLiteral("Rating and characters in use"));
    WeightChart = ChartView(this, "WeightChart", "Error weight of each character in the last sessions");
    WeightChart->chart()->setTitle(QStringLiteral("Error weights of the last sessions (red: still confused)"));
    // The heat cells are sized from the plot area, so they are sized again whenever it changes, as
    // on a resize.
    connect(WeightChart->chart(), &QChart::plotAreaChanged, this, [this] { SizeHeatCells(); });

    tableModel_ = new SessionTableModel(this);
    SessionTable = new QTableView(this);
    SessionTable->setObjectName(QStringLiteral("SessionTable"));
    SessionTable->setAccessibleName(QStringLiteral("Drill sessions, newest first"));
    SessionTable->setModel(tableModel_);
    SessionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SessionTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    SessionTable->setAlternatingRowColors(true);
    SessionTable->horizontalHeader()->setDefaultSectionSize(40);
    // Wide enough for the titles; measured once, as the rows may be thousands.
    const QFontMetrics header(SessionTable->horizontalHeader()->font());
    // Fixed columns fit their titles plus 20 pixels; weight columns keep the default 40.
    for (int c = 0; c < FirstWeightColumn; ++c)
        SessionTable->setColumnWidth(c, header.horizontalAdvance(QString::fromUtf8(ColumnTitles[c])) + 20);
    // Set after the loop, the date column fits a full date and time rather than its title.
    SessionTable->setColumnWidth(TimeColumn, header.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 20);
    SessionTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SessionTable->verticalHeader()->setDefaultSectionSize(22);

    ContinueButton = new QPushButton(QString::fromUtf8(ContinueCaption), this);
    ContinueButton->setObjectName(QStringLiteral("ContinueButton"));
    ContinueButton->setToolTip(QString::fromUtf8(ContinueHint));
    ContinueButton->setAccessibleDescription(QString::fromUtf8(ContinueHint));
    connect(ContinueButton, &QPushButton::clicked, this, Guard([this] { ContinueButtonClick(); }));

    // The charts and the table share the height; the user can move the borders between them.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(RatingChart);
    splitter->addWidget(WeightChart);
    splitter->addWidget(SessionTable);
    SendingChart = new TSendingChart(this);
    splitter->addWidget(SendingChart);
    // Stretch factors 2, 3 and 2 share extra height among the rating chart, the weight chart and
    // the table.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({RatingChartHeight, WeightChartHeight, TableHeight});
    // The call-sign and word trainers: a chart of their own at the bottom.
    TrainerChartBlock = new TTrainerChart(this);
    splitter->addWidget(TrainerChartBlock);
    // indexOf finds the trainer chart's place, after the sending chart.
    splitter->setStretchFactor(splitter->indexOf(TrainerChartBlock), 2);

    auto* top = new QHBoxLayout;
    top->addWidget(TotalsLabel, 1);
    top->addWidget(ContinueButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(top);
    column->addWidget(SkippedLabel);
    column->addWidget(splitter, 1);

    resize(ProgressDesignWidth, ProgressDesignHeight);
    // An empty history dated at the epoch draws every part in its empty state before any file is
    // read.
    ShowHistory({}, {1970, 1, 1, 0, 0, 0});
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::showEvent(QShowEvent* event) {
    centre_.Shown(this);
    QWidget::showEvent(event);
}

void TProgressForm::Reload() {
    const QDateTime now = QDateTime::currentDateTime();
    // Today at midnight is the reference day the totals are counted against, such as the current
    // streak.
    const TLocalTime today{now.date().year(), now.date().month(), now.date().day(), 0, 0, 0};
    ShowHistory(ReadSessionHistory(ResolveNoCase({}, HistoryFileName)), today);
}

void TProgressForm::ShowHistory(TSessionHistory history, const TLocalTime& today) {
    // The history is moved in and kept, as the table model and the later redraws read from it.
    history_ = std::move(history);
    const std::vector<TSessionRecord>& sessions = history_.Sessions;

    if (sessions.empty()) {
        TotalsLabel->setText(QString::fromUtf8(NoSessionsText));
    } else {
        const THistoryTotals t = SummarizeHistory(sessions, today);
        TotalsLabel->setText(QStringLiteral("Sessions: %1    Hours practised: %2    Days practised: %3    "
                                            "Current streak: %4 %5    Last rating: %6")
                                 .arg(t.Sessions)
                                 .arg(Fixed(t.Hours, 1))
                                 .arg(t.DaysPractised)
                                 .arg(t.CurrentStreak)
                                 .arg(t.CurrentStreak == 1 ? QStringLiteral("day") : QStringLiteral("days"))
                                 .arg(sessions.back().Rating));
    }
    if (history_.SkippedLines > 0) {
        // %1 is the file name and %2 the count; the singular text has only %1, so the second arg
        // fills nothing there.
        QString text = history_.SkippedLines == 1
                           ? QStringLiteral("1 line of %1 could not be read and was skipped.")
                           : QStringLiteral("%2 lines of %1 could not be read and were skipped.");
        text = text.arg(QString::fromUtf8(HistoryFileName)).arg(history_.SkippedLines);
        if (history_.NewerLines > 0)
            text += QStringLiteral(" %1 of them came from a newer version of Kelvo.").arg(history_.NewerLines);
        SkippedLabel->setText(text);
    }
    // Hidden again when a later history has no skipped lines; its old text stays but is not shown.
    SkippedLabel->setVisible(history_.SkippedLines > 0);
    ContinueButton->setEnabled(!sessions.empty());

    // The model is pointed at the new vector before the charts are drawn from it.
    static_cast<SessionTableModel*>(tableModel_)->SetSessions(&history_.Sessions);
    DrawRatingChart();
    DrawWeightChart();
    SendingChart->Show(history_.Activities);
    TrainerChartBlock->Draw(history_.Activities);
}

void TProgressForm::DrawRatingChart() {
    QChart* chart = RatingChart->chart();
    ClearChart(chart);
    const std::vector<TSessionRecord>& sessions = history_.Sessions;

    auto* rating = new QLineSeries;
    rating->setName(QStringLiteral("Rating"));
    auto* chars = new QLineSeries;
    chars->setName(QStringLiteral("Characters in use"));
    QList<QPointF> ratingPoints;
    QList<QPointF> charPoints;
    // The session count divided by 400, rounded up, at least 1: 1000 sessions give step 3, 1399 /
    // 400.
    const std::size_t step = std::max<std::size_t>(1, (sessions.size() + MaxPlottedSessions - 1) / MaxPlottedSessions);
    ratingPoints.reserve(static_cast<qsizetype>(MaxPlottedSessions + 1));
    charPoints.reserve(static_cast<qsizetype>(MaxPlottedSessions + 1));
    // Starting at (size − 1) mod step makes the loop land on the last session: 1000 sessions with
    // step 3 start at 0 and end at 999, 334 points.
    for (std::size_t i = sessions.empty() ? 0 : (sessions.size() - 1) % step; i < sessions.size(); i += step) {
        const TSessionRecord& s = sessions[i];
        const auto x = static_cast<qreal>(RecordTime(s.Time).toMSecsSinceEpoch());
        ratingPoints.append(QPointF(x, s.Rating));
        charPoints.append(QPointF(x, s.CharsInUse));
    }
    rating->replace(ratingPoints);
    chars->replace(charPoints);
    // Markers are shown only up to 60 sessions, counted before thinning.
    const bool marked = sessions.size() <= MarkedPointsUpTo;
    rating->setPointsVisible(marked);
    chars->setPointsVisible(marked);
    chart->addSeries(rating);
    chart->addSeries(chars);

    QDateTimeAxis* time = NewTimeAxis(7);
    if (sessions.empty()) {
        SetLastWeek(time);
    } else {
        const qint64 first = RecordTime(sessions.front().Time).toMSecsSinceEpoch();
        const qint64 last = RecordTime(sessions.back().Time).toMSecsSinceEpoch();
        // For a single session first equals last, so the half-day floor of the pad alone gives the
        // axis its span.
        SetTimeRange(time, first, last, ReadablePad(first, last));
    }
    auto* ratingAxis = new QValueAxis;
    ratingAxis->setRange(0, MaxRating);
    ratingAxis->setTitleText(QStringLiteral("Rating"));
    ratingAxis->setLabelFormat(QStringLiteral("%d"));
    auto* charsAxis = new QValueAxis;
    // The right-hand axis runs from none to the whole drill alphabet.
    charsAxis->setRange(0, DrillAlphabetSize);
    charsAxis->setTickCount(5);
    charsAxis->setTitleText(QStringLiteral("Characters in use"));
    charsAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(ratingAxis, Qt::AlignLeft);
    chart->addAxis(charsAxis, Qt::AlignRight);
    rating->attachAxis(time);
    rating->attachAxis(ratingAxis);
    chars->attachAxis(time);
    chars->attachAxis(charsAxis);
    chart->legend()->setAlignment(Qt::AlignTop);

    RatingChart->setAccessibleDescription(
        sessions.empty() ? QString::fromUtf8(NoSessionsText)
                         : QStringLiteral("%1 sessions. Last session: rating %2, %3 characters in use.")
                               .arg(sessions.size())
                               .arg(sessions.back().Rating)
                               .arg(sessions.back().CharsInUse));
}

void TProgressForm::DrawWeightChart() {
    QChart* chart = WeightChart->chart();
    ClearChart(chart);
    const std::vector<TSessionRecord>& sessions = history_.Sessions;
    // At most HeatMapSessions rows from the end of the history; with fewer sessions each one gets
    // a row.
    const int rows = std::min<int>(HeatMapSessions, static_cast<int>(sessions.size()));
    // first indexes the oldest session shown, at row 0 at the bottom; the newest gets the highest
    // row, at the top.
    const std::size_t first = sessions.size() - static_cast<std::size_t>(rows);

    // One scatter series per weight level, drawn as square cells: column = character, row =
    // session, the newest at the top. Characters not yet in use are left blank.
    QScatterSeries* levels[WeightLevels];
    for (int l = 0; l < WeightLevels; ++l) {
        levels[l] = new QScatterSeries;
        levels[l]->setName(QString::fromUtf8(LevelNames[l]));
        levels[l]->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        levels[l]->setColor(QColor(QString::fromLatin1(LevelColours[l])));
        levels[l]->setBorderColor(Qt::transparent);
    }
    for (int r = 0; r < rows; ++r) {
        const TSessionRecord& s = sessions[first + static_cast<std::size_t>(r)];
        // Each character in use puts a point at (column c, row r) in its level's series: a weight
        // of 0.9 gives 4.5, rounded to 5, level 4.
        for (int c = 0; c < s.CharsInUse; ++c) levels[Level(s.Weights[c])]->append(c, r);
    }

    auto* charsAxis = new QCategoryAxis;
    // Each cell is centred on its whole-number position, so the axis runs from −0.5 and each
    // category ends at c + 0.5.
    charsAxis->setMin(-0.5);
    charsAxis->setMax(DrillAlphabetSize - 0.5);
    charsAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    for (int c = 0; c < DrillAlphabetSize; ++c) charsAxis->append(DrillChar(c), c + 0.5);
    charsAxis->setGridLineVisible(false);
    // One label per cell: small, and never cut to "..." (a narrow "W" would be).
    QFont small = charsAxis->labelsFont();
    small.setPixelSize(SmallLabelPixels);
    charsAxis->setLabelsFont(small);
    charsAxis->setTruncateLabels(false);
    auto* sessionAxis = new QCategoryAxis;
    sessionAxis->setLabelsFont(small);
    sessionAxis->setTruncateLabels(false);
    sessionAxis->setTitleText(QStringLiteral("newest at the top"));
    sessionAxis->setMin(-0.5);
    // With no sessions the axis still spans one row, so its minimum and maximum differ.
    sessionAxis->setMax(std::max(rows, 1) - 0.5);
    sessionAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    sessionAxis->setGridLineVisible(false);
    QStringList used;
    for (int r = 0; r < rows; ++r) {
        // Category labels must differ; two sessions in the same minute get a mark.
        QString label = RecordTime(sessions[first + static_cast<std::size_t>(r)].Time).toString(QStringLiteral("MM-dd HH:mm"));
        while (used.contains(label)) label += QLatin1Char('\'');
        // The second session in the same minute gets one prime, the third two.
        used << label;
        sessionAxis->append(label, r + 0.5);
    }
    chart->addAxis(charsAxis, Qt::AlignBottom);
    chart->addAxis(sessionAxis, Qt::AlignLeft);
    // Series are added after both axes, so each can be attached to them at once.
    for (QScatterSeries* series : levels) {
        chart->addSeries(series);
        series->attachAxis(charsAxis);
        series->attachAxis(sessionAxis);
    }
    chart->legend()->setAlignment(Qt::AlignTop);
    // Sized here as well, since plotAreaChanged may not fire when the plot area keeps its size.
    SizeHeatCells();

    QString description;
    if (sessions.empty()) {
        description = QString::fromUtf8(NoSessionsText);
    } else {
        QStringList confused;
        const TSessionRecord& last = sessions.back();
        // Level 2 and above counts as confused, which is any weight from 0.5 up; 0.49 gives 2.45,
        // rounded to 2, level 1.
        for (int c = 0; c < last.CharsInUse; ++c)
            if (Level(last.Weights[c]) >= ConfusedLevel) confused << DrillChar(c);
        description = confused.isEmpty()
                          ? QStringLiteral("In the last session every character in use was at weight 0.4 or below.")
                          : QStringLiteral("Still confused in the last session: %1.").arg(confused.join(QStringLiteral(", ")));
    }
    WeightChart->setAccessibleDescription(description);
    WeightChart->setToolTip(description);
}

void TProgressForm::SizeHeatCells() {
    const QRectF area = WeightChart->chart()->plotArea();
    // The same row count as DrawWeightChart, but at least 1 so the division below holds with no
    // sessions.
    const int rows = std::max(1, std::min<int>(HeatMapSessions, static_cast<int>(history_.Sessions.size())));
    // A square cell takes the smaller of column width and row height: a plot 600 wide and 300 high
    // with 30 columns and 20 rows gives min(20, 15) = 15.
    const qreal cell = std::min(area.width() / DrillAlphabetSize, area.height() / rows);
    // Markers fill 92% of a cell, leaving a gap, and never go below 2 pixels; all series here come
    // from DrawWeightChart as scatter series.
    for (QAbstractSeries* s : WeightChart->chart()->series())
        static_cast<QScatterSeries*>(s)->setMarkerSize(std::max<qreal>(2, cell * 0.92));
}

void TProgressForm::ContinueButtonClick() {
    // With no sessions there is nothing to continue from; ShowHistory disables the button then
    // too.
    if (history_.Sessions.empty()) return;
    emit ContinueFrom(history_.Sessions.back().CharsInUse);
}

}  // namespace kelvo
