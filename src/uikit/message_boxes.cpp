/*
 * Turns a MessageRequest into a QMessageBox with the fixed caption. It maps the program's icon and
 * button sets to Qt's, and maps the clicked button back to a MessageAnswer. When a handler is set,
 * it answers instead of the box, and an Action answer then runs the request's action just as a
 * click on the extra button would.
 */
#include "uikit/message_boxes.h"

#include <algorithm>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace mireva::ui {

QString MessageBoxes::caption() { return QStringLiteral("Mireva３"); }

namespace {

constexpr int kWidestDetails = 720;  // pixels

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// What closing the box without a button means: the harmless answer.
MessageAnswer closedAnswer(MessageButtons buttons) {
    // Ok alone gives Ok, OkCancel gives Cancel, and YesNo or YesNoCancel give No.
    return buttons == MessageButtons::Ok         ? MessageAnswer::Ok
           : buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel
                                                 : MessageAnswer::No;
}

}  // namespace

MessageAnswer MessageBoxes::show(QWidget* parent, const MessageRequest& request) {
    if (handler_) {
        const MessageAnswer answer = handler_(request);
        if (answer == MessageAnswer::Action && request.action) request.action();
        return answer;
    }

    QMessageBox box(parent);
    box.setWindowTitle(caption());
    box.setIcon(boxIcon(request.icon));
    box.setText(request.text);
    if (!request.details.isEmpty()) {
        box.setInformativeText(request.details);
        // Paths read best on one line each: the box widens for them, up to a limit.
        if (auto* details = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            int widest = 0;
            for (const QString& line : request.details.split(QLatin1Char('\n')))
                widest = std::max(widest, details->fontMetrics().horizontalAdvance(line));
            // Eight pixels of margin beyond the widest line, capped at kWidestDetails: a 500-pixel
            // line gives 508, a 900-pixel line gives 720.
            details->setMinimumWidth(std::min(widest + 8, kWidestDetails));
        }
    }
    box.setStandardButtons(boxButtons(request.buttons));
    QPushButton* action = nullptr;
    if (!request.actionText.isEmpty()) action = box.addButton(request.actionText, QMessageBox::ActionRole);
    box.exec();
    // The extra button is checked first, because standardButton() maps it to no standard button.
    if (action != nullptr && box.clickedButton() == action) {
        if (request.action) request.action();
        return MessageAnswer::Action;
    }
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        // Any outcome that maps to no standard button, such as closing the box, falls back to the
        // harmless answer from closedAnswer.
        default:
            return closedAnswer(request.buttons);
    }
}

}  // namespace mireva::ui
