#pragma once
// A black full-screen window on a screen other than the primary one. The show window
// hands it the same picture and effect as its own, so every screen shows the slideshow
// centred on itself; a Flash movie plays on the primary screen only, and this stays black.
#include <QWidget>

#include "effects/ImageShow.h"

class QScreen;

class ScreenCover : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the show window.
    ScreenCover(QScreen *screen, QWidget *owner);
    QScreen *coveredScreen() const { return m_screen; }
    // Covers the screen's whole area, frameless and on top.
    void showOnScreen();

    TImageShow *ImageShow = nullptr;

private:
    QScreen *m_screen;
};
