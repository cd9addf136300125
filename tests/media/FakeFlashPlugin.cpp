// A Flash component for the tests: its renderer draws nothing, records what it is asked
// and reports the start or the failure of a movie when a test invokes start or fail.
#include "media/FlashRenderer.h"

#include <QObject>
#include <QWidget>

class FakeRenderer : public QWidget, public FlashRenderer {
    Q_OBJECT
    Q_PROPERTY(QStringList loads MEMBER m_loads)
    Q_PROPERTY(int clears MEMBER m_clears)
    Q_PROPERTY(int clicks MEMBER m_clicks)
    Q_PROPERTY(QString componentDir MEMBER m_dir)
public:
    FakeRenderer(QWidget *parent, const QString &dir) : QWidget(parent), m_dir(dir)
    {
        setObjectName(QStringLiteral("fakeRenderer"));
    }
    QWidget *widget() override { return this; }
    void setEvents(Events events) override { m_events = std::move(events); }
    void load(const QString &path, const QColor &stage) override { m_loads << path + u' ' + stage.name(); }
    void clear() override { ++m_clears; }
    void click(const QPoint &) override { ++m_clicks; }
    Q_INVOKABLE void start(int frames, double rate) { m_events.started(frames, rate); }
    Q_INVOKABLE void fail() { m_events.failed(); }

private:
    Events m_events;
    QStringList m_loads;
    int m_clears = 0;
    int m_clicks = 0;
    QString m_dir;
};

class FakeFlashPlugin : public QObject, public FlashRendererFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FlashRendererFactory_iid)
    Q_INTERFACES(FlashRendererFactory)
public:
    FlashRenderer *create(QWidget *parent, const QString &dir) override { return new FakeRenderer(parent, dir); }
};

#include "FakeFlashPlugin.moc"
