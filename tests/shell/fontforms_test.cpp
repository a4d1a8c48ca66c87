// The punctuation of the pages takes the reading font's own forms whatever the desktop's
// language: under a Japanese locale a Traditional Chinese font still draws ，。 centred. The text
// shaper reads the language once per process, at the first text shaped, so this test has a
// program of its own, which starts under a Japanese locale as a Japanese desktop would.
#include "shell/readingfont.h"

#include <QApplication>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <clocale>
#include <cstdlib>

namespace {

// Asks for a Japanese locale for the program about to start: the system's, or one made from the
// system's locale sources into folder; false when neither can be had.
bool StartInJapanese(const QTemporaryDir& folder)
{
    qputenv("LC_ALL", "ja_JP.UTF-8");
    if (std::setlocale(LC_CTYPE, "ja_JP.UTF-8") != nullptr)
        return true;
    const QString made = folder.filePath(QStringLiteral("ja_JP.UTF-8"));
    const QString command = QStringLiteral("localedef -i ja_JP -f UTF-8 '%1' >/dev/null 2>&1").arg(made);
    if (std::system(command.toLocal8Bit().constData()) != 0)
        return false;
    qputenv("LOCPATH", folder.path().toLocal8Bit());
    return std::setlocale(LC_CTYPE, "ja_JP.UTF-8") != nullptr;
}

}  // namespace

class FontFormsTest : public QObject {
    Q_OBJECT
public:
    explicit FontFormsTest(bool japanese) : m_japanese(japanese) {}

private slots:
    void chineseFontUnderAJapaneseLocale_drawsItsOwnPunctuation()
    {
        if (!m_japanese || QByteArray(std::setlocale(LC_CTYPE, nullptr)) != "ja_JP.UTF-8")
            QSKIP("no Japanese locale on this machine");
        ShapeInTheFontsOwnForms();
        // The comma after a Han character is shaped as Han text, for which the language counts.
        const QString comma = QStringLiteral("，");
        QTextLayout layout(QStringLiteral("金") + comma, DefaultReadingFont());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        const QRawFont raw = runs.first().rawFont();
        if (raw.familyName() != QStringLiteral("Noto Serif CJK TC"))
            QSKIP("Noto Serif CJK TC is not installed");
        // The glyph the font maps the character to, before a language's forms replace it.
        QCOMPARE(runs.first().glyphIndexes().value(1), raw.glyphIndexesForString(comma).value(0));
    }

private:
    bool m_japanese;
};

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    const bool japanese = StartInJapanese(folder);
    std::setlocale(LC_CTYPE, "C");  // the application object takes the locale from LC_ALL
    QApplication application(argc, argv);
    FontFormsTest test(japanese);
    return QTest::qExec(&test, argc, argv);
}

#include "fontforms_test.moc"
