#include "creator/EffectsPage.h"
#include "builder/PicturePreparation.h"
#include "creator/ErrorTexts.h"
#include "creator/PageWidgets.h"
#include "creator/PreviewImages.h"
#include "creator/mainUnit.h"
#include "effects/ImageShow.h"
#include "package/PackageFormat.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

void EffectsPage::buildEffectsPage(QWidget *page)
{
    TSaverForm &w = form();
    lbx_effects = new QListWidget(page);
    lbx_effects->setGeometry(8, 8, 236, 214);
    lbx_effects->setSelectionMode(QAbstractItemView::SingleSelection);

    pnl_effectpre = new QFrame(page);
    pnl_effectpre->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl_effectpre->setLineWidth(2);
    pnl_effectpre->setGeometry(252, 8, 185, 161);
    auto *fill = new QVBoxLayout(pnl_effectpre);
    fill->setContentsMargins(0, 0, 0, 0);
    ImageShow1 = new TImageShow(pnl_effectpre);
    fill->addWidget(ImageShow1);
    Image1 = new QLabel(pnl_effectpre);
    Image1->setScaledContents(true);
    Image1->hide();
    scchkPreviewEffect = previewPanel(page, QRect(252, 176, 185, 28));

    QObject::connect(lbx_effects, &QListWidget::itemSelectionChanged, &w, [this] {
        ++m_rowChanges;
        form().guarded([this] { lbx_effectsClick(); });
    });
    QObject::connect(lbx_effects, &QListWidget::clicked, &w, [this] {
        if (m_rowChanges == m_rowChangesAtPress) form().guarded([this] { lbx_effectsClick(); });
    });
    w.onSignal(lbx_effects, &QListWidget::itemDoubleClicked, &EffectsPage::lbx_effectsDblClick);
    // Both preview boxes run the source page's handler, which looks at its own box.
    w.onSignal(scchkPreviewEffect, &QCheckBox::clicked, &TSaverForm::scchkPreviewSourceClick);
}

bool EffectsPage::effectListEvent(QObject *watched, QEvent *event)
{
    if (watched == lbx_effects->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_rowChangesAtPress = m_rowChanges;
    return false;
}

void EffectsPage::fillEffectList()
{
    lbx_effects->clear();
    int position = 0;
    for (int n : package::OfferedEffects()) {
        auto *item = new QListWidgetItem(QStringLiteral("Efecto %1").arg(++position), lbx_effects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, n);
    }
}

QList<int> EffectsPage::enabledEffects() const
{
    QList<int> out;
    for (int i = 0; i < lbx_effects->count(); ++i)
        if (lbx_effects->item(i)->checkState() == Qt::Checked) out << lbx_effects->item(i)->data(Qt::UserRole).toInt();
    return out;
}

void EffectsPage::lbx_effectsDblClick()
{
    const int row = selectedRow(lbx_effects);
    if (row < 0) return;
    QListWidgetItem *item = lbx_effects->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void EffectsPage::lbx_effectsClick()
{
    const int count = form().lbSourcefiles->count();
    if (!scchkPreviewEffect->isChecked() || form().saverType() != SaverType::Pictures || count == 0) return;
    if (m_previewIndex >= count) m_previewIndex = 0;
    Image1->clear();
    const QSize panel = pnl_effectpre->contentsRect().size();
    const qreal ratio = pnl_effectpre->devicePixelRatioF();
    int used = m_previewIndex;
    // Kept in proportion on black, at the screen's device pixels: the picture box and the
    // picture show control both show it pixel for pixel.
    const QImage picture = readableEffectPicture(DevicePixels(panel, ratio), &used);
    if (picture.isNull()) return; // none can be read, as the user has been told
    const QImage fitted = FitOnBlack(picture, panel, ratio);
    Image1->setPixmap(previewPixmap(fitted, ratio));
    // The control takes it at the panel's size in the window by its device pixel ratio.
    QImage bitmap = fitted;
    bitmap.setDevicePixelRatio(ratio);

    const int row = selectedRow(lbx_effects);
    if (row >= 0) {
        ImageShow1->SetStretch(true);
        ImageShow1->SetPicture(bitmap);
        ImageShow1->SetStyle(lbx_effects->item(row)->data(Qt::UserRole).toInt());
        ImageShow1->Execute();
        m_previewIndex = quint8(used);
        ++m_previewIndex; // 8 bits: wraps from 255 to 0
        if (m_previewIndex == count) m_previewIndex = 0;
    }
}

QImage EffectsPage::readableEffectPicture(QSize box, int *index)
{
    const QListWidget *sources = form().lbSourcefiles;
    QStringList skipped;
    std::exception_ptr firstError;
    // The walk stays within the 256 pictures an 8-bit index reaches.
    const int reach = std::min(sources->count(), 256);
    for (int k = 0; k < reach; ++k) {
        const int i = (m_previewIndex + k) % reach;
        const QString path = itemPath(sources->item(i));
        try {
            const QImage picture = LoadSourcePicture(path, box);
            for (const QString &file : skipped) {
                if (m_unreadableTold.contains(file)) continue;
                m_unreadableTold.insert(file);
                form().showError(ErrorTexts::SkippedPicture(file, path));
            }
            *index = i;
            return picture;
        } catch (const PictureError &) {
            if (!firstError) firstError = std::current_exception();
            skipped << path;
        }
    }
    // Nothing can be read: the first failure is told, once for all of them.
    bool toldBefore = true;
    for (const QString &file : skipped) {
        if (!m_unreadableTold.contains(file)) toldBefore = false;
        m_unreadableTold.insert(file);
    }
    if (!toldBefore) form().showError(ErrorTexts::UnreadablePicture(skipped.first(), firstError));
    return {};
}
