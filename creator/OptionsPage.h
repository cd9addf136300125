#pragma once
// Page 3, "Opciones": the interval between pictures and the rule that closes the saver;
// and the mask option, whose group is never shown.
#include <QString>

#include "creator/WizardPart.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QSpinBox;
class QToolButton;
class QWidget;

class OptionsPage : public WizardPart<OptionsPage> {
public:
    QGroupBox *grpInterval = nullptr;
    QSpinBox *SpnDelayTime = nullptr;
    QGroupBox *RdoGpQuitMode = nullptr;
    QButtonGroup *quitModeButtons = nullptr;
    QGroupBox *TeGroupBox1 = nullptr;
    QCheckBox *chkMask = nullptr;
    QFrame *pnlmask1 = nullptr;
    QToolButton *imgmask1 = nullptr;

    int quitChoice() const;
    int quitRule() const { return m_quitRule; }
    int delaySeconds() const;
    QString maskFile() const { return m_maskFile; }

    void RdoGpQuitModeClick();
    void imgmask1Click();
    void chkMaskClick();

protected:
    void buildOptionsPage(QWidget *page);

    int m_quitRule = 1;

private:
    // The mask chosen or not: the file name and the panel's bevels.
    void showMaskChosen(bool chosen);

    QString m_maskFile;
};
