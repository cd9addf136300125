#include "effects/FrameRestore.h"

#include "effects/RegionDraw.h"

namespace {

thread_local FrameRestore *current = nullptr;

EffectRegion RectRegion(const TRect &R)
{
    RegionWriter writer;
    if (!R.empty()) {
        const RegionSpan span{R.Left, R.Right};
        writer.addBand(R.Top, R.Bottom, &span, 1);
    }
    return writer.take();
}

} // namespace

FrameRestore::FrameRestore(QImage &Screen, const QImage &Old, const QRect &Stale)
    : m_screen(Screen), m_old(Old), m_due(RectRegion(TRect::fromQRect(Stale & Screen.rect()))), m_outer(current)
{
    current = this;
}

FrameRestore::~FrameRestore() { current = m_outer; }

FrameRestore *FrameRestore::pendingFor(const QImage &Screen)
{
    FrameRestore *r = current;
    return r && !r->m_done && &r->m_screen == &Screen && !r->m_due.isEmpty() ? r : nullptr;
}

void FrameRestore::finish()
{
    if (m_done)
        return;
    m_done = true;
    // The restore is not part of what the frame drew.
    DrawnArea restored;
    ClipAndDraw(m_screen, m_old, m_due);
}

void NoteCovered(const QImage &Screen, const TRect &R)
{
    if (FrameRestore *r = FrameRestore::pendingFor(Screen)) {
        r->m_due = r->m_due.subtracted(RectRegion(R));
        r->m_covered = true;
    }
}

void NoteCovered(const QImage &Screen, const EffectRegion &R, const QRect &Clip)
{
    FrameRestore *r = FrameRestore::pendingFor(Screen);
    if (!r)
        return;
    if (Clip.contains(R.boundingRect()))
        r->m_due = r->m_due.subtracted(R);
    else
        r->m_due = r->m_due.subtracted(R.intersected(RectRegion(TRect::fromQRect(Clip))));
    r->m_covered = true;
}

void NeedOldScreen(const QImage &Screen)
{
    if (FrameRestore *r = FrameRestore::pendingFor(Screen))
        r->finish();
}

const QImage *UntouchedOldScreen(const QImage &Screen)
{
    const FrameRestore *r = FrameRestore::pendingFor(Screen);
    if (!r || r->m_covered || r->m_old.size() != Screen.size() || r->m_old.format() != Screen.format())
        return nullptr;
    return &r->m_old;
}

bool RestorePending(const QImage &Screen) { return FrameRestore::pendingFor(Screen) != nullptr; }
