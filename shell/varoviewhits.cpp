// The current hit in the text view: the pieces the renderer highlighted behind the anchors of
// one hit, marked in a colour of their own and brought to the middle of the view. The page's
// other hits keep the renderer's highlight.
#include "shell/varoview.h"

#include <QHash>
#include <QTextBlock>

#include <algorithm>
#include <vector>

namespace {

// Where the anchors of the document stand: by name, and every position in order. An empty anchor
// gives its name to the character after it, so the position is that character's.
struct AnchorsTag {
    QHash<QString, int> byName;
    std::vector<int> positions;
};

AnchorsTag AnchorsOf(const QTextDocument& document)
{
    AnchorsTag anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QStringList names = fragment.fragment().charFormat().anchorNames();
            if (names.isEmpty())
                continue;
            anchors.positions.push_back(fragment.fragment().position());
            for (const QString& name : names)
                anchors.byName.insert(name, fragment.fragment().position());
        }
    }
    return anchors;
}

// The renderer's anchor names: the number with at least four digits ("0003", "12345").
QString AnchorNameOf(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

}  // namespace

std::pair<int, int> CVaroView::CurrentHit() const
{
    if (m_hitPieces.empty())
        return {0, 0};
    const int start = m_hitPieces.front().first;
    return {start, m_hitPieces.back().first + m_hitPieces.back().second - start};
}

// Each piece runs from its anchor over the characters with the highlight's background, and ends
// where the next anchor begins: adjacent hits (悠 in 悠悠) are highlighted as one run, but each
// is a hit of its own.
void CVaroView::MarkCurrentHit(const QString& anchor, int anchors)
{
    m_hitPieces.clear();
    m_currentHitAnchors = anchors;
    bool numbered = false;
    const int first = anchor.toInt(&numbered);
    if (m_isVertical) {
        MarkVerticalHit(anchor.isEmpty() || !numbered ? -1 : first, anchors);
        return;
    }
    if (anchor.isEmpty() || !numbered)
        return;
    const AnchorsTag known = AnchorsOf(*document());
    for (int k = 0; k < anchors; ++k) {
        const auto found = known.byName.constFind(k == 0 ? anchor : AnchorNameOf(first + k));
        if (found == known.byName.constEnd())
            continue;
        const int start = found.value();
        const auto next = std::upper_bound(known.positions.begin(), known.positions.end(), start);
        const int limit = next == known.positions.end() ? document()->characterCount() : *next;
        int end = start;
        const QTextBlock block = document()->findBlock(start);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.position() + piece.length() <= start)
                continue;
            if (piece.charFormat().background().style() == Qt::NoBrush || piece.position() >= limit)
                break;
            end = std::min(piece.position() + piece.length(), limit);
        }
        if (end > start)
            m_hitPieces.emplace_back(start, end - start);
    }
    if (!m_hitPieces.empty())
        CentreOn(m_hitPieces.front().first);
}
