// nuvira-idle's command line and its choice of delay.
#include "idle/IdleOptions.h"

#include <gtest/gtest.h>

TEST(IdleOptions, CommandLinesAreReadOrRefusedWithTheReason)
{
    struct Case {
        QStringList args;
        QString error; // a part of the message, or empty for a good command line
        std::optional<int> delay;
        bool replace;
        QString saver;
    };
    const Case cases[] = {
        {{"/s/Playa.scr"}, {}, std::nullopt, false, "/s/Playa.scr"},
        {{"--delay", "90", "/s/Playa.scr"}, {}, 90, false, "/s/Playa.scr"},
        {{"/s/Playa.scr", "--delay=5", "--replace"}, {}, 5, true, "/s/Playa.scr"},
        {{"--", "--odd name.scr"}, {}, std::nullopt, false, "--odd name.scr"},
        {{"--delay", "86400", "a"}, {}, 86400, false, "a"},
        {{}, "no saver", std::nullopt, false, {}},
        {{"--delay", "90"}, "no saver", 90, false, {}},
        {{"--delay"}, "needs a number", std::nullopt, false, {}},
        {{"--delay", "0", "a"}, "is not a number of seconds", std::nullopt, false, {}},
        {{"--delay", "86401", "a"}, "is not a number of seconds", std::nullopt, false, {}},
        {{"--delay", "-5", "a"}, "is not a number of seconds", std::nullopt, false, {}},
        {{"--delay", "10m", "a"}, "is not a number of seconds", std::nullopt, false, {}},
        {{"a", "b"}, "one saver only", std::nullopt, false, "a"},
        {{"--root", "a"}, "unknown option --root", std::nullopt, false, {}},
    };
    for (const Case &c : cases) {
        IdleOptions o;
        const QString error = ParseIdleOptions(c.args, o);
        const std::string what = c.args.join(' ').toStdString();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << what << ": " << error.toStdString();
            EXPECT_EQ(o.saver, c.saver) << what;
        } else {
            EXPECT_TRUE(error.contains(c.error)) << what << ": " << error.toStdString();
        }
        if (c.error.isEmpty() || c.delay) {
            EXPECT_EQ(o.delaySeconds, c.delay) << what;
        }
        EXPECT_EQ(o.replace, c.replace) << what;
    }
    IdleOptions stop;
    EXPECT_TRUE(ParseIdleOptions({"--stop"}, stop).isEmpty());
    EXPECT_TRUE(stop.stop);
    IdleOptions stopWithSaver;
    EXPECT_EQ(ParseIdleOptions({"--stop", "a"}, stopWithSaver), "--stop takes no saver");
    IdleOptions help;
    EXPECT_TRUE(ParseIdleOptions({"--help"}, help).isEmpty());
    EXPECT_TRUE(help.help);
}

TEST(IdleOptions, TheDelayComesFromTheDesktopAndGnomeIsWarnedOfALateSaver)
{
    struct Case {
        std::optional<int> xTimeout, gnomeIdleDelay;
        int delay;
    };
    for (const Case &c :
         {Case{std::nullopt, std::nullopt, 600}, Case{0, std::nullopt, 600}, Case{120, std::nullopt, 120},
          Case{std::nullopt, 300, 240}, Case{std::nullopt, 60, 30}, Case{std::nullopt, 0, 600}, Case{600, 900, 840}})
        EXPECT_EQ(DefaultDelaySeconds(c.xTimeout, c.gnomeIdleDelay), c.delay)
            << c.xTimeout.value_or(-1) << " " << c.gnomeIdleDelay.value_or(-1);

    EXPECT_TRUE(GnomeDelayWarning(299, 300).isEmpty());
    EXPECT_TRUE(GnomeDelayWarning(600, 0).isEmpty()) << "idle-delay 0: GNOME never blanks";
    EXPECT_TRUE(GnomeDelayWarning(600, std::nullopt).isEmpty());
    for (int delay : {300, 301, 3600}) {
        const QString w = GnomeDelayWarning(delay, 300);
        EXPECT_TRUE(w.contains(QString::number(delay) + " s") && w.contains("idle-delay (300 s")) << w.toStdString();
    }
}
