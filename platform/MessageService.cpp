/*
 * Routes message boxes through the current MessageService and implements a Qt box and a
 * standard-error variant. message and box pack their arguments into a MessageBoxCall and hand it
 * to current(), so an installed replacement sees every call.
 */
#include "platform/MessageService.h"

#include <cstdio>

#include <QCoreApplication>
#include <QMessageBox>

MessageService &MessageService::real()
{
    static QtMessageService real;
    return real;
}

ReportedError::ReportedError(const QString &text, const QString &details)
    : std::runtime_error(text.toStdString()), details(details)
{
}

void MessageService::message(const QString &text, QWidget *owner, const QString &details)
{
    box(text, QCoreApplication::applicationName(), MsgIcon::None, MsgButtons::Ok, owner, details);
}

MsgAnswer MessageService::box(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons,
                              QWidget *owner, const QString &details)
{
    return current().show(MessageBoxCall{text, caption, icon, buttons, details}, owner);
}

MsgAnswer QtMessageService::show(const MessageBoxCall &box, QWidget *owner)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (box.icon) {
    case MsgIcon::None: icon = QMessageBox::NoIcon; break;
    case MsgIcon::Information: icon = QMessageBox::Information; break;
    case MsgIcon::Question: icon = QMessageBox::Question; break;
    case MsgIcon::Warning: icon = QMessageBox::Warning; break;
    case MsgIcon::Critical: icon = QMessageBox::Critical; break;
    }
    const auto buttons = box.buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                          : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox mb(icon, box.caption, box.text, buttons, owner);
    mb.setDetailedText(box.details);
    const int r = mb.exec();
    // An OK-only box always answers Ok; in a Yes/No box, any result but Yes, including closing the
    // box, counts as No.
    if (box.buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    return r == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}
MsgAnswer StderrMessageService::show(const MessageBoxCall &box, QWidget *)
{
    // Only the prefix and the text are written; the caption, icon and details are dropped.
    std::fprintf(stderr, "%s: %s\n", m_prefix.toLocal8Bit().constData(), box.text.toLocal8Bit().constData());
    std::fflush(stderr);
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}
