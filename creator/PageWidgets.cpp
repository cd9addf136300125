#include "creator/PageWidgets.h"
#include "creator/UserSettings.h"
#include "platform/FileDialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>

QLabel *captionPanel(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setGeometry(geometry);
    return label;
}

QToolButton *pictureButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &hint, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setGeometry(geometry);
    return button;
}

QCheckBox *previewPanel(QWidget *parent, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(geometry);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *check = new QCheckBox(panel);
    check->setChecked(true);
    auto *caption = new QLabel(QStringLiteral("Vista Preeliminar"), panel);
    caption->setBuddy(check);
    layout->addWidget(check);
    layout->addWidget(caption, 1);
    return check;
}

FileListControls fileListControls(QWidget *page, int listWidth, const QString &addHint, const QString &removeHint)
{
    FileListControls c;
    c.list = new QListWidget(page);
    c.list->setGeometry(8, 8, listWidth, 190);
    c.list->setSelectionMode(QAbstractItemView::SingleSelection);
    c.list->viewport()->setMouseTracking(true);
    c.list->viewport()->setAcceptDrops(true);
    const int x = 8 + listWidth + 6;
    c.add = pictureButton(page, QStyle::SP_FileDialogNewFolder, addHint, QRect(x, 8, 32, 30));
    c.remove = pictureButton(page, QStyle::SP_TrashIcon, removeHint, QRect(x, 44, 32, 30));
    c.up = pictureButton(page, QStyle::SP_ArrowUp, QStringLiteral("Mover Hacia Arriba"), QRect(x, 96, 32, 30));
    c.down = pictureButton(page, QStyle::SP_ArrowDown, QStringLiteral("Mover Hacia Abajo"), QRect(x, 132, 32, 30));
    c.up->setAutoRaise(true);
    c.down->setAutoRaise(true);
    return c;
}

int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.size() == 1 ? list->row(selected.first()) : -1;
}

void selectRow(QListWidget *list, int row)
{
    const QSignalBlocker block(list);
    if (row < 0 || row >= list->count()) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QString itemPath(const QListWidgetItem *item)
{
    const QVariant path = item->data(PathRole);
    return path.isValid() ? path.toString() : item->text();
}

QStringList listPaths(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << itemPath(list->item(i));
    return out;
}

void addFileLine(QListWidget *list, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    auto *item = new QListWidgetItem(name.isEmpty() ? path : name, list);
    item->setData(PathRole, path);
    item->setToolTip(path);
}

QStringList openFilesRemembering(QWidget *owner, const QString &dialogName, const QString &filter, bool picturePreview)
{
    const QStringList chosen =
        FileDialogs::current().openFiles(owner, dialogName, filter, picturePreview, UserSettings::folder(dialogName));
    if (!chosen.isEmpty()) UserSettings::rememberFolder(dialogName, QFileInfo(chosen.first()).absolutePath());
    return chosen;
}

DroppedFiles sortDroppedFiles(const QStringList &files, const QString &filter)
{
    DroppedFiles out;
    for (const QString &path : files)
        (QFileInfo(path).isFile() && FileDialogs::matchesFilter(filter, path) ? out.accepted : out.refused) << path;
    return out;
}

QPixmap previewPixmap(const QImage &fitted, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(fitted);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
