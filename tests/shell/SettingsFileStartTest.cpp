// The real program started on a settings file made to stall it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One key 20,000 levels deep (40 KB) kept the start busy for minutes and grew the file to
// hundreds of megabytes: now the file is set aside with the damaged-file warning at once, the
// good keys are kept, and the start goes on to show it.
TEST(SettingsFileStart, AKeyNestedTwentyThousandLevelsDeepIsSetAsidePromptly)
{
    QTemporaryDir dir;
    QByteArray content = "Windows Registry Editor Version 5.00\n\n"
                         "[HKEY_CURRENT_USER\\Software\\Korvane\\Tavrimoor\\Kept]\n"
                         "\"Good\"=\"yes\"\n\n[HKEY_CURRENT_USER";
    for (int i = 0; i < 20000; ++i)
        content += "\\a";
    content += "]\n\"Deep\"=\"x\"\n";
    const QString settings = dir.filePath("user.reg");
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("TAVRIMOOR_REGISTRY", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The warning is also written to the standard error as the box asking to go on shows it.
    QByteArray errors;
    while (!errors.contains("could not be read completely") && clock.elapsed() < 60000 &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        errors += program.readAllStandardError();
    }
    const qint64 took = clock.elapsed();
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(30000);
    ASSERT_TRUE(errors.contains("could not be read completely")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("nested deeper")) << errors.toStdString();
    EXPECT_TRUE(running) << "the program ended instead of going on";
    EXPECT_LT(took, 30000);

    const QStringList aside = QDir(dir.path()).entryList({"user.reg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), content);
    QFile rewritten(settings);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    const QByteArray now = rewritten.readAll();
    EXPECT_LT(now.size(), content.size());
    EXPECT_TRUE(now.contains("\"Good\"=\"yes\"")) << now.toStdString();
    EXPECT_FALSE(now.contains("\\a\\a"));
}
