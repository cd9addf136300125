/*
 * Reads and edits the xscreensaver preferences file as a list of lines, one QChar per byte, so
 * lines the code does not touch go back out unchanged. Edits find the "programs:" block, match
 * entries against a program's command, then rewrite, insert or remove whole lines inside that
 * block and set "mode" and "selected". install then re-reads the result through resource() and
 * programs(), which parse the file the daemon's way, and restores the saved lines if the chosen
 * entry does not come back. editPrefs wraps either edit with the saver link and the locked file
 * write, and removes a link it made if the edit throws.
 */
#include "builder/XScreenSaverPrefs.h"

#include "builder/BuildCommand.h"
#include "builder/LockedFileEdit.h"
#include "builder/SaverLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// These are a backslash and the letter n as written in the file, not a line break; unescape turns
// them into a real newline only after continuation lines are joined.
const QString separator = QStringLiteral("\\n"); // the two characters that end an entry

// Our texts into the file's one-char-per-byte form, and back.
QString enc(const QString &s) { return QString::fromLatin1(s.toUtf8()); }
// Reverses enc: each char back to its byte, then decoded as UTF-8. For example "é" is stored as
// the two chars "Ã©" and comes back as "é".
QString dec(const QString &s) { return QString::fromUtf8(s.toLatin1()); }

// Only a backslash that is the very last character counts, so a backslash followed by trailing
// spaces does not continue the line.
bool continues(const QString &line) { return line.endsWith(QLatin1Char('\\')); }

// The resource's text on a line of the programs block: after the colon on its first line.
QString segment(const QString &line, bool first)
{
    // On the header line everything up to and including the first colon is dropped; with no colon,
    // indexOf gives -1 and mid(0) keeps the whole line. The continuation backslash is chopped so
    // it never becomes part of the entry text.
    QString s = first ? line.mid(line.indexOf(QLatin1Char(':')) + 1) : line;
    if (continues(s)) s.chop(1);
    return s;
}

// The file's escapes undone as the daemon does: \n, \r, \t, and a backslash before
// anything else stands for that character.
QString unescape(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        // For example "\q" gives "q" and "\\" gives a single backslash, because any char other
        // than n, r and t stands for itself.
        const QChar c = s[++i];
        out += c == QLatin1Char('n')   ? QChar('\n')
               : c == QLatin1Char('r') ? QChar('\r')
               : c == QLatin1Char('t') ? QChar('\t')
                                       : c;
    }
    return out;
}

QString entryLine(const QString &label, const QString &program, bool more)
{
    QString l = label;
    // A double quote would end the quoted label early, so it becomes a single quote.
    l.replace(QLatin1Char('"'), QLatin1Char('\''));
    l.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); // or "\n" in a name would split the entry
    // The entry ends in "\n" followed by a continuation backslash when more lines follow in the
    // block, or in the bare "\n" when it is the block's last line.
    return enc(QStringLiteral("\t\t\t\t\"%1\"  %2\t\t\t    %3")
                   .arg(l, XScreenSaverPrefs::command(program), more ? QStringLiteral("\\n\\") : separator));
}

} // namespace

// Splitting on '\n' leaves an empty last element when the file ends in a line break; bytes() joins
// it back, so the round trip gives back every byte.
XScreenSaverPrefs::XScreenSaverPrefs(const QByteArray &bytes)
    : m_lines(QString::fromLatin1(bytes).split(QLatin1Char('\n')))
{
}

QByteArray XScreenSaverPrefs::bytes() const { return m_lines.join(QLatin1Char('\n')).toLatin1(); }

QString XScreenSaverPrefs::defaults(const QString &appDefaultsFile)
{
    QString out = QStringLiteral("# XScreenSaver Preferences File\n# Made by NUVIRA from the daemon's defaults.\n\n");
    QFile f(appDefaultsFile);
    // With no defaults file, the text gets random mode and a programs block whose only content is
    // the header with a continuation into a blank line.
    if (!f.open(QIODevice::ReadOnly)) return out + QStringLiteral("mode:\t\trandom\nprograms:\t\\\n\n");
    // The global settings ("*name: value", no class or instance in the name), with their
    // continuation lines, without the leading '*'.
    static const QRegularExpression setting(QStringLiteral("^\\*[A-Za-z0-9_]+\\s*:"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!setting.match(lines[i]).hasMatch()) continue;
        // The leading '*' is dropped, so "*mode: random" becomes "mode: random". Continuation
        // lines are copied as they stand.
        out += lines[i].mid(1) + QLatin1Char('\n');
        while (continues(lines[i]) && i + 1 < lines.size()) out += lines[++i] + QLatin1Char('\n');
    }
    return out;
}

