#pragma once
// How the text view lays out a page's table. A page is a table of two cells: the page's text and
// a narrow cell with the volume's name, in either order. The stored page and the result
// template size and align them differently (the template fixes its table at 635 pixels, its
// columns at 80 and 450, and centres both cells), so the same page looked different by the
// route it came. The view gives every page one layout instead: the text's cell takes the width
// the name's cell leaves and keeps its lines to the left, the name's cell is as narrow as its
// name and centred, and a long page grows to its end. Only the shown document changes; the page
// file keeps its bytes.

class QTextDocument;

/// Lays out the tables of a freshly loaded document for a view viewWidth pixels wide.
void LayOutPageTables(QTextDocument& document, int viewWidth);

/// Sizes the page table's columns again for another width or font size, keeping the rest. The
/// width is in the screen's pixels, as the document's lengths are also when it is laid out for a
/// printer (the layout scales them to the printer's resolution).
void FitPageColumns(QTextDocument& document, int viewWidth);
