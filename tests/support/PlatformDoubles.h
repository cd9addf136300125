#pragma once
// Test doubles of the platform services: each records what it was asked and answers from
// a script, and installs itself in place of the real service for its lifetime.
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/Taskbar.h"

#include <QStringList>
#include <deque>
#include <vector>

// Counts the calls instead of acting. Installs itself for its lifetime.
class RecordingDesktop : public Desktop {
public:
    RecordingDesktop();
    ~RecordingDesktop() override;
    DesktopSession session() override { return sessionAnswer; }
    void broadcastSettingsChange() override { ++broadcasts; }
    void openScreensaverSettings() override { ++settingsOpened; }

    DesktopSession sessionAnswer; // no display unless a test says otherwise
    int broadcasts = 0;
    int settingsOpened = 0;
};

// Answers from a script and records what was asked. An empty script cancels.
// Installs itself for its lifetime.
class ScriptedFileDialogs : public FileDialogs {
public:
    struct OpenCall {
        QString dialogName;
        QString filter;
        bool picturePreview = false;
        QString startFolder;
    };
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    QStringList openFiles(QWidget *owner, const QString &dialogName, const QString &filter, bool picturePreview,
                          const QString &startFolder) override;
    QString pickFolder(QWidget *owner, const QString &title, const QString &startFolder) override;

    std::deque<QStringList> openAnswers;
    std::deque<QString> folderAnswers;
    std::vector<OpenCall> openCalls;
    QStringList folderTitles;
    QStringList folderStarts;
};

// Records every box and answers from a script (Yes/No boxes default to No when the
// script is empty). Installs itself for its lifetime.
class RecordingMessageService : public MessageService {
public:
    RecordingMessageService();
    ~RecordingMessageService() override;
    MsgAnswer show(const MessageBoxCall &box, QWidget *owner) override;

    std::vector<MessageBoxCall> calls;
    std::deque<MsgAnswer> answers;
    QStringList texts() const;
};

// Records the programs it was asked to start. Installs itself for its lifetime.
class RecordingProcess : public Process {
public:
    struct Call {
        QString program;
        QStringList arguments;
    };
    RecordingProcess();
    ~RecordingProcess() override;
    bool startDetached(const QString &program, const QStringList &arguments) override;

    std::vector<Call> calls;
};

// Records "hide" and "show" in order and keeps whether the bar is visible now.
// Installs itself for its lifetime.
class RecordingTaskbar : public Taskbar {
public:
    RecordingTaskbar();
    ~RecordingTaskbar() override;
    void hideBar() override;
    void showBar() override;

    QStringList calls;
    bool visible = true;
};
