#include "builder/XScreenSaverPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace {

const QString separator = QStringLiteral("\\n"); // the two characters that end an entry

bool continues(const QString &line) { return line.endsWith(QLatin1Char('\\')); }

// The resource's text on a line of the programs block: after the colon on its first line.
QString segment(const QString &line, bool first)
{
    QString s = first ? line.mid(line.indexOf(QLatin1Char(':')) + 1) : line;
    if (continues(s)) s.chop(1);
    return s;
}

QString entryLine(const QString &label, const QString &program, bool more)
{
    QString l = label;
    l.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QStringLiteral("\t\t\t\t\"%1\"  %2\t\t\t    %3").arg(l, XScreenSaverPrefs::command(program), more ? QStringLiteral("\\n\\") : separator);
}

} // namespace

XScreenSaverPrefs::XScreenSaverPrefs(QString text) : m_text(std::move(text)), m_lines(m_text.split(QLatin1Char('\n'))) {}

void XScreenSaverPrefs::sync() { m_text = m_lines.join(QLatin1Char('\n')); }

QString XScreenSaverPrefs::defaults(const QString &appDefaultsFile)
{
    QString out = QStringLiteral("# XScreenSaver Preferences File\n# Made by NUVIRA from the daemon's defaults.\n\n");
    QFile f(appDefaultsFile);
    if (!f.open(QIODevice::ReadOnly))
        return out + QStringLiteral("mode:\t\trandom\nprograms:\t\\\n\n");
    // The global settings ("*name: value", no class or instance in the name), with their
    // continuation lines, without the leading '*'.
    static const QRegularExpression setting(QStringLiteral("^\\*[A-Za-z0-9_]+\\s*:"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!setting.match(lines[i]).hasMatch()) continue;
        out += lines[i].mid(1) + QLatin1Char('\n');
        while (continues(lines[i]) && i + 1 < lines.size()) out += lines[++i] + QLatin1Char('\n');
    }
    return out;
}

QString XScreenSaverPrefs::command(const QString &program)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_/.,:@%+=-]+$"));
    QString p = program;
    if (!plain.match(p).hasMatch()) p = QLatin1Char('\'') + p.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    // A backslash is the resource file's escape character.
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return p + QStringLiteral(" --root");
}

XScreenSaverPrefs::Block XScreenSaverPrefs::programsBlock() const
{
    static const QRegularExpression header(QStringLiteral("^\\s*programs\\s*:"));
    Block b;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!header.match(m_lines[i]).hasMatch()) continue;
        b.first = b.last = i;
        while (continues(m_lines[b.last]) && b.last + 1 < m_lines.size()) ++b.last;
        break;
    }
    return b;
}

QList<int> XScreenSaverPrefs::entryStarts(const Block &b, int *count) const
{
    QList<int> starts;
    int n = 0;
    QString current;
    for (int i = b.first; i <= b.last; ++i) {
        int start = -1;
        const QStringList pieces = segment(m_lines[i], i == b.first).split(separator);
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            if (start < 0 && current.trimmed().isEmpty() && !pieces[k].trimmed().isEmpty()) start = n;
            current += pieces[k];
            if (k + 1 < pieces.size()) { // a separator follows
                if (!current.trimmed().isEmpty()) ++n;
                current.clear();
            }
        }
        starts << start;
    }
    if (!current.trimmed().isEmpty()) ++n;
    if (count) *count = n;
    return starts;
}

bool XScreenSaverPrefs::runs(const QString &text, const QString &program) const
{
    QString s = text.trimmed();
    if (s.endsWith(separator)) s.chop(2);
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('-'))) s = s.mid(1).trimmed();
    static const QRegularExpression visual(QStringLiteral("^[A-Za-z0-9_-]+:\\s+"));
    s.remove(visual);
    if (s.startsWith(QLatin1Char('"'))) s = s.mid(s.indexOf(QLatin1Char('"'), 1) + 1).trimmed();
    QString cmd = command(program);
    cmd.chop(QStringLiteral(" --root").size());
    return s == cmd || (s.startsWith(cmd) && s.at(cmd.size()).isSpace());
}

std::optional<int> XScreenSaverPrefs::indexOf(const QString &program) const
{
    const Block b = programsBlock();
    if (b.first < 0) return std::nullopt;
    const QList<int> starts = entryStarts(b, nullptr);
    for (int i = b.first; i <= b.last; ++i)
        if (starts[i - b.first] >= 0 && runs(segment(m_lines[i], i == b.first), program)) return starts[i - b.first];
    return std::nullopt;
}

std::optional<QString> XScreenSaverPrefs::value(const QString &name) const
{
    const QRegularExpression re(QStringLiteral("^%1\\s*:\\s*(.*)$").arg(name));
    for (const QString &line : m_lines)
        if (const auto m = re.match(line); m.hasMatch()) return m.captured(1).trimmed();
    return std::nullopt;
}

void XScreenSaverPrefs::setValue(const QString &name, const QString &value)
{
    const QRegularExpression re(QStringLiteral("^(%1\\s*:\\s*)(.*)$").arg(name));
    for (QString &line : m_lines) {
        if (const auto m = re.match(line); m.hasMatch()) {
            line = m.captured(1) + value;
            return;
        }
    }
    // A new line at the end, before the final line break.
    const QString line = name + QStringLiteral(":\t") + value;
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.insert(m_lines.size() - 1, line);
    else m_lines << line;
}

