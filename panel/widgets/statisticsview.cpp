/*
 * Shows how search hits spread over the catalogue, as a bar chart above a sortable table.
 * SetStatistics stores the nodes and picks a level; Fill copies the nodes of the level chosen in
 * the combo box into a standard item model, a sort proxy orders them, and UpdateChart draws one
 * bar per proxy row in that same order. A header click reorders the proxy, and its layoutChanged
 * signal redraws the chart so bars and rows stay in step. A bar click and a table double-click
 * both emit entryChosen with the node's slot.
 */
#include "panel/widgets/statisticsview.h"

#include "panel/widgets/tabletransfer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

enum StatColumn : int { STAT_NAME = 0, STAT_PAGES, STAT_HITS, STAT_COLUMN_COUNT };

// The name item keeps the node's slot under kSlotRole. Qt::UserRole is the sort key: catalogue
// position for names, the plain number for pages and hits, so that 9 sorts before 10.
constexpr int kSlotRole = Qt::UserRole + 1;
const QColor kBarColour(0xC0, 0x50, 0x40);
// The names take the width of the longest, at least this and at most 45 % of the chart.
constexpr int kNameWidth = 130;
// Room right of a bar for its count.
constexpr int kValueWidth = 60;

}  // namespace

// ---- The chart ----

CHitChart::CHitChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hitChart"));
    setMouseTracking(true);
}

int CHitChart::RowHeight() const
{
    // Bars start 2 px from the top, one RowHeight apart; BarAt, paintEvent and the minimum height
    // all rely on this spacing.
    return fontMetrics().height() + 6;
}

void CHitChart::SetBars(std::vector<Bar> bars)
{
    m_bars = std::move(bars);
    // The 4 px are the 2 px top margin and 2 px below. Fixing the height makes the scroll area
    // scroll rather than squeeze the rows.
    setMinimumHeight(static_cast<int>(m_bars.size()) * RowHeight() + 4);
    updateGeometry();
    update();
}

QSize CHitChart::sizeHint() const
{
    return {kNameWidth + kValueWidth + 120, static_cast<int>(m_bars.size()) * RowHeight() + 4};
}

// A volume's label holds its title as well: the names take what their longest needs, within
// bounds that leave the bars their room.
int CHitChart::NameWidth() const
{
    int widest = 0;
    for (const Bar& bar : m_bars)
        widest = std::max(widest, fontMetrics().horizontalAdvance(bar.name) + 8);
    // Example: at 400 px wide the bound is 180, so a name needing 220 gets 180 (elided) and one
    // needing 90 gets 130. The inner max keeps the upper bound at least kNameWidth on charts
    // narrower than about 289 px, as std::clamp requires.
    return std::clamp(widest, kNameWidth, std::max(kNameWidth, width() * 45 / 100));
}

int CHitChart::BarAt(const QPoint& point) const
{
    // Division truncates toward zero, so y = 0 gives row 0; the y >= 2 test keeps the top margin
    // from hitting the first bar.
    const int row = (point.y() - 2) / RowHeight();
    return point.y() >= 2 && row >= 0 && row < static_cast<int>(m_bars.size()) ? row : -1;
}

void CHitChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // Starting at 1 keeps the division below defined when there are no bars or every count is
    // zero.
    uint64_t most = 1;
    for (const Bar& bar : m_bars)
        most = std::max(most, bar.hits);
    const int rowHeight = RowHeight();
    const int nameWidth = NameWidth();
    const int barLeft = nameWidth + 6;
    const int barRoom = std::max(10, width() - barLeft - kValueWidth - 6);
    const QFontMetrics metrics = fontMetrics();
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const Bar& bar = m_bars[i];
        const int top = 2 + static_cast<int>(i) * rowHeight;
        const QRect nameRect(4, top, nameWidth, rowHeight);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(nameRect, Qt::AlignRight | Qt::AlignVCenter,
                         metrics.elidedText(bar.name, Qt::ElideMiddle, nameWidth));
        // Example: 50 hits against a most of 200 with 300 px of room gives 75 px. A zero count
        // still draws 1 px.
        const int length =
            std::max(1, static_cast<int>(static_cast<double>(bar.hits) / static_cast<double>(most) * barRoom));
        painter.fillRect(QRect(barLeft, top + 3, length, rowHeight - 6), kBarColour);
        painter.drawText(QRect(barLeft + length + 4, top, kValueWidth + 40, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(bar.hits));
    }
}

// A bar's tooltip names its entry whole, which the bar's label may shorten.
bool CHitChart::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int bar = BarAt(help->pos());
    // Off any bar, a tip already showing is hidden, and the event counts as handled.
    if (bar < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const Bar& shown = m_bars[static_cast<size_t>(bar)];
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("%1\n%2 頁、%3 箇所").arg(shown.path).arg(shown.pages).arg(shown.hits), this);
    return true;
}

void CHitChart::mousePressEvent(QMouseEvent* event)
{
    const int bar = BarAt(event->position().toPoint());
    // Only a left press on a bar emits; the base class sees every press.
    if (event->button() == Qt::LeftButton && bar >= 0)
        emit barClicked(m_bars[static_cast<size_t>(bar)].slot);
    QWidget::mousePressEvent(event);
}

// ---- The view ----