XScreenSaverPrefs::Block XScreenSaverPrefs::programsBlock() const
{
    static const QRegularExpression header(QStringLiteral("^\\s*programs\\s*:"));
    Block b;
    for (int i = 0; i < m_lines.size(); ++i) {
        // Only the first "programs:" line is used. When there is none, first and last stay -1,
        // which callers test before indexing.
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
            // start takes the number of the entry whose first non-blank text appears on this line,
            // so an entry that spans several lines is credited only to the line it starts on.
            if (start < 0 && current.trimmed().isEmpty() && !pieces[k].trimmed().isEmpty()) start = n;
            current += pieces[k];
            if (k + 1 < pieces.size()) { // a separator follows
                // Blank pieces between separators are not counted. Example: a header line ending
                // in a backslash, then a line holding entry A ending in "\n" plus a backslash,
                // then a line holding entry b ending in "\n" gives starts [-1, 0, 1] and a count
                // of 2.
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

bool XScreenSaverPrefs::runs(const QString &text, const QStringList &programs) const
{
    QString s = text.trimmed();
    // Strips the entry's trailing separator, a leading '-' (disabled), a visual such as "GL: " and
    // a quoted label, leaving the command as written in the file.
    if (s.endsWith(separator)) s.chop(2);
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('-'))) s = s.mid(1).trimmed();
    static const QRegularExpression visual(QStringLiteral("^[A-Za-z0-9_-]+:\\s+"));
    s.remove(visual);
    if (s.startsWith(QLatin1Char('"'))) s = s.mid(s.indexOf(QLatin1Char('"'), 1) + 1).trimmed();
    for (const QString &program : programs) {
        QString cmd = enc(command(program));
        // " --root" is cut from the program's file-form command, so an entry matches whether
        // --root or other arguments follow, as long as whitespace comes right after the program.
        cmd.chop(QStringLiteral(" --root").size());
        if (s == cmd || (s.startsWith(cmd) && s.at(cmd.size()).isSpace())) return true;
    }
    return false;
}

std::optional<int> XScreenSaverPrefs::indexOf(const QString &program) const
{
    const Block b = programsBlock();
    if (b.first < 0) return std::nullopt;
    const QList<int> starts = entryStarts(b, nullptr);
    for (int i = b.first; i <= b.last; ++i)
        if (starts[i - b.first] >= 0 && runs(segment(m_lines[i], i == b.first), {program})) return starts[i - b.first];
    return std::nullopt;
}

std::optional<QString> XScreenSaverPrefs::value(const QString &name) const
{
    // name goes into the pattern unescaped. The pattern allows no leading whitespace, and the
    // first matching line wins, unlike resource(), where the last one counts.
    const QRegularExpression re(QStringLiteral("^%1\\s*:\\s*(.*)$").arg(name));
    for (const QString &line : m_lines)
        if (const auto m = re.match(line); m.hasMatch()) return dec(m.captured(1).trimmed());
    return std::nullopt;
}

void XScreenSaverPrefs::setValue(const QString &name, const QString &value)
{
    const QRegularExpression re(QStringLiteral("^(%1\\s*:\\s*)(.*)$").arg(name));
    for (QString &line : m_lines) {
        if (const auto m = re.match(line); m.hasMatch()) {
            // The name, colon and the spacing after them are kept; only the value is replaced, and
            // only on the first matching line.
            line = m.captured(1) + value;
            return;
        }
    }
    // A new line at the end, before the final line break.
    const QString line = name + QStringLiteral(":\t") + value;
    // The new line goes before the empty last element, so the file still ends in a line break.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.insert(m_lines.size() - 1, line);
    else
        m_lines << line;
}

std::optional<QString> XScreenSaverPrefs::resource(const QString &name) const
{
    // The logical lines: a line that ends in a backslash goes on with the next one. The
    // last line that sets a resource is the one that counts.
    std::optional<QString> value;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QString line = m_lines[i];
        // Continuations are joined before unescape runs, so "\n" escapes become real newlines only
        // in the joined value, which programs() then splits.
        while (continues(line) && i + 1 < m_lines.size()) {
            line.chop(1);
            line += m_lines[++i];
        }
        line = unescape(line);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Names are compared ignoring case and surrounding spaces. Every matching line overwrites
        // value, so the last one counts.
        if (colon >= 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            value = line.mid(colon + 1).trimmed();
    }
    return value;
}

QList<XScreenSaverPrefs::Entry> XScreenSaverPrefs::programs() const
{
    const QString value = resource(QStringLiteral("programs")).value_or(QString());
    QList<Entry> entries;
    for (QString item : value.split(QLatin1Char('\n'))) {
        item = item.trimmed();
        if (item.isEmpty()) continue;
        Entry e;
        if (item.startsWith(QLatin1Char('-'))) {
            e.enabled = false;
            item = item.mid(1).trimmed();
        }
        qsizetype k = 0;
        while (k < item.size() && item[k] != QLatin1Char(':') && item[k] != QLatin1Char('"') && !item[k].isSpace()) ++k;
        if (k < item.size() && item[k] == QLatin1Char(':')) {
            e.visual = item.left(k);
            item = item.mid(k + 1).trimmed();
        }
        if (item.startsWith(QLatin1Char('"'))) {
            const qsizetype end = item.indexOf(QLatin1Char('"'), 1);
            e.label = item.mid(1, end < 0 ? -1 : end - 1);
            item = end < 0 ? QString() : item.mid(end + 1).trimmed();
        }
        e.command = item;
        // Decoding runs after parsing, so the split points are found in the byte form.
        e.visual = dec(e.visual);
        e.label = dec(e.label);
        e.command = dec(e.command);
        entries << e;
    }
    return entries;
}

QString XScreenSaverPrefs::command(const QString &program)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_/.,:@%+=-]+$"));
    QString p = program;
    // A program made only of the listed characters stays bare. Otherwise it is single-quoted, with
    // each inner quote written as '\''; for example "/a b" gives "'/a b' --root".
    if (!plain.match(p).hasMatch())
        p = QLatin1Char('\'') + p.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
    // A backslash is the resource file's escape character.
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return p + QStringLiteral(" --root");
}

