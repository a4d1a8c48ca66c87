#pragma once
// しおりの一覧: the bookmarks with category, title, volume, page, what the page opens with and
// a note the reader edits in place. A bookmark whose page the collection no longer has stays listed, marked as not
// found. 開く (or a double click, or Enter) shows the chosen page; 削除 (or Delete) removes it.

#include "panel/bookmarks.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QTableWidget;
class QPushButton;

class CBookmarksDialog : public QDialog {
    Q_OBJECT
public:
    /// found tells whether the collection has a bookmark's page now.
    CBookmarksDialog(varo::CBookmarks& bookmarks, std::function<bool(const varo::BookmarkTag&)> found,
                     QWidget* parent = nullptr);

    /// Where the 内容 column comes from: what a bookmark's page opens with (a poem's heading, a
    /// first line), so that pages of one volume can be told apart. Fills the list again.
    void SetOpenings(std::function<QString(const varo::BookmarkTag&)> opening);

    QTableWidget* Table() const { return m_table; }
    /// The row shown for a bookmark that is not found: its page column says so.
    static inline const QString kNotFoundText = QStringLiteral("（見つかりません）");

signals:
    /// The list changed (a note edited, a bookmark removed): the caller stores it.
    void changed();
    /// The reader asked for the bookmark at index; the dialog closes.
    void openRequested(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    void OpenSelected();
    void RemoveSelected();
    int SelectedIndex() const;
    std::optional<size_t> EntryOfRow(int row) const;

    varo::CBookmarks& m_bookmarks;
    // The bookmark of each row as filled: a save while the dialog is open merges in what other
    // windows stored, which may move the entries, so a row finds its entry by its page.
    std::vector<varo::BookmarkTag> m_rows;
    std::function<bool(const varo::BookmarkTag&)> m_found;
    std::function<QString(const varo::BookmarkTag&)> m_opening;
    QTableWidget* m_table = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_remove = nullptr;
    bool m_filling = false;
};
