/*
 * Builds Qt file dialogs from pipe-separated filters and remembers, for the rest of the process,
 * the last filter chosen in each named dialog. qtFilters turns the filter into Qt name filters,
 * and matchesFilter applies the same patterns to a file name. openFiles can add a picture preview
 * that reads files through ReadPicture.
 */
#include "platform/FileDialogs.h"
#include "platform/PictureFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

namespace {
// The last filter chosen in each named dialog.
QHash<QString, QString> &lastFilters()
{
    // Shared by every dialog and kept for the life of the process, keyed by dialogName.
    static QHash<QString, QString> filters;
    return filters;
}
} // namespace

FileDialogs &FileDialogs::real()
{
    static QtFileDialogs real;
    return real;
}

bool FileDialogs::matchesFilter(const QString &filter, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QStringList parts = filter.split('|');
    // Odd-indexed parts are patterns: for "Fotos|*.jpg;*.png" part 1 is "*.jpg;*.png". Only the
    // file name is matched, not its folder.
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString &pattern : parts[i].split(';', Qt::SkipEmptyParts)) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch()) return true;
        }
    return false;
}

QStringList FileDialogs::qtFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split('|');
    for (int i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i];
        // A trailing description without patterns gets "*".
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*");
        QStringList patterns;
        for (const QString &p : patternText.split(';', Qt::SkipEmptyParts)) patterns << p.trimmed();
        QStringList all = patterns;
        for (const QString &p : patterns) {
            const QString upper = p.toUpper();
            // Upper-case forms are added only once: "*.jpg;*.JPG" gives "*.jpg *.JPG", with no
            // repeated "*.JPG".
            if (!all.contains(upper)) all << upper;
        }
        out << description + QStringLiteral(" (") + all.join(' ') + ')';
    }
    return out;
}

QStringList QtFileDialogs::openFiles(QWidget *owner, const QString &dialogName, const QString &filter,
                                     bool picturePreview, const QString &startFolder)
{
    QFileDialog dialog(owner);
    if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
    // The preview needs Qt's own dialog, because it is inserted into that dialog's grid layout,
    // which a native dialog does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = qtFilters(filter);
    dialog.setNameFilters(filters);
    const QString last = lastFilters().value(dialogName);
    // A remembered filter that is no longer among this dialog's filters is ignored.
    if (filters.contains(last)) dialog.selectNameFilter(last);

    if (picturePreview) {
        dialog.resize(780, 440);
        auto *preview = new QLabel(&dialog);
        preview->setFixedSize(160, 160);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
            // Read within the picture memory budget; what cannot be read shows nothing.
            QImage image;
            // currentChanged also fires for folders; those, and pictures that ReadPicture rejects,
            // clear the pane.
            if (QFileInfo(path).isFile()) try {
                    image = ReadPicture(path).scaled(preview->size(), Qt::KeepAspectRatio);
                } catch (const PictureError &) {
                }
            if (image.isNull())
                preview->clear();
            else
                preview->setPixmap(QPixmap::fromImage(image));
        });
    }

    if (dialog.exec() != QDialog::Accepted) return {};
    // The filter is remembered only on accept; cancelling leaves the last one as it was.
    lastFilters()[dialogName] = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

QString QtFileDialogs::pickFolder(QWidget *owner, const QString &title, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}
