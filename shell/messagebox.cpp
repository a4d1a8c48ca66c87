/*
 * Shows the core's messages in a modal warning box, or hands them to a recorder when one is set
 * through SetMessageBoxInterceptor, and gives Qt's standard dialogs the program's word for OK.
 * MessageBoxSink passes each message to ShowMessageBox with its parent.
 */
#include "shell/messagebox.h"

#include "shell/settings.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace varo::shell {

namespace {

// Answers only for OK, and leaves every other text to the translators installed before it.
class CButtonWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        static_cast<void>(disambiguation);
        static_cast<void>(n);
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(source, "OK") == 0)
            return kConfirmCaption;
        // An empty answer lets the translators installed before this one translate the text.
        return {};
    }
};

std::function<void(const QString&)>& Interceptor()
{
    // Created on first use, so the interceptor exists however early the first message comes.
    static std::function<void(const QString&)> interceptor;
    return interceptor;
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& text)
{
    // With a recorder set, no box opens and the text goes only to the recorder.
    if (Interceptor()) {
        Interceptor()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, kApplicationTitle, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(kCloseCaption);
    box.exec();
}

void InstallButtonWords(QCoreApplication& application)
{
    application.installTranslator(new CButtonWords(&application));
}

void SetMessageBoxInterceptor(std::function<void(const QString&)> interceptor)
{
    Interceptor() = std::move(interceptor);
}

void MessageBoxSink::ShowMessage(const std::u16string& text)
{
    ShowMessageBox(m_parent, QString::fromStdU16String(text));
}

}  // namespace varo::shell
