/*
 * Moves a table of rows out of the panel, either into a file or onto the clipboard. SaveTableAs
 * gets a path from the save dialog, or from a function a test has installed in its place, and
 * hands it to WriteTableFile. WriteTableFile picks CSV or TSV by the path's ending and replaces
 * the file in one commit. AddTableActions binds both ways to menu actions that call the rows
 * function only when they fire, so each export takes the table as it is then.
 */
#include "panel/widgets/tabletransfer.h"

#include "shell/messagebox.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>

namespace varo::shell {

namespace {

std::function<QString(const QString&)>& SaveDialogInterceptor()
{
    // A function-local static, built on first use; while it is empty, SaveTableAs shows the real
    // dialog.
    static std::function<QString(const QString&)> interceptor;
    return interceptor;
}

const QString kTsvFilter = QStringLiteral("タブ区切り (*.tsv)");
const QString kCsvFilter = QStringLiteral("カンマ区切り (*.csv)");

// The UTF-8 byte-order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

void SetSaveDialogInterceptor(std::function<QString(const QString&)> interceptor)
{
    SaveDialogInterceptor() = std::move(interceptor);
}

bool WriteTableFile(const QString& path, const std::vector<TableRow>& rows)
{
    // The check ignores case, so "Table.CSV" is written as CSV, while "table.csv.txt" or a name
    // without an ending is written as TSV.
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    std::string bytes = csv ? std::string(kByteOrderMark) : std::string();
    bytes += FormatTable(rows, csv ? TableFormat::Csv : TableFormat::Tsv);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure; cancelWriting discards the new copy, so the file at path
    // keeps its earlier content.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SaveTableAs(QWidget* parent, const QString& suggestedName, const std::vector<TableRow>& rows)
{
    // For suggestedName "hits" this is hits.tsv in the home folder.
    const QString suggested = QDir::home().filePath(suggestedName + QStringLiteral(".tsv"));
    QString path;
    // The interceptor's answer is used as it stands, and unlike the dialog's answer it gets no
    // ending added.
    if (SaveDialogInterceptor()) {
        path = SaveDialogInterceptor()(suggested);
    } else {
        QString filter = kTsvFilter;
        path = QFileDialog::getSaveFileName(parent, QStringLiteral("書き出し"), suggested,
                                            kTsvFilter + QStringLiteral(";;") + kCsvFilter, &filter);
        // A name typed without an ending gets the one of the chosen kind.
        if (!path.isEmpty() && !path.contains(QLatin1Char('.')))
            path += filter == kCsvFilter ? QStringLiteral(".csv") : QStringLiteral(".tsv");
    }
    // Cancelling gives an empty path and returns false without a message box.
    if (path.isEmpty())
        return false;
    if (!WriteTableFile(path, rows)) {
        ShowMessageBox(parent, QStringLiteral("ファイルに書き出せませんでした：%1\n"
                                              "書き込める場所を選んで、もう一度書き出して下さい。")
                                   .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

void CopyTable(const std::vector<TableRow>& rows)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(FormatTable(rows, TableFormat::Tsv)));
}

void AddTableActions(QMenu* menu, QWidget* parent, const QString& suggestedName,
                     std::function<std::vector<TableRow>()> rows)
{
    // Each lambda holds its own copy of rows and calls it only when the action is triggered.
    QAction* save = menu->addAction(QStringLiteral("書き出し(&E)…"), parent,
                                    [parent, suggestedName, rows] { SaveTableAs(parent, suggestedName, rows()); });
    save->setObjectName(QStringLiteral("export"));
    QAction* copy = menu->addAction(QStringLiteral("コピー(&C)"), parent, [rows] { CopyTable(rows()); });
    copy->setObjectName(QStringLiteral("copyTable"));
}

}  // namespace varo::shell
