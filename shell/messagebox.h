#pragma once
// Messages of the core shown as the system shows them: a modal box with the exclamation icon,
// the OK button only, captioned with the application title; and the Japanese words of the
// program's dialog buttons.

#include "engine/messagesink.h"

#include <QString>

#include <functional>

class QWidget;

class QCoreApplication;

namespace varo::shell {

/// The captions of dialog buttons. Qt's own Japanese translation leaves OK as "OK".
inline const QString kCloseCaption = QStringLiteral("閉じる");  // the OK of a message
inline const QString kConfirmCaption = QStringLiteral("決定");  // the OK of a dialog
inline const QString kCancelCaption = QStringLiteral("キャンセル");

/// Gives Qt's standard dialogs (fonts, printing, page setup) the program's word for OK; install
/// after Qt's own translation, which it then goes before.
void InstallButtonWords(QCoreApplication& application);

/// The box's one button reads kCloseCaption.
void ShowMessageBox(QWidget* parent, const QString& text);

/// Tests replace the modal box by a recorder; an empty function restores the box.
void SetMessageBoxInterceptor(std::function<void(const QString&)> interceptor);

class MessageBoxSink : public IMessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    void ShowMessage(const std::u16string& text) override;

private:
    QWidget* m_parent;
};

}  // namespace varo::shell
