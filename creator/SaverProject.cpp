#include "creator/SaverProject.h"

#include "platform/PrivateProfile.h"

namespace {

// One key of the file besides the type and the list entries: how it is read back (as an
// integer or as text), its default when missing, and its value in a project.
struct ProjectKey {
    const char *section;
    const char *key;
    bool integer;
    const char *fallback;
    QString (*value)(const SaverProject &);
    // The list written right after this count, as <item>0, <item>1, ...
    const char *item = nullptr;
    QStringList (*list)(const SaverProject &) = nullptr;
};

QString number(int n) { return QString::number(n); }

// In the order they are written.
const ProjectKey Keys[] = {
    {"dataFiles", "filenum", true, "0", [](const SaverProject &p) { return number(int(p.sourceFiles.size())); }, "file",
     [](const SaverProject &p) { return p.sourceFiles; }},
    {"musicFiles", "musicnum", true, "0", [](const SaverProject &p) { return number(int(p.musicFiles.size())); },
     "music", [](const SaverProject &p) { return p.musicFiles; }},
    {"myOptions", "quitMode", true, "0", [](const SaverProject &p) { return number(p.quitChoice); }},
    {"myOptions", "DelayTime", true, "3", [](const SaverProject &p) { return number(p.delaySeconds); }},
    {"myBuild", "OutPath", false, "", [](const SaverProject &p) { return p.outputFolder; }},
    {"myBuild", "OutFileName", false, "", [](const SaverProject &p) { return p.outputName; }},
    {"myBuild", "OutType", true, "0", [](const SaverProject &p) { return number(p.outputKind); }},
};

const QString TypeSection = QStringLiteral("saverType");
const QString TypeKey = QStringLiteral("type");

} // namespace

void WriteProject(const SaverProject &project, PrivateProfile::Profile &file)
{
    if (project.type != SaverProject::TypeChoice::None)
        file.writeString(TypeSection, TypeKey,
                         project.type == SaverProject::TypeChoice::Pictures ? QStringLiteral("pic")
                                                                            : QStringLiteral("fla"));
    for (const ProjectKey &k : Keys) {
        file.writeString(QLatin1String(k.section), QLatin1String(k.key), k.value(project));
        if (!k.list) continue;
        const QStringList items = k.list(project);
        for (int i = 0; i < items.size(); ++i)
            file.writeString(QLatin1String(k.section), QLatin1String(k.item) + QString::number(i), items[i]);
    }
}

bool ProjectMatches(const SaverProject &project, const PrivateProfile::Profile &file)
{
    // With Flash chosen the type is not consulted.
    if (project.type == SaverProject::TypeChoice::Pictures &&
        file.readString(TypeSection, TypeKey, QStringLiteral("fla")) == QLatin1String("fla"))
        return false;
    for (const ProjectKey &k : Keys) {
        const QString section = QLatin1String(k.section), key = QLatin1String(k.key);
        const QString value = k.value(project);
        const bool same = k.integer
                              ? file.readInteger(section, key, QString::fromLatin1(k.fallback).toInt()) == value.toInt()
                              : file.readString(section, key, QString::fromLatin1(k.fallback)) == value;
        if (!same) return false;
    }
    return true;
}
