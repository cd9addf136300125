/*
 * Installs and removes an autostart desktop entry that starts the idle watcher program with a link
 * to the saver, and also starts or stops the watcher at once. Installing finds the watcher, makes
 * the link, rewrites the entry only when its text differs, then starts the watcher with --replace.
 * Each step taken is returned as a line for the user. The entry records the saver in its own line,
 * and uninstalling reads that line so that it removes only an entry made for the same saver.
 */
#include "builder/IdleAutostart.h"

#include "builder/SaverLink.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {

const QString savedKey = QStringLiteral("X-NUVIRA-Saver=");

// A desktop entry's Exec argument: quoted when it needs it, with ", `, $ and \ escaped
// inside the quotes; every backslash doubled again for the entry's string escaping.
QString execArgument(const QString &arg)
{
    bool plain = !arg.isEmpty();
    // Any whitespace, quote, shell metacharacter or % forces quoting: "/opt/my saver" becomes
    // "/opt/my saver" in double quotes.
    for (const QChar c : arg) plain &= !(c.isSpace() || QStringLiteral("\"'\\><~|&;$*?#()`=%").contains(c));
    if (plain) return arg;
    QString quoted;
    for (const QChar c : arg) {
        if (QStringLiteral("\"`$\\").contains(c)) quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The doubling comes after the shell escaping, so one backslash in the path becomes two for
    // the shell and then four in the file.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A % is written as %% so the desktop entry does not read it as a field code.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Quotes for a shell command line shown to the user. Only letters, digits and /._-+,:@ pass
// unquoted, and each ' inside becomes '\'' so that it's becomes 'it'\''s'.
QString shellArgument(const QString &arg)
{
    bool plain = !arg.isEmpty();
    for (const QChar c : arg) plain &= c.isLetterOrNumber() || QStringLiteral("/._-+,:@").contains(c);
    if (plain) return arg;
    QString q = arg;
    q.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString readText(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so installing writes the entry anew.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The saver an existing entry of ours runs, or empty.
QString entrySaver(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(savedKey)) return line.mid(savedKey.size());
    return {};
}

} // namespace

QString IdleAutostartPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/nuvira-idle.desktop");
}

QString IdleWatcherProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The watcher is looked for beside this program first, then in ../idle, then on PATH;
    // findExecutable returns empty when it is not there.
    for (const QString &candidate :
         {dir + QStringLiteral("/nuvira-idle"), dir + QStringLiteral("/../idle/nuvira-idle")}) {
        const QFileInfo f(candidate);
        if (f.isFile() && f.isExecutable()) return f.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("nuvira-idle"));
}

QStringList IdleWatcherArguments(const QString &link, std::optional<int> delay)
{
    QStringList args;
    // --delay is left out when no delay is given, and the link is always the last argument.
    if (delay) args << QStringLiteral("--delay") << QString::number(*delay);
    return args << link;
}

QString IdleAutostartEntry(const QString &watcher, const QStringList &arguments, const QString &saver)
{
    QString exec = execArgument(watcher);
    for (const QString &a : arguments) exec += QLatin1Char(' ') + execArgument(a);
    // A single multi-argument arg() substitutes all values at once, so a % inside a path is not
    // taken for a placeholder. %3%4 joins the key and the saver path into the one line that
    // entrySaver reads back.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=NUVIRA screensaver\n"
                          "Comment=Shows %1 when the session is idle\n"
                          "Exec=%2\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n"
                          "%3%4\n")
        .arg(QFileInfo(saver).completeBaseName(), exec, savedKey, saver);
}

QString IdleWatcherCommand(const QString &watcher, const QStringList &arguments)
{
    QString line = shellArgument(watcher);
    for (const QString &a : arguments) line += QLatin1Char(' ') + shellArgument(a);
    return line;
}

QStringList InstallIdleWatcher(const QString &saver, std::optional<int> delay, bool sway)
{
    const QString watcher = IdleWatcherProgram();
    if (watcher.isEmpty())
        throw std::runtime_error("nuvira-idle, which shows the saver on this desktop, is not installed");
    QStringList changes;
    const QString link = SaverLinkPath(saver);
    if (MakeSaverLink(saver, link)) changes << QStringLiteral("%1: a link to %2").arg(link, saver);

    const QString path = IdleAutostartPath();
    const QStringList arguments = IdleWatcherArguments(link, delay);
    const QString entry = IdleAutostartEntry(watcher, arguments, saver);
    // When the text is equal the file is left untouched and no change line is added.
    if (readText(path) != entry) {
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(entry.toUtf8()) < 0 || !f.commit())
            throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()).toStdString());
        changes << QStringLiteral("%1: starts at login: %2").arg(path, IdleWatcherCommand(watcher, arguments));
    }
    // --replace goes only to this immediate start; the command stored for login does not carry it.
    if (!Process::current().startDetached(watcher, QStringList{QStringLiteral("--replace")} + arguments))
        throw std::runtime_error(QStringLiteral("cannot start %1").arg(watcher).toStdString());
    changes << QStringLiteral("started %1")
                   .arg(IdleWatcherCommand(watcher, QStringList{QStringLiteral("--replace")} + arguments));
    // For sway the entry is still written, and the extra line gives the user the command to add by
    // hand.
    if (sway)
        changes << QStringLiteral("sway reads no autostart entries: add to ~/.config/sway/config: exec %1")
                       .arg(IdleWatcherCommand(watcher, arguments));
    return changes;
}

QStringList UninstallIdleWatcher(const QString &saver)
{
    const QString path = IdleAutostartPath();
    // When there is no entry, or the entry names another saver, nothing is touched and no change
    // is reported.
    if (entrySaver(readText(path)) != saver) return {};
    QStringList changes;
    if (!QFile::remove(path)) throw std::runtime_error(QStringLiteral("cannot remove %1").arg(path).toStdString());
    changes << QStringLiteral("%1: removed").arg(path);
    const QString link = SaverLinkPath(saver);
    if (RemoveSaverLink(saver, link)) changes << QStringLiteral("%1: removed").arg(link);
    const QString watcher = IdleWatcherProgram();
    // A missing watcher or a failed --stop start is not an error; the line is simply left out.
    if (!watcher.isEmpty() && Process::current().startDetached(watcher, {QStringLiteral("--stop")}))
        changes << QStringLiteral("stopped nuvira-idle");
    return changes;
}
