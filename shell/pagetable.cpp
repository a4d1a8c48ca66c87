#include "shell/pagetable.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

// The name's cell never takes more than this share of the view, however long the name.
constexpr double kNameCellShare = 0.25;
// Room around the name: the cell's padding and the table's borders.
constexpr qreal kNameCellRoom = 16;

// A browser takes a table's height as the least it may have and lets the table grow with its
// content; the text document keeps a fixed height and leaves out what does not fit in it. The
// template fixes its table's height, so without this a long page would lose its end.
void LetTablesGrow(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        QTextFrameFormat format = child->frameFormat();
        if (format.height().type() == QTextLength::FixedLength) {
            format.setHeight(QTextLength());
            child->setFrameFormat(format);
        }
        LetTablesGrow(child);
    }
}

// The blocks of a cell, first to last.
template <typename Visit>
void ForEachBlock(const QTextTableCell& cell, Visit visit)
{
    const int end = cell.lastCursorPosition().position();
    for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid() && block.position() <= end;
         block = block.next())
        visit(block);
}

int CharacterCount(const QTextTableCell& cell)
{
    return cell.lastCursorPosition().position() - cell.firstCursorPosition().position();
}

// The page's text stands in the cell with the most characters of its row.
int TextColumn(const QTextTable& table)
{
    int best = 0;
    for (int column = 1; column < table.columns(); ++column) {
        if (CharacterCount(table.cellAt(0, column)) > CharacterCount(table.cellAt(0, best)))
            best = column;
    }
    return best;
}

// The width the cell's longest line wants, in the fonts its characters are drawn in.
qreal NaturalWidth(const QTextDocument& document, const QTextTableCell& cell)
{
    qreal widest = 0;
    ForEachBlock(cell, [&](const QTextBlock& block) {
        const QFont font = block.charFormat().font().resolve(document.defaultFont());
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(block.text()));
    });
    return widest + kNameCellRoom;
}

void SetAlignment(const QTextTableCell& cell, Qt::Alignment alignment)
{
    ForEachBlock(cell, [alignment](const QTextBlock& block) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(alignment);
        cursor.setBlockFormat(format);
    });
}

// The page table is the first table of the document with one row and several cells.
QTextTable* PageTable(const QTextDocument& document)
{
    for (QTextFrame* child : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        if (table != nullptr && table->rows() >= 1 && table->columns() >= 2)
            return table;
    }
    return nullptr;
}

}  // namespace

void LayOutPageTables(QTextDocument& document, int viewWidth)
{
    LetTablesGrow(document.rootFrame());
    QTextTable* table = PageTable(document);
    if (table == nullptr)
        return;
    // The template centres both cells; the stored page keeps its text to the left and centres
    // the name. Every route gets the stored page's look.
    const int text = TextColumn(*table);
    for (int column = 0; column < table->columns(); ++column)
        SetAlignment(table->cellAt(0, column), column == text ? Qt::AlignLeft : Qt::AlignHCenter);
    FitPageColumns(document, viewWidth);
}

void FitPageColumns(QTextDocument& document, int viewWidth)
{
    QTextTable* table = PageTable(document);
    if (table == nullptr)
        return;
    const int text = TextColumn(*table);
    const qreal widest = std::max<qreal>(viewWidth, 1) * kNameCellShare;
    QList<QTextLength> widths;
    for (int column = 0; column < table->columns(); ++column) {
        if (column == text) {
            widths << QTextLength();  // whatever the other cells leave
            continue;
        }
        const qreal natural = NaturalWidth(document, table->cellAt(0, column));
        widths << QTextLength(QTextLength::FixedLength, std::ceil(std::min(natural, widest)));
    }
    QTextTableFormat format = table->format();
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
}
