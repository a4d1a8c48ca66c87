// Printing the shown page: at once on the printer of the run, through the print dialog, page
// setup and the print preview.
#include "shell/varoview.h"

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
    document()->print(&printer);
    return true;
}

void CVaroView::PrintWithDialog()
{
    QPrintDialog dialog(&Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        document()->print(&Printer());
}

void CVaroView::PageSetup()
{
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

void CVaroView::PrintPreview()
{
    QPrintPreviewDialog dialog(&Printer(), this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { document()->print(printer); });
    dialog.exec();
}
