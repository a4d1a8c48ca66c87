#pragma once
// Printing a page: the page's text on as many sheets as it takes, each sheet headed with where
// the page comes from (its citation: category, title, volume and page) and numbered at its foot
// ("2 / 3"), so that printed sheets can be told apart and put back in order.

#include <QString>

class QFont;
class QPrinter;
class QTextDocument;

/// Prints page in font (the reading font: the screen's zoom does not change the print) with
/// header on every sheet; returns the number of sheets, 0 when the printer could not be begun.
int PrintPages(const QTextDocument& page, const QFont& font, const QString& header, QPrinter& printer);
