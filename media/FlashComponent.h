#pragma once
// NUVIRA's Flash component: a folder "nuvira-flash" holding the renderer plugin and the
// files it loads. A program looks for it next to itself first, then under the install
// prefix, and loads it once, the first time a movie is to be shown.
#include <QString>
#include <QStringList>

class FlashRendererFactory;

namespace FlashComponent {

// The folders searched, in order.
QStringList searchDirs();
// Replaces the folders searched (tests); the next lookup searches again.
void setSearchDirs(const QStringList &dirs);
// The loaded component's factory and its folder; nullptr when no folder holds a plugin
// that loads.
FlashRendererFactory *factory(QString *dir = nullptr);

} // namespace FlashComponent
