/*
 * Shows the bookmarks as a table and lets the user open or remove one, or edit a note. Fill copies
 * the entries into m_rows and rebuilds the table. Rows are mapped back to bookmarks through
 * IndexOf, so a row whose entry has since been removed does nothing. Note edits go straight to
 * CBookmarks and emit changed, while m_filling keeps Fill's own item writes from being taken as
 * edits.
 */
#include "shell/bookmarksdialog.h"

#include "panel/paneltext.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the texts array in Fill; kColumns is the count.
enum Column { kCategory, kTitle, kVolume, kPage, kOpening, kNote, kColumns };

}  // namespace

CBookmarksDialog::CBookmarksDialog(varo::CBookmarks& bookmarks, std::function<bool(const varo::BookmarkTag&)> found,
                                   QWidget* parent)
    : QDialog(parent), m_bookmarks(bookmarks), m_found(std::move(found))
{
    setWindowTitle(QStringLiteral("しおりの一覧"));
    setObjectName(QStringLiteral("BookmarksDialog"));
    m_table = new QTableWidget(0, kColumns, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("類別"), QStringLiteral("書名"), QStringLiteral("巻"),
                                        QStringLiteral("頁"), QStringLiteral("内容"), QStringLiteral("メモ")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed starts an edit when the user types, but Fill makes every cell except the note
    // read-only, so only a note opens an editor.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* hint = new QLabel(QStringLiteral("メモの欄はダブルクリックか F2 で書き換えられます。"
                                           "開くには行を選んで「開く」か Enter を押して下さい。"),
                            this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    m_open = buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
    m_open->setObjectName(QStringLiteral("open"));
    m_remove = buttons->addButton(QStringLiteral("削除"), QDialogButtonBox::ActionRole);
    m_remove->setObjectName(QStringLiteral("remove"));
    buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    m_open->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    resize(820, 420);

    connect(m_open, &QPushButton::clicked, this, &CBookmarksDialog::OpenSelected);
    connect(m_remove, &QPushButton::clicked, this, &CBookmarksDialog::RemoveSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on the note edits it instead of opening the bookmark.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column != kNote)
            OpenSelected();
    });
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // setItem during Fill also emits itemChanged; m_filling skips those calls, so rebuilding
        // the table writes no notes back.
        if (m_filling || item->column() != kNote)
            return;
        if (const std::optional<size_t> entry = EntryOfRow(item->row())) {
            m_bookmarks.SetNote(*entry, item->text().toStdU16String());
            emit changed();
        }
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        m_open->setEnabled(SelectedIndex() >= 0);
        m_remove->setEnabled(SelectedIndex() >= 0);
    });
    Fill();
}

void CBookmarksDialog::Fill()
{
    m_filling = true;
    // A snapshot: later row lookups pass these copies to IndexOf instead of using row numbers as
    // indices.
    m_rows = m_bookmarks.Entries();
    const auto& entries = m_rows;
    m_table->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const varo::BookmarkTag& bookmark = entries[static_cast<size_t>(row)];
        // Without a found function, every bookmark counts as found.
        const bool found = m_found ? m_found(bookmark) : true;
        QString page = QString::fromStdU16String(varo::DecimalText(bookmark.label));
        if (!found)
            page += kNotFoundText;
        // The opening text is asked for only when the bookmark is found and SetOpenings has given
        // a function.
        const QString opening = found && m_opening ? m_opening(bookmark) : QString();
        const QString texts[kColumns] = {QString::fromStdU16String(bookmark.category),
                                         QString::fromStdU16String(bookmark.title),
                                         QString::fromStdU16String(bookmark.volume),
                                         page,
                                         opening,
                                         QString::fromStdU16String(bookmark.note)};
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column != kNote)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // A bookmark that is not found is greyed in every column, and its page text gets
            // kNotFoundText.
            if (!found)
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    if (!entries.empty())
        m_table->selectRow(0);
    m_open->setEnabled(!entries.empty());
    m_remove->setEnabled(!entries.empty());
    m_filling = false;
}

void CBookmarksDialog::SetOpenings(std::function<QString(const varo::BookmarkTag&)> opening)
{
    m_opening = std::move(opening);
    Fill();
}

int CBookmarksDialog::SelectedIndex() const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    // With SelectRows and SingleSelection, every selected item is in one row, so the first item
    // gives that row; -1 when nothing is selected.
    return selected.isEmpty() ? -1 : selected.first()->row();
}

// The entry a row shows now; none when another window's change, merged in, removed it.
std::optional<size_t> CBookmarksDialog::EntryOfRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return std::nullopt;
    return m_bookmarks.IndexOf(m_rows[static_cast<size_t>(row)]);
}

void CBookmarksDialog::OpenSelected()
{
    const std::optional<size_t> entry = EntryOfRow(SelectedIndex());
    if (!entry)
        return;
    // The dialog is accepted before openRequested is emitted.
    accept();
    emit openRequested(static_cast<int>(*entry));
}

void CBookmarksDialog::RemoveSelected()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // A row whose bookmark is gone removes nothing, but Fill still runs, so the stale row leaves
    // the table.
    if (const std::optional<size_t> entry = EntryOfRow(index)) {
        m_bookmarks.Remove(*entry);
        emit changed();
    }
    Fill();
    if (m_table->rowCount() > 0)
        m_table->selectRow(std::min(index, m_table->rowCount() - 1));
}

// Enter opens the chosen bookmark and Delete removes it; while a note is edited its editor
// takes both keys itself, so they do not come here.
void CBookmarksDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        RemoveSelected();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenSelected();
        return;
    }
    // Other keys, such as Escape, get QDialog's handling.
    QDialog::keyPressEvent(event);
}
