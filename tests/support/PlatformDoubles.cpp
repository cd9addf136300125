/*
 * Implements the platform doubles: each constructor passes the object to install and each
 * destructor passes null, so a double stands in only while it lives. The calls that answer first
 * record their arguments and then take the front of a script queue, falling back to an empty or
 * default answer once the script runs out.
 */
#include "tests/support/PlatformDoubles.h"

RecordingDesktop::RecordingDesktop() { install(this); }
RecordingDesktop::~RecordingDesktop() { install(nullptr); }

ScriptedFileDialogs::ScriptedFileDialogs() { install(this); }
ScriptedFileDialogs::~ScriptedFileDialogs() { install(nullptr); }

QStringList ScriptedFileDialogs::openFiles(QWidget *, const QString &dialogName, const QString &filter,
                                           bool picturePreview, const QString &startFolder)
{
    // The call is recorded before the script is checked, so a cancelled dialog still appears in
    // openCalls.
    openCalls.push_back({dialogName, filter, picturePreview, startFolder});
    if (openAnswers.empty()) return {};
    QStringList answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedFileDialogs::pickFolder(QWidget *, const QString &title, const QString &startFolder)
{
    folderTitles << title;
    folderStarts << startFolder;
    if (folderAnswers.empty()) return {};
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

RecordingMessageService::RecordingMessageService() { install(this); }
RecordingMessageService::~RecordingMessageService() { install(nullptr); }

MsgAnswer RecordingMessageService::show(const MessageBoxCall &box, QWidget *)
{
    calls.push_back(box);
    if (!answers.empty()) {
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With no scripted answer, a Yes/No box gets No and any other box gets Ok, so an unscripted
    // question declines.
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

QStringList RecordingMessageService::texts() const
{
    QStringList out;
    for (const auto &c : calls) out << c.text;
    return out;
}

RecordingProcess::RecordingProcess() { install(this); }
RecordingProcess::~RecordingProcess() { install(nullptr); }

bool RecordingProcess::startDetached(const QString &program, const QStringList &arguments)
{
    calls.push_back({program, arguments});
    // Always reports success; nothing is started.
    return true;
}

RecordingTaskbar::RecordingTaskbar() { install(this); }
RecordingTaskbar::~RecordingTaskbar() { install(nullptr); }

void RecordingTaskbar::hideBar()
{
    calls << QStringLiteral("hide");
    // visible holds only the latest state, while calls keeps the order.
    visible = false;
}

void RecordingTaskbar::showBar()
{
    calls << QStringLiteral("show");
    visible = true;
}
