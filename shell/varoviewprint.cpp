// Printing the shown page: at once on the printer of the run, through the print dialog, page
// setup and the print preview. Every sheet is headed with the page's citation and numbered.
#include "shell/varoview.h"

#include "shell/pageprint.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>

QPrinter& CVaroView::Printer()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool CVaroView::PrintNow()
{
    // Without a printer the page would go nowhere, and nothing would say so.
    // A printer chosen in the print dialog may be a file; otherwise it must be a real printer.
    QPrinter& printer = Printer();
    const bool toFile = !printer.outputFileName().isEmpty();
    const bool toPrinter =
        printer.outputFormat() == QPrinter::NativeFormat && printer.isValid() && !printer.printerName().isEmpty();
    if (!toFile && !toPrinter)
        return false;
    PrintTo(printer);
    return true;
}

// The header names the page as a citation does; a page the catalogue does not name, by its
// title.
QString CVaroView::PrintHeader() const
{
    const std::optional<QString> citation = CitationLine();
    return citation ? *citation : document()->metaInformation(QTextDocument::DocumentTitle);
}

int CVaroView::PrintTo(QPrinter& printer) const
{
    if (m_isVertical)
        return PrintVertical(printer);
    return PrintPages(*document(), ReadingFont(), PrintHeader(), printer);
}

void CVaroView::PrintWithDialog()
{
    QPrintDialog dialog(&Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(Printer());
}

void CVaroView::PageSetup()
{
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

void CVaroView::PrintPreview()
{
    QPrintPreviewDialog dialog(&Printer(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintTo(*printer); });
    dialog.exec();
}
