#include "shell/pageprint.h"

#include "shell/pagetable.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace {

// The screen's resolution: the text document's layout scales its lengths from it to the
// printer's.
qreal ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? std::round(screen->logicalDotsPerInchX()) : 96.0;
}

// The header and the foot take a band of this height, in points, at the top and the bottom.
constexpr qreal kBandPoints = 20;
constexpr qreal kBandFontPoints = 9;

struct SheetTag {
    QRectF paper;  // the printable area, in the printer's pixels
    QRectF body;   // the part of it the page's text takes
    qreal band = 0;
};

SheetTag SheetOf(QPrinter& printer)
{
    SheetTag sheet;
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution());
    sheet.paper = QRectF(0, 0, printable.width(), printable.height());
    sheet.band = kBandPoints * printer.resolution() / 72.0;
    sheet.body = QRectF(0, sheet.band, sheet.paper.width(), std::max(sheet.paper.height() - 2 * sheet.band, 1.0));
    return sheet;
}

void PaintBands(QPainter& painter, const SheetTag& sheet, const QString& header, int number, int count)
{
    QFont font = painter.font();
    font.setPointSizeF(kBandFontPoints);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QRectF top(0, 0, sheet.paper.width(), sheet.band * 0.75);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(header, Qt::ElideRight, top.width()));
    painter.drawLine(QPointF(0, sheet.band * 0.8), QPointF(sheet.paper.width(), sheet.band * 0.8));
    const QRectF foot(0, sheet.paper.height() - sheet.band * 0.75, sheet.paper.width(), sheet.band * 0.75);
    painter.drawText(foot, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(number).arg(count));
}

void PaintText(QPainter& painter, const QTextDocument& document, const SheetTag& sheet, int index)
{
    painter.save();
    const qreal offset = index * sheet.body.height();
    painter.translate(sheet.body.left(), sheet.body.top() - offset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, offset, sheet.body.width(), sheet.body.height());
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace

int PrintPages(const QTextDocument& page, const QFont& font, const QString& header, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const SheetTag sheet = SheetOf(printer);
    // A copy laid out for the printer: its fonts in the printer's resolution, its pages the
    // height of the sheet's body.
    const std::unique_ptr<QTextDocument> document(page.clone());
    document->setDefaultFont(font);
    document->documentLayout()->setPaintDevice(&printer);
    document->setPageSize(sheet.body.size());
    // The document's lengths are the screen's pixels, which the layout scales to the printer's.
    FitPageColumns(*document, static_cast<int>(sheet.body.width() * ScreenDpi() / printer.logicalDpiX()));
    const int count = std::max(document->pageCount(), 1);
    for (int index = 0; index < count; ++index) {
        if (index > 0)
            printer.newPage();
        PaintText(painter, *document, sheet, index);
        PaintBands(painter, sheet, header, index + 1, count);
    }
    painter.end();
    return count;
}
