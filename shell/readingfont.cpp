/*
 * Builds the reading font from a fixed list of CJK and Hanazono fallback families, and reads and
 * writes the reader's family and size in the settings store. A stored choice passes through
 * ReadingFontOf so that the fallbacks follow it, and an empty or out-of-range entry gives the
 * default.
 */
#include "shell/readingfont.h"

#include "shell/settings.h"

#include <QTextLayout>

#include <clocale>
#include <string>

namespace {

const QString kFamilyKey = QStringLiteral("Reading/FontFamily");
const QString kSizeKey = QStringLiteral("Reading/FontSize");
constexpr qreal kDefaultPointSize = 14;
constexpr qreal kSmallestPointSize = 6;
constexpr qreal kLargestPointSize = 72;

const QStringList& Fallbacks()
{
    static const QStringList families = {QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC"),
                                         QStringLiteral("HanaMinA"), QStringLiteral("HanaMinB")};
    return families;
}

}  // namespace

void ShapeInTheFontsOwnForms()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // The name is copied because the next setlocale call may overwrite the string it returned.
    const std::string saved = current != nullptr ? current : "C";
    // Where the C.UTF-8 locale is missing, plain C still names no language.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        std::setlocale(LC_CTYPE, "C");
    // Shaping any text fixes the language for the whole run.
    QTextLayout layout(QStringLiteral("文，"), QFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::setlocale(LC_CTYPE, saved.c_str());
}

QFont DefaultReadingFont()
{
    QFont font(Fallbacks().front(), static_cast<int>(kDefaultPointSize));
    font.setFamilies(Fallbacks());
    return font;
}

QFont ReadingFontOf(const QFont& chosen)
{
    QFont font = chosen;
    QStringList families{chosen.family()};
    // The chosen family comes first, then each fallback not already listed: choosing HanaMinA
    // gives HanaMinA, both Noto fonts, then HanaMinB.
    for (const QString& family : Fallbacks()) {
        if (!families.contains(family))
            families << family;
    }
    font.setFamilies(families);
    return font;
}

QFont StoredReadingFont()
{
    const auto settings = varo::shell::OpenSettings();
    const QString family = settings->value(kFamilyKey).toString();
    const qreal size = settings->value(kSizeKey, kDefaultPointSize).toReal();
    // Both bounds are inclusive, so 6 and 72 points are kept; an absent size reads as 14.
    if (family.isEmpty() || size < kSmallestPointSize || size > kLargestPointSize)
        return DefaultReadingFont();
    QFont chosen(family);
    chosen.setPointSizeF(size);
    return ReadingFontOf(chosen);
}

void StoreReadingFont(const QFont& font)
{
    const auto settings = varo::shell::OpenSettings();
    settings->setValue(kFamilyKey, font.family());
    settings->setValue(kSizeKey, font.pointSizeF());
}
