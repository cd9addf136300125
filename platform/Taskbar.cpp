/*
 * Returns one lazily built DesktopTaskbar, shared by every caller of real().
 */
#include "platform/Taskbar.h"

Taskbar &Taskbar::real()
{
    static DesktopTaskbar desktop;
    return desktop;
}
