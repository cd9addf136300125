#pragma once
// A real full disk for tests: a tmpfs of 1 MB mounted on a temporary folder while the
// object lives. Mounting needs root; ok() says whether it worked (tests skip otherwise).
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>

class SmallDisk {
public:
    SmallDisk()
        : m_mounted(m_dir.isValid() &&
                    ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=1m") == 0)
    {
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool ok() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted;
};
