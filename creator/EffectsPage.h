#pragma once
// Page 4, "Efectos": the transition effects a slideshow may use, each previewed on the
// source pictures in turn.
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

#include "creator/WizardPart.h"

class QCheckBox;
class QEvent;
class QFrame;
class QLabel;
class QListWidget;
class QObject;
class QWidget;
class TImageShow;

class EffectsPage : public WizardPart<EffectsPage> {
public:
    QListWidget *lbx_effects = nullptr;
    QFrame *pnl_effectpre = nullptr;
    TImageShow *ImageShow1 = nullptr;
    QLabel *Image1 = nullptr;
    QCheckBox *scchkPreviewEffect = nullptr;

    QList<int> enabledEffects() const;
    quint8 previewIndex() const { return m_previewIndex; }

    void lbx_effectsClick();
    void lbx_effectsDblClick();

protected:
    void buildEffectsPage(QWidget *page);
    // One item for each effect number offered, captioned by its position.
    void fillEffectList();
    // The list's mouse events; true when the event is taken.
    bool effectListEvent(QObject *watched, QEvent *event);

    quint8 m_previewIndex = 0;

private:
    // The picture for the preview: source picture previewIndex, or the next one that can
    // be read; sets *index to the one used. Each file skipped is told once; when none
    // can be read the first failure is told, once, and a null image returned.
    QImage readableEffectPicture(QSize box, int *index);

    // Changes of the current line, to tell a click that changed it from one on the line
    // already current.
    int m_rowChanges = 0, m_rowChangesAtPress = 0;
    QSet<QString> m_unreadableTold; // pictures the preview has said it skips
};
