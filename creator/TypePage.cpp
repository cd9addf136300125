/*
 * Builds the type page, a bold caption over a raised panel with two radio buttons, and reacts when
 * either one becomes checked. Each switch sets the quit-mode button group and shows or hides the
 * controls that only pictures use. saverType reads only the Flash button.
 */
#include "creator/TypePage.h"
#include "creator/PageWidgets.h"
#include "creator/mainUnit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

void TypePage::buildTypePage(QWidget *page)
{
    auto *header = captionPanel(page, QStringLiteral("Tipo de ScreenSaver"), QRect(8, 8, 428, 36));
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    header->setFont(f);
    header->setIndent(10);

    auto *panel = new QFrame(page);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(8, 52, 428, 110);
    scRdoPicType = new QRadioButton(QStringLiteral("Mostrar Imagenes *.jpg, *.bmp, *.gif"), panel);
    scRdoPicType->setGeometry(24, 22, 380, 24);
    scRdoFlaType = new QRadioButton(QStringLiteral("Animacion Flash  *.Swf"), panel);
    scRdoFlaType->setGeometry(24, 62, 380, 24);
    // Checked before the handlers are connected on the next lines, so building the page does not
    // run scRdoPicTypeClick.
    scRdoPicType->setChecked(true);
    form().onChecked(scRdoPicType, &TypePage::scRdoPicTypeClick);
    form().onChecked(scRdoFlaType, &TypePage::scRdoFlaTypeClick);
}

// Only the Flash button decides, so the result is Pictures whenever it is unchecked, even if
// neither button is checked.
SaverType TypePage::saverType() const { return scRdoFlaType->isChecked() ? SaverType::Flash : SaverType::Pictures; }

void TypePage::scRdoPicTypeClick()
{
    // Checks the button with id 0 in the quit-mode group; the Flash switch below checks id 2
    // instead.
    form().quitModeButtons->button(0)->setChecked(true);
    form().scButton5->setEnabled(true);
    form().grpInterval->setVisible(true);
}

void TypePage::scRdoFlaTypeClick()
{
    form().quitModeButtons->button(2)->setChecked(true);
    form().scButton5->setEnabled(false);
    form().grpInterval->setVisible(false);
}
