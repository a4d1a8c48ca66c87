#pragma once
// 引用の書式: the format of the citation line that 引用をコピー adds to a passage. The reader types
// it or puts its placeholders in with a button each (類別, 書名, 巻, 頁, 頁番号), and sees the line
// it gives for the page shown (or an example page) as it is typed.

#include "panel/citation.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

class CCitationFormatDialog : public QDialog {
    Q_OBJECT
public:
    /// example is the page the preview names; none: an example page of the program's own.
    CCitationFormatDialog(const QString& format, const std::optional<varo::CitationTag>& example,
                          QWidget* parent = nullptr);

    /// The format as edited; the default format when the field was emptied.
    QString Format() const;
    QLineEdit* Field() const { return m_field; }
    QLabel* Preview() const { return m_preview; }

private:
    void InsertPlaceholder(const QString& placeholder);
    void UpdatePreview();

    QLineEdit* m_field = nullptr;
    QLabel* m_preview = nullptr;
    varo::CitationTag m_example;
};
