#pragma once
// The preferences file of the xscreensaver daemon, ~/.xscreensaver, which the daemons of
// Xfce, LXDE, LXQt and plain window managers read (and re-read by themselves when it
// changes). A third-party saver is one entry of its "programs:" resource, a list of
// entries joined by "\n\" continuations; "mode: one" with "selected: N" (counted from 0 in
// that list) makes entry N the screensaver. Every edit keeps every other line byte for
// byte: the file is handled as bytes (a line in Latin-1 stays as it was), and what we add
// is UTF-8.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class XScreenSaverPrefs {
public:
    explicit XScreenSaverPrefs(const QByteArray &bytes);
    explicit XScreenSaverPrefs(const QString &text) : XScreenSaverPrefs(text.toUtf8()) {}
    QByteArray bytes() const;
    QString text() const { return QString::fromUtf8(bytes()); }

    // The daemon's defaults (its resource file, /etc/X11/app-defaults/XScreenSaver when
    // installed) as the text of a new preferences file.
    static QString defaults(const QString &appDefaultsFile = QStringLiteral("/etc/X11/app-defaults/XScreenSaver"));

    // Adds (or updates, never duplicating) the enabled entry that runs program with
    // --root, and selects it in "one saver" mode. Entries that run one of formerPrograms
    // (what earlier versions wrote for the same saver) are ours too: the first becomes the
    // new entry, the others go. Returns what changed, one line each. Throws
    // std::runtime_error, and changes nothing, when the program or label hold control
    // characters, or when the list would not read back, as the daemon reads it, with our
    // entry selected.
    QStringList install(const QString &program, const QString &label, const QStringList &formerPrograms = {});
    // Takes out every entry that runs program or one of formerPrograms; the selection
    // follows the entries it named, and when it named the saver taken out, the daemon goes
    // back to "random".
    QStringList uninstall(const QString &program, const QStringList &formerPrograms = {});

    // The entry's position in the programs list, or nothing.
    std::optional<int> indexOf(const QString &program) const;
    // The value of a one-line resource such as "mode" or "selected", or nothing.
    std::optional<QString> value(const QString &name) const;

    // The programs list as the daemon reads it: continuation lines joined, escapes undone,
    // split at line breaks, blank entries skipped.
    struct Entry {
        bool enabled = true;
        QString visual;  // "GL" and the like, or empty
        QString label;   // the quoted name, or empty
        QString command; // the rest, as the shell gets it
    };
    QList<Entry> programs() const;
    // A resource's value as the daemon reads it (escapes undone; the last line that sets
    // it counts), or nothing.
    std::optional<QString> resource(const QString &name) const;

    // The command line of an entry: the program, quoted for the shell when it needs it,
    // and --root, as it reads back from the file (before the file's own escaping).
    static QString command(const QString &program);

private:
    struct Block {
        int first = -1; // line of "programs:"
        int last = -1;  // its last continuation line
    };
    Block programsBlock() const;
    // The programs entry that starts on each line of the block (-1: none starts there),
    // and the number of entries.
    QList<int> entryStarts(const Block &b, int *count) const;
    bool runs(const QString &line, const QStringList &programs) const;
    void setValue(const QString &name, const QString &value);
    // Makes the line before position at (inside the block) end its entry and continue.
    void continueBefore(int at, const Block &b);

    // One QChar per byte of the file (Latin-1 decoding), so nothing is ever re-encoded.
    QStringList m_lines;
};

// The preferences file: $HOME/.xscreensaver.
QString XScreenSaverPrefsPath();
// Links the saver into the savers folder (see SaverLink.h), reads the file (or the
// daemon's defaults when there is none), applies install or uninstall, and writes it
// back when something changed: under a lock beside the file, through a temporary file
// renamed over it only when nobody changed the file meanwhile (see LockedFileEdit.h).
// Returns what changed, each line starting with the file's name. Throws
// std::runtime_error with the reason when the file cannot be read or written.
QStringList InstallInXScreenSaver(const QString &program);
QStringList UninstallFromXScreenSaver(const QString &program);