void XScreenSaverPrefs::continueBefore(int at, const Block &b)
{
    const int prev = at - 1;
    QString &line = m_lines[prev];
    const bool more = continues(line);
    const QString seg = segment(line, prev == b.first).trimmed();
    if (more) line.chop(1);
    // The separator is added only when the line holds entry text not already ended by one, so a
    // bare "programs:" header only gains the backslash.
    if (!seg.isEmpty() && !seg.endsWith(separator)) line += separator;
    line += QLatin1Char('\\'); // one continuation, however the line ended
}

QStringList XScreenSaverPrefs::install(const QString &program, const QString &label, const QStringList &formerPrograms)
{
    if (HasControlCharacters(program) || HasControlCharacters(label))
        throw std::runtime_error("a screensaver's path must not hold control characters");
    // The copy lets a failed read-back check restore the lines exactly.
    const QStringList saved = m_lines;
    QStringList changes;
    Block b = programsBlock();
    if (b.first < 0) {
        // No list of its own: the daemon used its defaults' list, which goes on with ours.
        XScreenSaverPrefs def(defaults());
        const Block db = def.programsBlock();
        const qsizetype at = !m_lines.isEmpty() && m_lines.last().isEmpty() ? m_lines.size() - 1 : m_lines.size();
        // Inserting the defaults' block lines in reverse at one position keeps their order, ahead
        // of a final empty element.
        for (int i = db.last; i >= db.first; --i) m_lines.insert(at, def.m_lines[i]);
        b = programsBlock();
    }
    const QStringList mine = QStringList{program} + formerPrograms;
    QList<int> ours;
    // Matching starts below the header line, so an entry on the "programs:" line itself is never
    // treated as ours.
    for (int i = b.first + 1; i <= b.last; ++i)
        if (runs(segment(m_lines[i], false), mine)) ours << i;
    if (!ours.isEmpty()) {
        // The first matching line is rewritten in place and keeps its own continuation, so the
        // block keeps its shape. Duplicates are removed from the back, and all lie after it, so
        // its index stays valid.
        const int line = ours.takeFirst();
        const QString updated = entryLine(label, program, continues(m_lines[line]));
        for (qsizetype k = ours.size() - 1; k >= 0; --k) m_lines.removeAt(ours[k]); // duplicates
        if (m_lines[line] != updated || !ours.isEmpty()) {
            m_lines[line] = updated;
            changes << QStringLiteral("updated the entry of %1").arg(command(program));
        }
    } else {
        // A blank last line closes the block. The new entry goes before it and continues into it;
        // otherwise it is appended as the new last line, without a continuation.
        if (b.last > b.first && m_lines[b.last].trimmed().isEmpty()) {
            // Before the closing blank line.
            continueBefore(b.last, b);
            m_lines.insert(b.last, entryLine(label, program, true));
        } else {
            // The list ends on its last entry: continue it with ours.
            continueBefore(b.last + 1, b);
            m_lines.insert(b.last + 1, entryLine(label, program, false));
        }
        changes << QStringLiteral("added \"%1\" to the programs list: %2").arg(label, command(program));
    }
    const int index = indexOf(program).value_or(0);
    // A missing value is nullopt, which never equals "one", so the line is then added by setValue.
    if (value(QStringLiteral("mode")) != QStringLiteral("one")) {
        setValue(QStringLiteral("mode"), QStringLiteral("one"));
        changes << QStringLiteral("mode: one (one saver)");
    }
    if (value(QStringLiteral("selected")) != QString::number(index)) {
        setValue(QStringLiteral("selected"), QString::number(index));
        changes << QStringLiteral("selected: %1 (the new entry)").arg(index);
    }
    // What the daemon will run is what we say: the selected entry reads back as ours.
    const QList<Entry> list = programs();
    // The check reads the file back the way the daemon does: joined lines, undone escapes, and a
    // missing "selected" taken as -1.
    const int selected = dec(resource(QStringLiteral("selected")).value_or(QStringLiteral("-1"))).toInt();
    if (selected != index || index >= list.size() || !list[index].enabled ||
        list[index].command != unescape(command(program))) {
        m_lines = saved;
        throw std::runtime_error("its programs list does not read back with the new entry selected; left as it was");
    }
    return changes;
}

