/*
 * Tests how the runtime picks what to do from its arguments and environment: ChooseMode turns
 * switches and a named host window into a RunMode with preview host, host window, pane flag and
 * error text, and ParsePreviewHost checks the preview handle. RunConfigure and RunPreview report
 * through the message service, and TForm2 and FadeText make up the preview window.
 * ChooseQtPlatform picks the Qt platform plugin from the session variables, and IsPreviewPane
 * tells a settings pane from a screen. Most tests are tables whose inputs are streamed with every
 * failed expectation.
 */
#include <gtest/gtest.h>

#include "platform/MessageService.h"
#include "runtime/ModeChoice.h"
#include "runtime/Unitprewin.h"
#include "tests/support/PlatformDoubles.h"

namespace {

struct ModeCase {
    QStringList args;
    RunMode mode;
    QString host;
};

TEST(ModeChoice, SwitchesPickPreviewConfigureOrShow)
{
    // The second character, with A to Z folded to lower case, selects c for configure; preview
    // needs the exact lower-case argument "/p". So "xc" configures, "c" shows because it has no
    // second character, and "/P" shows.
    const ModeCase cases[] = {
        {{"/p", "5678"}, RunMode::Preview, "5678"},
        {{"/p"}, RunMode::Preview, ""},
        {{"/P", "5678"}, RunMode::Show, ""}, // only lower-case /p previews
        {{"/p:1234"}, RunMode::Show, ""},    // the whole argument must be /p
        {{"/c:1234"}, RunMode::Configure, ""},
        {{"/C"}, RunMode::Configure, ""},
        {{"/c"}, RunMode::Configure, ""},
        {{"-c"}, RunMode::Configure, ""},
        {{"xc", "1"}, RunMode::Configure, ""}, // only the second character counts
        {{"/a"}, RunMode::Show, ""},
        {{"/s"}, RunMode::Show, ""},
        {{"c"}, RunMode::Show, ""},       // too short to have a second character
        {{"/\u00c7"}, RunMode::Show, ""}, // only A to Z are folded
        {{""}, RunMode::Show, ""},
        {{}, RunMode::Show, ""},
    };
    for (const ModeCase &c : cases) {
        const ModeChoice m = ChooseMode(c.args);
        EXPECT_EQ(m.mode, c.mode) << c.args.join(' ').toStdString();
        EXPECT_EQ(m.previewHost, c.host) << c.args.join(' ').toStdString();
    }
}

TEST(ModeChoice, ADaemonsWindowOnTheCommandLineOrInTheEnvironmentHostsTheShow)
{
    struct HostedCase {
        QStringList args;
        QString env;
        RunMode mode;
        quint32 window;
        bool pane;
        bool error;
    };
    // Hosted when --window-id or -window-id names a window, which also marks a pane, or when
    // --root or -root is given and the environment names one; values are decimal or 0x/0X hex. A
    // missing value, "12ab", an empty "0x", anything over 32 bits, 0 or a non-numeric environment
    // value stays Hosted with window 0 and an error.
    const HostedCase cases[] = {
        {{"--root"}, "0x1a00007", RunMode::Hosted, 0x1a00007, false, false}, // xscreensaver on a screen
        {{"-root"}, "27262983", RunMode::Hosted, 27262983, false, false},
        {{"--root", "--window-id", "0x2c00004"}, "", RunMode::Hosted, 0x2c00004, true, false}, // settings pane
        {{"-window-id", "123"}, "0x99", RunMode::Hosted, 123, true, false},                    // the command line wins
        {{"--window-id", "0XfF"}, "", RunMode::Hosted, 255, true, false},
        {{"--root"}, "", RunMode::Show, 0, false, false},
        {{}, "", RunMode::Show, 0, false, false},
        {{"/s"}, "", RunMode::Show, 0, false, false},
        {{"/p", "5"}, "0x99", RunMode::Preview, 0, false, false}, // "/p" and /c stay as they are
        {{"/c"}, "0x99", RunMode::Configure, 0, false, false},
        {{"--window-id"}, "", RunMode::Hosted, 0, true, true},
        {{"--window-id", "12ab"}, "", RunMode::Hosted, 0, true, true},
        {{"--window-id", "0x"}, "", RunMode::Hosted, 0, true, true},
        {{"--window-id", "0x100000000"}, "", RunMode::Hosted, 0, true, true},
        {{"--window-id", "0"}, "", RunMode::Hosted, 0, true, true},
        {{"--root"}, "window", RunMode::Hosted, 0, false, true},
    };
    for (const HostedCase &c : cases) {
        const std::string what = (c.args.join(' ') + " / " + c.env).toStdString();
        const ModeChoice m = ChooseMode(c.args, c.env);
        EXPECT_EQ(m.mode, c.mode) << what;
        EXPECT_EQ(m.hostWindow, c.window) << what;
        EXPECT_EQ(m.pane, c.pane) << what;
        EXPECT_EQ(!m.error.isEmpty(), c.error) << what;
    }
}

TEST(ModeChoice, PreviewHostMustBeADecimalInteger)
{
    EXPECT_EQ(ParsePreviewHost("5678"), 5678);
    EXPECT_EQ(ParsePreviewHost("+12"), 12);
    EXPECT_EQ(ParsePreviewHost("0"), 0);
    // Empty text, letters, trailing letters, hex, a lone sign and a value too large to hold are
    // all rejected.
    for (const char *bad : {"", "abc", "12a", "0x1f", "-", "99999999999999999999999"})
        EXPECT_FALSE(ParsePreviewHost(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ModeChoice, ConfigureSaysThereIsNothingToSet)
{
    RecordingMessageService messages;
    // Configuring returns 0, and the recorder is expected to see exactly one box.
    EXPECT_EQ(RunConfigure(), 0);
    ASSERT_EQ(messages.calls.size(), 1u);
    const MessageBoxCall &box = messages.calls[0];
    EXPECT_EQ(box.text, QString::fromUtf8("No tiene ninguna configuración el screensaver ."));
    EXPECT_EQ(box.caption, QString::fromUtf8("Información"));
    EXPECT_EQ(box.icon, MsgIcon::None);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
}

TEST(PreviewWindow, WhiteBorderlessWindowWithSixFadingLines)
{
    TForm2 form;
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(165, 139));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    ASSERT_NE(form.AAFadeText1, nullptr);
    EXPECT_EQ(form.AAFadeText1->geometry(), QRect(0, 24, 145, 34));
    EXPECT_TRUE(form.AAFadeText1->active());
    const QStringList lines = form.AAFadeText1->lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines.last().contains('.')) << "the last line is a web address";
    EXPECT_EQ(form.AAFadeText1->LineDelay, 3000);
    EXPECT_EQ(form.AAFadeText1->FadeDelay, 600);
}

TEST(PreviewWindow, FadeTextStandsThenFadesToTheNextLineAndWraps)
{
    FadeText t;
    t.setLines({"a", "b", "c"});
    struct At {
        qint64 ms;
        int line;
        double opacity;
    };
    const At cases[] = {
        {0, 0, 1.0},
        {2999, 0, 1.0},
        {3150, 0, 0.5}, // first half of the fade: the old line fades out
        {3300, 1, 0.0}, // halfway: nothing shows, the new line starts
        {3450, 1, 0.5},
        {3600, 1, 1.0},                              // the next period: the new line stands
        {3 * 3600, 0, 1.0},                          // after the last line the first comes back
        {2 * 3600 + 3500, 0, 2.0 * 500 / 600 - 1.0}, // fading from the last line to the first
    };
    for (const At &c : cases) {
        const FadeText::Frame f = t.frameAt(c.ms);
        EXPECT_EQ(f.line, c.line) << c.ms;
        EXPECT_NEAR(f.opacity, c.opacity, 1e-9) << c.ms;
    }
}

TEST(PreviewWindow, BadHostIsReportedWithoutAWindow)
{
    RecordingMessageService messages;
    // A host that is not decimal gives a nonzero result and a message naming the bad value.
    EXPECT_NE(RunPreview("12ab"), 0);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_TRUE(messages.calls[0].text.contains("12ab"));
}

} // namespace

