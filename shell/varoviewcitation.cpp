// 引用をコピー: the selected text with a citation line in the reader's format.
#include "shell/varoview.h"

#include "shell/citationformatdialog.h"
#include "shell/messagebox.h"
#include "shell/settings.h"
#include "shell/verticalview.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Settings key for the reader's citation format; a missing or empty value falls back to the
// built-in default format.
const QString kCitationFormatKey = QStringLiteral("Research/CitationFormat");

}  // namespace

QString CVaroView::SelectedText() const
{
    // In vertical mode the vertical view owns the selection, so the browser's cursor would see
    // nothing.
    if (m_isVertical)
        return m_verticalView->SelectedText();
    // The text cursor separates paragraphs by U+2029 and lines by U+2028.
    QString text = textCursor().selectedText();
    // Both separators become '\n', so the clipboard gets plain line ends.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    return text;
}

QString CVaroView::CitationFormat()
{
    const QString format = varo::shell::OpenSettings()->value(kCitationFormatKey).toString();
    // Because an empty value reads as the default, storing an empty string restores the default
    // format.
    return format.isEmpty() ? QString::fromStdU16String(varo::kDefaultCitationFormat) : format;
}

void CVaroView::SetCitationFormat(const QString& format)
{
    varo::shell::OpenSettings()->setValue(kCitationFormatKey, format);
}

std::optional<QString> CVaroView::CitationLine() const
{
    // With no source set, the result is nullopt, the same as a page the source cannot name.
    const std::optional<varo::CitationTag> citation = m_citation ? m_citation() : std::nullopt;
    if (!citation || IsBlank())
        return std::nullopt;
    return QString::fromStdU16String(varo::FormatCitation(CitationFormat().toStdU16String(), *citation));
}

bool CVaroView::CopyCitation()
{
    // The selection is checked first, so an empty selection gets its own message even on an
    // uncatalogued page.
    if (!CanCopy()) {
        varo::shell::ShowMessageBox(
            this, QStringLiteral("引用する文を本文で選んでから、もう一度「引用をコピー」を選んで下さい。"));
        return false;
    }
    const std::optional<QString> line = CitationLine();
    if (!line) {
        varo::shell::ShowMessageBox(this, QStringLiteral("この頁は目録にないため、出典を示せません。"
                                                         "選んだ文だけをコピーするには「コピー」を使って下さい。"));
        return false;
    }
    QGuiApplication::clipboard()->setText(SelectedText() + QLatin1Char('\n') + *line);
    return true;
}

void CVaroView::EditCitationFormat()
{
    CCitationFormatDialog dialog(CitationFormat(), m_citation ? m_citation() : std::nullopt, this);
    // The format is saved only when the dialog is accepted; cancelling leaves the settings as they
    // were.
    if (dialog.exec() == QDialog::Accepted)
        SetCitationFormat(dialog.Format());
}
