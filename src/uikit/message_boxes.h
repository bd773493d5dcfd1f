// The one way the program shows a message box: every box carries the caption
// "Mireva３" and the icon of its kind, the same everywhere:
// - information: something was done, or a state worth knowing (保存しました。);
// - warning: the request cannot be carried out as asked, because of what was typed or
//   selected (nothing selected, a value that does not read as a number);
// - error: something failed (a file that cannot be read or written, a printer);
// - question: every question.
// Tests replace the real dialog with a handler that records each message and answers
// from a script.
#pragma once

#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace mireva::ui {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Action };

struct MessageRequest {
    MessageRequest() = default;
    MessageRequest(QString text_, MessageIcon icon_ = MessageIcon::Information,
                   MessageButtons buttons_ = MessageButtons::Ok)
        : text(std::move(text_)), icon(icon_), buttons(buttons_) {}

    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    // Shown under the text, smaller: what the user may want to look into.
    QString details;
    // A button beside OK that does `action` and closes the box ("エラーログを開く").
    QString actionText;
    std::function<void()> action;
};

class MessageBoxes {
public:
    static QString caption();  // "Mireva３"

    static void inform(QWidget* parent, const QString& text) { show(parent, {text, MessageIcon::Information}); }
    static void warn(QWidget* parent, const QString& text) { show(parent, {text, MessageIcon::Warning}); }
    static void error(QWidget* parent, const QString& text) { show(parent, {text, MessageIcon::Error}); }
    // Yes/No question; true for Yes.
    static bool ask(QWidget* parent, const QString& text) {
        return show(parent, {text, MessageIcon::Question, MessageButtons::YesNo}) == MessageAnswer::Yes;
    }
    // OK/Cancel question; true for OK.
    static bool confirm(QWidget* parent, const QString& text) {
        return show(parent, {text, MessageIcon::Question, MessageButtons::OkCancel}) == MessageAnswer::Ok;
    }
    // Any box; the answer Action after its action ran.
    static MessageAnswer show(QWidget* parent, const MessageRequest& request);

    using Handler = std::function<MessageAnswer(const MessageRequest&)>;
    // Replaces the real dialogs (tests); an empty handler restores them. An answer
    // Action runs the request's action, as a click on its button does.
    static void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    static inline Handler handler_;
};

}  // namespace mireva::ui