TEST(QtPlatform, WaylandInAWaylandSessionX11OtherwiseAndAReasonWhenNeitherCanWork)
{
    struct Case {
        QString qpa, wayland, session, display;
        bool plugin;
        QString platform, error; // error: a part of the message
    };
    // A named qpa wins; a Wayland socket with the plugin gives wayland; without the plugin, or
    // with no socket, a display gives xcb; otherwise the error names qt6-wayland or says there is
    // no display.
    const Case cases[] = {
        {"offscreen", "wayland-1", "wayland", ":0", true, "offscreen", {}},
        {{}, "wayland-1", "wayland", ":0", true, "wayland", {}},
        {{}, "wayland-1", {}, {}, true, "wayland", {}},
        {{}, "wayland-1", "wayland", ":0", false, "xcb", {}}, // XWayland without qt6-wayland
        {{}, {}, "x11", ":0", true, "xcb", {}},
        {{}, {}, "wayland", ":0", true, "xcb", {}}, // no Wayland socket named: X11
        {{}, "wayland-1", "wayland", {}, false, {}, "qt6-wayland"},
        {{}, {}, "wayland", {}, true, {}, "qt6-wayland"},
        {{}, {}, {}, {}, true, {}, "no display"},
    };
    for (const Case &c : cases) {
        const PlatformChoice p = ChooseQtPlatform(c.qpa, c.wayland, c.session, c.display, c.plugin);
        const std::string what = (c.qpa + "|" + c.wayland + "|" + c.session + "|" + c.display).toStdString() +
                                 (c.plugin ? " plugin" : " no plugin");
        EXPECT_EQ(p.platform, c.platform) << what;
        EXPECT_EQ(p.error.isEmpty(), c.error.isEmpty()) << what;
        // When no error is expected c.error is empty, so this check always passes and the isEmpty
        // check above does the work.
        EXPECT_TRUE(p.error.contains(c.error)) << what << ": " << p.error.toStdString();
    }
}

TEST(HostedShow, APreviewPaneIsNamedOnTheCommandLineOrSmallerThanAnyScreen)
{
    struct Case {
        bool named;
        QSize size;
        bool pane;
    };
    // An unnamed window is a pane when it is under 512 wide or under 400 high: 512 x 400 is not a
    // pane, but 511 x 1000 and 1000 x 399 are; a named window is always a pane.
    for (const Case &c :
         {Case{false, {1920, 1080}, false}, Case{false, {640, 480}, false}, Case{false, {600, 480}, false},
          Case{false, {512, 400}, false}, Case{false, {480, 300}, true}, Case{false, {511, 1000}, true},
          Case{false, {1000, 399}, true}, Case{true, {1920, 1080}, true}, Case{true, {725, 407}, true}})
        EXPECT_EQ(IsPreviewPane(c.named, c.size), c.pane) << c.named << " " << c.size.width() << "x" << c.size.height();
}