CStatisticsView::CStatisticsView(QWidget* parent)
    : QWidget(parent), m_level(new QComboBox(this)), m_total(new QLabel(this)),
      m_export(new QPushButton(QStringLiteral("書き出し"), this)),
      m_items(new QStandardItemModel(0, STAT_COLUMN_COUNT, this)), m_sorted(new QSortFilterProxyModel(this)),
      m_table(new QTableView(this)), m_chart(new CHitChart(this))
{
    setObjectName(QStringLiteral("statisticsView"));
    m_level->setObjectName(QStringLiteral("statisticsLevel"));
    m_table->setObjectName(QStringLiteral("statisticsTable"));
    m_total->setObjectName(QStringLiteral("statisticsTotal"));
    // The item data 1–3 are the node levels that Fill matches.
    m_level->addItem(QStringLiteral("類別ごと"), 1);
    m_level->addItem(QStringLiteral("書名ごと"), 2);
    m_level->addItem(QStringLiteral("巻ごと"), 3);
    auto* exportMenu = new QMenu(m_export);
    // The lambda reads m_stats when it runs, so it exports whatever statistics are current then.
    varo::shell::AddTableActions(exportMenu, this, QStringLiteral("分布"),
                                 [this] { return varo::StatisticsTable(m_stats); });
    m_export->setMenu(exportMenu);

    m_items->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("頁数"), QStringLiteral("箇所")});
    m_sorted->setSourceModel(m_items);
    // Sorting compares the UserRole values that Fill stores, not the shown text.
    m_sorted->setSortRole(Qt::UserRole);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder);  // catalogue order until a header is clicked
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(STAT_NAME, 150);

    auto* chartArea = new QScrollArea(this);
    chartArea->setWidget(m_chart);
    // The chart takes the area's width; its minimum height brings in a vertical scroll bar when
    // there are many bars.
    chartArea->setWidgetResizable(true);

    auto* top = new QHBoxLayout;
    top->addWidget(m_level);
    top->addWidget(m_total, 1);
    top->addWidget(m_export);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(chartArea, 3);
    layout->addWidget(m_table, 2);

    connect(m_level, &QComboBox::currentIndexChanged, this, &CStatisticsView::Fill);
    // A header click re-sorts the proxy, which reports the new order as layoutChanged.
    connect(m_sorted, &QAbstractItemModel::layoutChanged, this, &CStatisticsView::UpdateChart);
    connect(m_chart, &CHitChart::barClicked, this, &CStatisticsView::entryChosen);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The clicked index may be in any column; the slot is read from the name cell of the same
        // proxy row.
        emit entryChosen(m_sorted->index(index.row(), STAT_NAME).data(kSlotRole).toInt());
    });
    Fill();
}

int CStatisticsView::CurrentLevel() const
{
    return m_level->currentData().toInt();
}

void CStatisticsView::SetStatistics(std::vector<varo::StatNodeTag> stats)
{
    m_stats = std::move(stats);
    // The level right below the scope shows how its hits spread; a volume shows itself.
    if (!m_stats.empty()) {
        // The level below the first node, which is taken as the scope. Example: level 0 gives 1,
        // and a volume at 3 gives 4, clamped to 3, so it lists itself. The blocker keeps the combo
        // box from running Fill here, so Fill runs once, below.
        const int level = std::clamp(m_stats.front().level + 1, 1, 3);
        const QSignalBlocker blocker(m_level);
        m_level->setCurrentIndex(m_level->findData(level));
    }
    Fill();
}

void CStatisticsView::Fill()
{
    m_items->removeRows(0, m_items->rowCount());
    const int level = CurrentLevel();
    for (const varo::StatNodeTag& node : m_stats) {
        if (node.level != level)
            continue;
        auto* name = new QStandardItem(QString::fromStdU16String(node.label));
        name->setToolTip(QString::fromStdU16String(node.path));
        name->setData(node.slot, kSlotRole);
        // Its position among the rows added so far, so sorting on this column restores the
        // catalogue order.
        name->setData(static_cast<int>(m_items->rowCount()), Qt::UserRole);  // catalogue order
        QList<QStandardItem*> row{name};
        for (uint64_t value : {node.pages, node.hits}) {
            auto* item = new QStandardItem(QString::number(value));
            item->setData(static_cast<qulonglong>(value), Qt::UserRole);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.append(item);
        }
        m_items->appendRow(row);
    }
    // The summary line also reads the first node as the scope.
    if (m_stats.empty())
        m_total->setText(QStringLiteral("検索すると、ヒットの分布がここに出ます。"));
    else
        m_total->setText(QStringLiteral("%1：%2 頁、%3 箇所")
                             .arg(QString::fromStdU16String(m_stats.front().name))
                             .arg(m_stats.front().pages)
                             .arg(m_stats.front().hits));
    // Rebuilt here for the new rows; the layoutChanged connection covers only reordering.
    UpdateChart();
}

void CStatisticsView::UpdateChart()
{
    std::vector<CHitChart::Bar> bars;
    // The proxy is read, not the source model, so the bars follow the table's current sort. The
    // counts come from UserRole as numbers, and the tooltip role gives each bar its full path.
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        const QModelIndex name = m_sorted->index(row, STAT_NAME);
        bars.push_back({name.data(kSlotRole).toInt(), name.data().toString(),
                        m_sorted->index(row, STAT_HITS).data(Qt::UserRole).toULongLong(),
                        m_sorted->index(row, STAT_PAGES).data(Qt::UserRole).toULongLong(),
                        name.data(Qt::ToolTipRole).toString()});
    }
    m_chart->SetBars(std::move(bars));
}