QStringList XScreenSaverPrefs::uninstall(const QString &program, const QStringList &formerPrograms)
{
    QStringList changes;
    const QStringList mine = QStringList{program} + formerPrograms;
    std::optional<int> index;
    for (const QString &p : mine)
        if (const auto i = indexOf(p); i && (!index || *i < *index)) index = i;
    const Block b = programsBlock();
    if (!index || b.first < 0) return changes;
    // Going from the last line up, each removal leaves the lines still to be checked where they
    // were.
    for (int i = b.last; i > b.first; --i) {
        if (!runs(segment(m_lines[i], false), mine)) continue;
        // When the removed line was the block's last and the line above continues, that backslash
        // is chopped so the block does not take in the line after it.
        if (i == b.last && continues(m_lines[i - 1]) && !continues(m_lines[i])) m_lines[i - 1].chop(1);
        m_lines.removeAt(i);
    }
    changes << QStringLiteral("took %1 out of the programs list").arg(command(program));
    bool ok = false;
    const int selected = value(QStringLiteral("selected")).value_or(QString()).toInt(&ok);
    // Selecting the removed saver in "one" mode would leave the daemon running nothing of ours, so
    // the mode goes back to random; a later selection moves down by one.
    if (ok && selected == *index && value(QStringLiteral("mode")) == QStringLiteral("one")) {
        setValue(QStringLiteral("mode"), QStringLiteral("random"));
        changes << QStringLiteral("mode: random (the removed saver was the selected one)");
    } else if (ok && selected > *index) {
        setValue(QStringLiteral("selected"), QString::number(selected - 1));
        changes << QStringLiteral("selected: %1 (the same saver as before)").arg(selected - 1);
    }
    return changes;
}

QString XScreenSaverPrefsPath() { return QDir::homePath() + QStringLiteral("/.xscreensaver"); }

namespace {

QStringList editPrefs(bool install, const QString &program)
{
    if (HasControlCharacters(program))
        throw std::runtime_error("a screensaver's path must not hold control characters");
    const QString path = XScreenSaverPrefsPath();
    const QString link = SaverLinkPath(program);
    QStringList changes;
    // The link is there before any entry runs it, and goes only once none does.
    const bool linked = install && MakeSaverLink(program, link);
    bool written = false;
    try {
        written = EditFileLocked(path, [&](const std::optional<QByteArray> &old) -> std::optional<QByteArray> {
            // changes is cleared at the start of each call of the callback, so it holds only what
            // the last call produced.
            changes.clear();
            // Uninstalling with no file: returning nothing leaves the file absent.
            if (!old && !install) return std::nullopt;
            if (!old) changes << QStringLiteral("created from the daemon's defaults");
            XScreenSaverPrefs prefs(old ? *old : XScreenSaverPrefs::defaults().toUtf8());
            try {
                changes << (install
                                ? prefs.install(link, QStringLiteral("NUVIRA ") + QFileInfo(program).completeBaseName(),
                                                {program})
                                : prefs.uninstall(link, {program}));
            } catch (const std::runtime_error &e) {
                // The daemon-file error is rethrown with the file's path in front of it.
                throw std::runtime_error(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())).toStdString());
            }
            if (changes.isEmpty()) return std::nullopt;
            return prefs.bytes();
        });
    } catch (...) {
        // A link made by this call is removed when the edit fails, then the same exception is
        // rethrown.
        if (linked) RemoveSaverLink(program, link);
        throw;
    }
    // Without a write, the reported file changes are dropped, but the lines about the link below
    // are still added.
    if (!written) changes.clear();
    for (QString &c : changes) c = path + QStringLiteral(": ") + c;
    if (linked) changes << QStringLiteral("%1: a link to %2").arg(link, program);
    // The link is removed only on uninstall, after the file no longer holds entries that run it.
    if (!install && RemoveSaverLink(program, link)) changes << QStringLiteral("%1: removed").arg(link);
    return changes;
}

} // namespace

QStringList InstallInXScreenSaver(const QString &program) { return editPrefs(true, program); }
QStringList UninstallFromXScreenSaver(const QString &program) { return editPrefs(false, program); }
