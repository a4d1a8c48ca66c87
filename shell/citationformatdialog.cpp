/*
 * Edits the citation format in a single text field, with a preview line below it that shows the
 * result for one fixed page, `m_example`. There is one button per entry of
 * `varo::kCitationPlaceholders`, each inserting its placeholder name at the cursor. A reset button
 * restores `kDefaultCitationFormat`. Every text change re-runs `UpdatePreview`, which passes
 * `Format()` and `m_example` to `varo::FormatCitation`.
 */
#include "shell/citationformatdialog.h"

#include "shell/messagebox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What the preview names when no page of the collection is shown.
varo::CitationTag ExampleCitation()
{
    return varo::CitationTag{u"詩", u"唐詩三百首", u"五言絕句", 2, 478};
}

}  // namespace

// The example page is fixed here, so the preview always names the same page while the dialog is
// open.
CCitationFormatDialog::CCitationFormatDialog(const QString& format, const std::optional<varo::CitationTag>& example,
                                             QWidget* parent)
    : QDialog(parent), m_example(example.value_or(ExampleCitation()))
{
    setObjectName(QStringLiteral("citationFormatDialog"));
    setWindowTitle(QStringLiteral("引用の書式"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("引用をコピーするとき、選んだ文の次の行に付ける出典の書式です。"
                                                "ボタンで、その頁の類別・書名などに置き換わる印を入れられます。"),
                                 this));
    m_field = new QLineEdit(format, this);
    m_field->setObjectName(QStringLiteral("format"));
    layout->addWidget(m_field);

    auto* placeholders = new QHBoxLayout;
    for (const varo::CitationPlaceholderTag& placeholder : varo::kCitationPlaceholders) {
        const QString name = QString::fromUtf16(placeholder.name.data(), placeholder.name.size());
        // The caption drops the name's first and last characters, so a five-character name shows
        // its middle three; the object name keeps the whole name.
        auto* button = new QPushButton(name.mid(1, name.size() - 2), this);
        button->setObjectName(name);
        button->setToolTip(QString::fromUtf16(placeholder.meaning.data(), placeholder.meaning.size()) +
                           QStringLiteral("を入れます（") + name + QStringLiteral("）"));
        // Without this, a button in a dialog becomes the auto default, so Enter in the field could
        // press a placeholder button instead of OK.
        button->setAutoDefault(false);
        // Each lambda captures its own copy of `name`, so each button inserts its own placeholder.
        connect(button, &QPushButton::clicked, this, [this, name] { InsertPlaceholder(name); });
        placeholders->addWidget(button);
    }
    auto* reset = new QPushButton(QStringLiteral("初めの書式に戻す"), this);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setAutoDefault(false);
    // Setting the text emits `textChanged`, so the preview follows the reset.
    connect(reset, &QPushButton::clicked, this,
            [this] { m_field->setText(QString::fromStdU16String(varo::kDefaultCitationFormat)); });
    placeholders->addStretch();
    placeholders->addWidget(reset);
    layout->addLayout(placeholders);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // Plain text keeps any markup-like characters in a format literal in the preview.
    m_preview->setTextFormat(Qt::PlainText);
    layout->addWidget(m_preview);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(varo::shell::kConfirmCaption);
    buttons->button(QDialogButtonBox::Cancel)->setText(varo::shell::kCancelCaption);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_field, &QLineEdit::textChanged, this, &CCitationFormatDialog::UpdatePreview);
    // The initial text was set before the connection above, so the first preview must be drawn by
    // hand.
    UpdatePreview();
    resize(std::max(sizeHint().width(), 560), sizeHint().height());
}

QString CCitationFormatDialog::Format() const
{
    // An emptied field yields the default format, so the preview then shows the default's line.
    return m_field->text().isEmpty() ? QString::fromStdU16String(varo::kDefaultCitationFormat) : m_field->text();
}

void CCitationFormatDialog::InsertPlaceholder(const QString& placeholder)
{
    // `insert` replaces any selection at the cursor; focus returns from the clicked button so
    // typing continues in the field.
    m_field->insert(placeholder);
    m_field->setFocus();
}

void CCitationFormatDialog::UpdatePreview()
{
    m_preview->setText(QStringLiteral("例：") +
                       QString::fromStdU16String(varo::FormatCitation(Format().toStdU16String(), m_example)));
}
