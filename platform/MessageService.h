#pragma once
// Message boxes with the system's fixed texts. Code asks the current service to show a
// box; the real one uses QMessageBox, tests install a RecordingMessageService.
#include "platform/ReplaceableService.h"
#include <QString>
#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

class QWidget;

enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct MessageBoxCall {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString details; // shown behind the box's details button; empty: none
};

// An error told to the user as a short line of our own, with the text of the library
// that failed as the details.
class ReportedError : public std::runtime_error {
public:
    ReportedError(const QString &text, const QString &details);
    QString text() const { return QString::fromUtf8(what()); }
    QString details;
};

class MessageService : public ReplaceableService<MessageService> {
public:
    virtual ~MessageService() = default;
    virtual MsgAnswer show(const MessageBoxCall &box, QWidget *owner) = 0;

    static MessageService &real(); // the implementation of this system

    // The plain message: the text, OK, the application title as caption, no icon.
    static void message(const QString &text, QWidget *owner = nullptr, const QString &details = {});
    static MsgAnswer box(const QString &text, const QString &caption, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                         QWidget *owner = nullptr, const QString &details = {});
};

class QtMessageService : public MessageService {
public:
    MsgAnswer show(const MessageBoxCall &box, QWidget *owner) override;
};

// Writes each box's text as a line "<prefix>: text" on standard error, for programs
// that have no window to own a box; a Yes/No box is answered No.
class StderrMessageService : public MessageService {
public:
    explicit StderrMessageService(QString prefix) : m_prefix(std::move(prefix)) {}
    MsgAnswer show(const MessageBoxCall &box, QWidget *owner) override;

private:
    QString m_prefix;
};
