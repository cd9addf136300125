#include "creator/OptionsPage.h"
#include "creator/mainUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

#include <climits>

namespace {

// The spin edit of the interval: no bounds, and a text that is no integer (an empty
// box, a lone sign, a decimal number, a number beyond the 32-bit range) reads as 0.
class DelaySpinEdit : public QSpinBox {
public:
    explicit DelaySpinEdit(QWidget *parent) : QSpinBox(parent)
    {
        setRange(INT_MIN, INT_MAX);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

protected:
    // Digits, a sign and a decimal separator are typed freely; anything else is refused.
    QValidator::State validate(QString &text, int &) const override
    {
        static const QRegularExpression allowed(QStringLiteral("^\\s*[+-]?\\d*([.,]\\d*)?\\s*$"));
        return allowed.match(text).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    int valueFromText(const QString &text) const override
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : 0;
    }
};

} // namespace

void OptionsPage::buildOptionsPage(QWidget *page)
{
    TSaverForm &w = form();
    grpInterval = new QGroupBox(page);
    grpInterval->setGeometry(8, 6, 428, 48);
    auto *intervalLabel = new QLabel(QStringLiteral("Intervalo entre las imagenes :"), grpInterval);
    intervalLabel->setGeometry(12, 14, 190, 22);
    SpnDelayTime = new DelaySpinEdit(grpInterval);
    SpnDelayTime->setGeometry(206, 12, 80, 26);
    SpnDelayTime->setValue(5);
    intervalLabel->setBuddy(SpnDelayTime);
    auto *seconds = new QLabel(QStringLiteral("Seg."), grpInterval);
    seconds->setGeometry(294, 14, 40, 22);

    RdoGpQuitMode = new QGroupBox(QStringLiteral("Cerrar ScreenSaver Cuando:"), page);
    RdoGpQuitMode->setGeometry(8, 60, 300, 164);
    quitModeButtons = new QButtonGroup(&w);
    const char *rules[] = {"Se mueva el ratón", "Se haga click", "Se presione una tecla",
                           "Cualquiera de las 3 anteriores", "Se presionen las Teclas( Alt + F4 )"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(rules[i]), RdoGpQuitMode);
        b->setGeometry(14, 24 + 27 * i, 276, 24);
        quitModeButtons->addButton(b, i);
    }
    QObject::connect(quitModeButtons, &QButtonGroup::idToggled, &w, [this](int, bool on) {
        if (on) form().guarded([this] { RdoGpQuitModeClick(); });
    });

    // The mask option: its group is never shown, so no picture gets a mask.
    TeGroupBox1 = new QGroupBox(page);
    TeGroupBox1->setGeometry(314, 60, 122, 120);
    chkMask = new QCheckBox(QStringLiteral("Mascara"), TeGroupBox1);
    chkMask->setGeometry(8, 8, 100, 22);
    chkMask->setChecked(true);
    pnlmask1 = new QFrame(TeGroupBox1);
    pnlmask1->setGeometry(8, 34, 64, 64);
    imgmask1 = new QToolButton(pnlmask1);
    imgmask1->setGeometry(4, 4, 56, 56);
    TeGroupBox1->hide();
    w.onSignal(imgmask1, &QToolButton::clicked, &OptionsPage::imgmask1Click);
    w.onSignal(chkMask, &QCheckBox::toggled, &OptionsPage::chkMaskClick);
}

int OptionsPage::quitChoice() const { return quitModeButtons->checkedId(); }
int OptionsPage::delaySeconds() const { return SpnDelayTime->value(); }

void OptionsPage::RdoGpQuitModeClick() { m_quitRule = quitModeButtons->checkedId() + 1; }

void OptionsPage::imgmask1Click()
{
    showMaskChosen(true);
    chkMask->setChecked(true);
}

void OptionsPage::chkMaskClick() { showMaskChosen(chkMask->isChecked()); }

void OptionsPage::showMaskChosen(bool chosen)
{
    if (chosen) {
        m_maskFile = QStringLiteral("mask1.jpg");
        pnlmask1->setFrameStyle(QFrame::Panel | QFrame::Raised);
        pnlmask1->setLineWidth(2);
    } else {
        m_maskFile.clear();
        pnlmask1->setFrameStyle(QFrame::NoFrame);
    }
}
