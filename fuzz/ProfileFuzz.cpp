// The project file reader and writer. The input's first line is a write, "section|key|value"
// (names kept to letters, digits and '_', as the creator's are); the rest is the file as
// found on disk. After the write and a save, the file read back gives the written value
// for that key and, for every other key the file names, what it gave before.
#include "fuzz/FuzzSupport.h"
#include "platform/PrivateProfile.h"

#include <QFile>
#include <QList>
#include <QPair>

namespace {

QString nameOf(const QByteArray &text, const char *fallback)
{
    QString name;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') name += QLatin1Char(c);
    return name.isEmpty() ? QString::fromLatin1(fallback) : name;
}

// Every (section, key) the file may hold: each key-like line under the last
// section-like line before it. It may name pairs the reader does not see; they must
// read the same before and after all the same.
QList<QPair<QString, QString>> namedKeys(const QByteArray &file)
{
    QList<QPair<QString, QString>> keys;
    QString section;
    for (const QByteArray &raw : file.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            section = line.mid(1, line.size() - 2).trimmed();
        else if (const int eq = line.indexOf('='); eq > 0)
            keys.append({section, line.left(eq).trimmed()});
    }
    return keys;
}

// A value as a failure message shows it: line breaks made visible.
QString shown(QString value) { return value.replace('\r', QLatin1String("\\r")).replace('\n', QLatin1String("\\n")); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray command = newline < 0 ? input : input.left(newline);
    const QByteArray file = newline < 0 ? QByteArray() : input.mid(newline + 1);
    const QList<QByteArray> parts = command.split('|');
    const QString section = nameOf(parts.value(0), "myBuild");
    const QString key = nameOf(parts.value(1), "OutPath");
    const QString value = QString::fromUtf8(parts.mid(2).join('|'));

    const QString path = fuzz::writeScratch(
        QStringLiteral("temp.smp"), reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()));
    const QString absent = QStringLiteral("\x01absent");
    const QList<QPair<QString, QString>> keys = namedKeys(file);
    QStringList before;
    PrivateProfile::Profile original(path);
    for (const auto &[s, k] : keys) before << original.readString(s, k, absent);

    original.writeString(section, key, value);
    original.save();

    const PrivateProfile::Profile reread(path);
    if (reread.readString(section, key, absent) != value)
        fuzz::fail("the written value does not read back:", section + '/' + key + '=' + shown(value));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto &[s, k] = keys[i];
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0) continue;
        if (reread.readString(s, k, absent) != before[i])
            fuzz::fail("an untouched key changed:",
                       s + '/' + k + " was " + shown(before[i]) + " is " + shown(reread.readString(s, k, absent)));
    }
    return 0;
}
