#pragma once
// Page 0, "Tipo": the choice between a slideshow of pictures and Flash movies.
#include "builder/WritePackage.h"
#include "creator/WizardPart.h"

class QRadioButton;
class QWidget;

class TypePage : public WizardPart<TypePage> {
public:
    QRadioButton *scRdoPicType = nullptr;
    QRadioButton *scRdoFlaType = nullptr;

    // The switches: each chooses the type's closing rule and shows or hides what only
    // pictures have (the sounds' add button, the interval).
    void scRdoPicTypeClick();
    void scRdoFlaTypeClick();
    SaverType saverType() const; // as the type radio buttons say

protected:
    void buildTypePage(QWidget *page);
};
