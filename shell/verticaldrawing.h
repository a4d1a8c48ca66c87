#pragma once
// Drawing a page set in vertical columns, for the screen and for the printer alike: the marks
// behind the characters (the renderer's highlight, the current hit, find matches, the
// selection), then each character upright, in its vertical form or turned a quarter clockwise,
// in the page font (Hanazono for ideographs beyond the basic plane and the private-use forms
// the serif CJK fonts lack).

#include "panel/verticallayout.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QStaticText>

#include <vector>

class QPainter;

namespace varo::shell {

/// A stretch of the page's text marked with a background colour.
struct VerticalMarkTag {
    uint32_t begin = 0;
    uint32_t end = 0;
    QColor background;
    bool selection = false;  // drawn in the palette's highlighted text colour
};

/// The page font at every size and weight a page asks for, and the width of rotated characters
/// in it, each made once.
class CVerticalFonts {
public:
    explicit CVerticalFonts(const QFont& base = QFont());

    const QFont& Font(float pixelSize, bool bold);
    /// The width of a character set horizontally, in ems: its length down a column when turned.
    double RotatedAdvance(char32_t c);
    /// A glyph's text laid out once in the font of its size and weight, and its font's ascent:
    /// a page repeats its characters, and laying a text out shapes it.
    struct PreparedTag {
        QStaticText text;
        double width = 0;
        double ascent = 0;
    };
    const PreparedTag& Prepared(const QString& text, float pixelSize, bool bold);

private:
    static quint64 Key(float pixelSize, bool bold);

    QFont m_base;
    QHash<quint64, QFont> m_fonts;
    QHash<char32_t, double> m_advances;
    QHash<QPair<QString, quint64>, PreparedTag> m_prepared;
};

struct VerticalColoursTag {
    QColor text = Qt::black;
    QColor annotation = QColor(0x99, 0x33, 0x66);  // the annotation tag's colour
    QColor highlightText = Qt::red;                // the renderer's highlight
    QColor highlightBackground = QColor(0xD9, 0xD9, 0xD9);
    QColor selectedText = Qt::white;
};

/// Draws the columns [first, end) of a layout with its origin at origin, the marks behind them.
void DrawColumns(QPainter& painter, const CVerticalLayout& layout, const VerticalPageTag& page,
                 std::pair<size_t, size_t> columns, QPointF origin, const std::vector<VerticalMarkTag>& marks,
                 const VerticalColoursTag& colours, CVerticalFonts& fonts);

}  // namespace varo::shell