QStringList XScreenSaverPrefs::install(const QString &program, const QString &label)
{
    QStringList changes;
    Block b = programsBlock();
    if (b.first < 0) {
        // No list of its own: the daemon used its defaults' list, which goes on with ours.
        XScreenSaverPrefs def(defaults());
        const Block db = def.programsBlock();
        const qsizetype at = !m_lines.isEmpty() && m_lines.last().isEmpty() ? m_lines.size() - 1 : m_lines.size();
        for (int i = db.last; i >= db.first; --i) m_lines.insert(at, def.m_lines[i]);
        b = programsBlock();
    }
    QList<int> ours;
    for (int i = b.first + 1; i <= b.last; ++i)
        if (runs(segment(m_lines[i], false), program)) ours << i;
    if (!ours.isEmpty()) {
        const int line = ours.takeFirst();
        const QString updated = entryLine(label, program, continues(m_lines[line]));
        for (qsizetype k = ours.size() - 1; k >= 0; --k) m_lines.removeAt(ours[k]); // duplicates
        if (m_lines[line] != updated || !ours.isEmpty()) {
            m_lines[line] = updated;
            changes << QStringLiteral("updated the entry of %1").arg(command(program));
        }
    } else {
        if (b.last > b.first && m_lines[b.last].trimmed().isEmpty()) {
            m_lines.insert(b.last, entryLine(label, program, true)); // before the closing blank line
        } else {
            // The list ends on its last entry: continue it with ours.
            QString &last = m_lines[b.last];
            if (!segment(last, b.last == b.first).trimmed().endsWith(separator) &&
                !segment(last, b.last == b.first).trimmed().isEmpty())
                last += separator;
            last += QLatin1Char('\\');
            m_lines.insert(b.last + 1, entryLine(label, program, false));
        }
        changes << QStringLiteral("added \"%1\" to the programs list: %2").arg(label, command(program));
    }
    const int index = indexOf(program).value_or(0);
    if (value(QStringLiteral("mode")) != QStringLiteral("one")) {
        setValue(QStringLiteral("mode"), QStringLiteral("one"));
        changes << QStringLiteral("mode: one (one saver)");
    }
    if (value(QStringLiteral("selected")) != QString::number(index)) {
        setValue(QStringLiteral("selected"), QString::number(index));
        changes << QStringLiteral("selected: %1 (the new entry)").arg(index);
    }
    sync();
    return changes;
}

QStringList XScreenSaverPrefs::uninstall(const QString &program)
{
    QStringList changes;
    const std::optional<int> index = indexOf(program);
    const Block b = programsBlock();
    if (!index || b.first < 0) return changes;
    for (int i = b.last; i > b.first; --i) {
        if (!runs(segment(m_lines[i], false), program)) continue;
        if (i == b.last && continues(m_lines[i - 1]) && !continues(m_lines[i])) m_lines[i - 1].chop(1);
        m_lines.removeAt(i);
    }
    changes << QStringLiteral("took %1 out of the programs list").arg(command(program));
    bool ok = false;
    const int selected = value(QStringLiteral("selected")).value_or(QString()).toInt(&ok);
    if (ok && selected == *index && value(QStringLiteral("mode")) == QStringLiteral("one")) {
        setValue(QStringLiteral("mode"), QStringLiteral("random"));
        changes << QStringLiteral("mode: random (the removed saver was the selected one)");
    } else if (ok && selected > *index) {
        setValue(QStringLiteral("selected"), QString::number(selected - 1));
        changes << QStringLiteral("selected: %1 (the same saver as before)").arg(selected - 1);
    }
    sync();
    return changes;
}

QString XScreenSaverPrefsPath() { return QDir::homePath() + QStringLiteral("/.xscreensaver"); }

namespace {

QStringList editPrefs(bool install, const QString &program)
{
    const QString path = XScreenSaverPrefsPath();
    QStringList changes;
    QString text;
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()).toStdString());
        text = QString::fromUtf8(f.readAll());
        f.close();
    } else if (install) {
        text = XScreenSaverPrefs::defaults();
        changes << QStringLiteral("created from the daemon's defaults");
    } else {
        return {};
    }
    XScreenSaverPrefs prefs(text);
    changes << (install ? prefs.install(program, QStringLiteral("NUVIRA ") + QFileInfo(program).completeBaseName())
                        : prefs.uninstall(program));
    if (changes.isEmpty()) return {};
    // Written whole under a temporary name and renamed over the old file (through a link
    // to its target).
    const QFileInfo info(path);
    QSaveFile out(info.isSymLink() ? info.canonicalFilePath() : path);
    if (!out.open(QIODevice::WriteOnly) || out.write(prefs.text().toUtf8()) < 0 || !out.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()).toStdString());
    for (QString &c : changes) c = path + QStringLiteral(": ") + c;
    return changes;
}

} // namespace

QStringList InstallInXScreenSaver(const QString &program) { return editPrefs(true, program); }
QStringList UninstallFromXScreenSaver(const QString &program) { return editPrefs(false, program); }
