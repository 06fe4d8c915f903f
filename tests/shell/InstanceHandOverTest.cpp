// The single-instance hand-over between real processes sharing a private runtime folder: a
// receiving copy (a child of this suite running the server the program runs) and a later copy
// (the program itself, or a child running the same check the program runs first).
#include "shell/instance/InstanceCheck.h"
#include "shell/instance/InstanceClient.h"
#include "shell/instance/InstanceMessage.h"
#include "shell/instance/InstanceServer.h"
#include "shell/instance/PeerCredentials.h"

#include "platform/mutex/NamedMutex.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Exit codes of the later copy's child.
constexpr int kHandedOver = 0;
constexpr int kRunsOn = 10;
constexpr int kRunsOnAndListens = 11;

void appendLine(const QString &file, const QStringList &fields)
{
    QFile f(file);
    if (f.open(QIODevice::Append))
        f.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

// args: mode, record file. Modes: "record" (answers 1 when it got arguments, as the main
// window does when it opened something), "not-ready" (no trigger procedure yet), "slow"
// (records, then keeps the sender waiting), "other-uid" (a running copy of another user).
int receiverMain(const QStringList &args)
{
    const QString mode = args.value(0);
    const QString record = args.value(1);
    const TInstanceCheck::TResult first = TInstanceCheck::Run({}, QDir::currentPath());
    if (first.HandedOver || first.ListenFd < 0)
        return 3;
    TInstanceServer server;
    if (mode == QLatin1String("other-uid"))
        server.SetPeerCheck(
            [](uid_t peer) { return PeerCredentials::PeerAllowed(peer, ::getuid() + 1); });
    if (mode != QLatin1String("not-ready")) {
        SetInstanceTriggerProc([&](const TInstanceHandOver &h) {
            appendLine(record,
                       QStringList{QStringLiteral("trigger"), h.WorkingFolder} + h.Arguments);
            if (mode == QLatin1String("slow"))
                QThread::sleep(3);
            return !h.Arguments.isEmpty();
        });
    }
    QObject::connect(&server, &TInstanceServer::HandOverAnswered,
                     [&](const TInstanceHandOver &, bool handled) {
                         appendLine(record, {QStringLiteral("answered"), QString::number(handled)});
                     });
    QObject::connect(&server, &TInstanceServer::ConnectionRefused, [&](const QString &reason) {
        appendLine(record, {QStringLiteral("refused"), reason});
    });
    if (!server.Adopt(first.ListenFd))
        return 4;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
TAVRIMOOR_TEST_CHILD("instance-receiver", receiverMain);

// The later copy: the check the program runs first, with the child's arguments.
int senderMain(const QStringList &args)
{
    const TInstanceCheck::TResult result = TInstanceCheck::Run(args, QDir::currentPath());
    if (result.HandedOver)
        return kHandedOver;
    return result.ListenFd >= 0 ? kRunsOnAndListens : kRunsOn;
}
TAVRIMOOR_TEST_CHILD("instance-sender", senderMain);

class InstanceHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("runtime"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("registry"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("work"));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("TAVRIMOOR_REGISTRY", dir.filePath("registry"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("TAVRIMOOR_HANDOVER_TIMEOUT_MS");
        record = dir.filePath("record.txt");
    }

    void TearDown() override
    {
        if (receiver.state() != QProcess::NotRunning) {
            receiver.kill();
            receiver.waitForFinished(30000);
        }
    }

    void startReceiver(const QString &mode)
    {
        receiver.setProcessEnvironment(env);
        receiver.setWorkingDirectory(dir.path());
        receiver.start(TestSupport::executablePath(),
                       {"--tavrimoor-child=instance-receiver", mode, record});
        ASSERT_TRUE(receiver.waitForStarted(30000));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("ready") && waited.elapsed() < 60000 &&
               receiver.state() == QProcess::Running) {
            receiver.waitForReadyRead(1000);
            out += receiver.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("ready")) << receiver.readAllStandardError().toStdString();
    }

    int runLaterCopy(const QString &program, const QStringList &args,
                     const QProcessEnvironment &environment)
    {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.setWorkingDirectory(dir.filePath("work"));
        later.start(program, args);
        if (!later.waitForFinished(120000)) {
            later.kill();
            later.waitForFinished();
            return -1;
        }
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -2;
    }

    int runSender(const QStringList &args) { return runSender(args, env); }
    int runSender(const QStringList &args, const QProcessEnvironment &environment)
    {
        return runLaterCopy(TestSupport::executablePath(),
                            QStringList{"--tavrimoor-child=instance-sender"} + args, environment);
    }

    // The receiver's record once it has answered or refused (a bounded wait on its file).
    QList<QStringList> recordAfterAnswer()
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QList<QStringList> lines = readRecord();
            for (const QStringList &line : lines) {
                if (line.value(0) == "answered" || line.value(0) == "refused")
                    return lines;
            }
            if (waited.elapsed() > 60000)
                return lines;
            QThread::msleep(20);
        }
    }

    QList<QStringList> readRecord() const
    {
        QList<QStringList> lines;
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.append(QString::fromUtf8(line).split('\t'));
        }
        return lines;
    }

    bool recordHas(const QString &kind) const
    {
        for (const QStringList &line : readRecord()) {
            if (line.value(0) == kind)
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QString record;
    QProcess receiver;
};

TEST_F(InstanceHandOverTest, TheProgramHandsItsFilesOverAsAbsoluteNamesAndExitsWithZero)
{
    startReceiver("record");
    const QString program = QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor");
    ASSERT_TRUE(QFile::exists(program));
    EXPECT_EQ(runLaterCopy(program, {"a.sql", "sub/b c.sql", "-a:run.sql", "-x"}, env), 0);
    const QString work = dir.filePath("work");
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), (QStringList{"trigger", work, work + "/a.sql", work + "/sub/b c.sql",
                                          "-a:" + work + "/run.sql", "-x"}));
    EXPECT_EQ(lines.last(), (QStringList{"answered", "1"}));
}

TEST_F(InstanceHandOverTest, WithoutArgumentsTheRunningCopyAnswersNoAndTheLaterCopyRunsOn)
{
    startReceiver("record");
    EXPECT_EQ(runSender({}), kRunsOn);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), (QStringList{"trigger", dir.filePath("work")}));
    EXPECT_EQ(lines.at(1), (QStringList{"answered", "0"}));
}

TEST_F(InstanceHandOverTest, MinusSInAnyFormStartsASecondCopyWithoutHandingOver)
{
    startReceiver("record");
    for (const char *skip : {"-s", "-S", "-sx"}) {
        EXPECT_EQ(runSender({QString::fromLatin1(skip), "a.sql"}), kRunsOn) << skip;
        EXPECT_EQ(runSender({"a.sql", QString::fromLatin1(skip)}), kRunsOn) << skip;
    }
    // The receiver is still there and answers the next copy.
    EXPECT_EQ(runSender({"a.sql"}), kHandedOver);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value(2), dir.filePath("work/a.sql"));
}

TEST_F(InstanceHandOverTest, APeerOfAnotherUserIsRefusedAndTheLaterCopyRunsOn)
{
    startReceiver("other-uid");
    EXPECT_EQ(runSender({"a.sql"}), kRunsOn);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).value(0), "refused");
    EXPECT_TRUE(lines.at(0).value(1).contains(QString::number(::getuid())));
}

TEST_F(InstanceHandOverTest, BeforeTheMainWindowIsReadyTheLaterCopyRunsOn)
{
    startReceiver("not-ready");
    EXPECT_EQ(runSender({"a.sql"}), kRunsOn);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0), (QStringList{"answered", "0"}));
}

TEST_F(InstanceHandOverTest, ARunningCopyThatDoesNotAnswerInTimeLetsTheLaterCopyStart)
{
    startReceiver("slow");
    QProcessEnvironment quick = env;
    quick.insert("TAVRIMOOR_HANDOVER_TIMEOUT_MS", "300");
    EXPECT_EQ(runSender({"a.sql"}, quick), kRunsOn);
    // The receiver did get it, only too late to answer.
    recordAfterAnswer();
    EXPECT_TRUE(recordHas("trigger"));
}

TEST_F(InstanceHandOverTest, ALaterCopyThatCannotGetTheHandOverMutexStartsOnItsOwn)
{
    startReceiver("record");
    // Another later copy holding the mutex for longer than the wait.
    const QByteArray savedRegistry = qgetenv("TAVRIMOOR_REGISTRY");
    qputenv("TAVRIMOOR_REGISTRY", dir.filePath("registry").toLocal8Bit());
    TNamedMutex held(QStringLiteral("KorvaneTavrimoorApp"));
    const TWaitResult taken = held.WaitFor(60000);
    QProcessEnvironment quick = env;
    quick.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "200");
    const int exitCode = taken == wrSignaled ? runSender({"a.sql"}, quick) : -1;
    if (taken == wrSignaled)
        held.Release();
    qputenv("TAVRIMOOR_REGISTRY", savedRegistry);
    ASSERT_EQ(taken, wrSignaled);
    EXPECT_EQ(exitCode, kRunsOn);
    EXPECT_TRUE(readRecord().isEmpty());
}

TEST_F(InstanceHandOverTest, ASocketLeftByACopyThatDiedIsReplaced)
{
    // A socket file nobody listens on, as a killed copy leaves it.
    const QString folder = dir.filePath("runtime/tavrimoor");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = folder + "/instance";
    {
        const int fd = ListenOnLocalSocket(path);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    TInstanceClient probe;
    ASSERT_EQ(probe.Connect(path), TInstanceClient::crRefused);

    EXPECT_EQ(runSender({"a.sql"}), kRunsOnAndListens);
    // The copy after it finds the receiver that now holds the path.
    startReceiver("record");
    EXPECT_EQ(runSender({"b.sql"}), kHandedOver);
}

// In one process: the server answers what the trigger procedure says, refuses foreign bytes,
// and the client reads the answer.
std::optional<char> exchangeOnThread(const QString &path, const QByteArray &request)
{
    std::optional<char> reply;
    bool done = false;
    std::thread client([&] {
        TInstanceClient c;
        if (c.Connect(path) == TInstanceClient::crConnected)
            reply = c.Exchange(request, 30000);
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return reply;
}

TEST(InstanceServer, AnswersWithTheTriggerProcedureAndRefusesForeignBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    TInstanceServer server;
    ASSERT_TRUE(server.Adopt(ListenOnLocalSocket(path)));
    QList<TInstanceHandOver> received;
    SetInstanceTriggerProc([&](const TInstanceHandOver &h) {
        received.append(h);
        return true;
    });
    const TInstanceHandOver handOver{"/w", {"/w/a.sql"}};
    EXPECT_EQ(exchangeOnThread(path, InstanceMessage::Encode(handOver)),
              std::optional<char>(InstanceMessage::ReplyHandled));
    EXPECT_EQ(received, QList<TInstanceHandOver>{handOver});

    QStringList refusals;
    QObject::connect(&server, &TInstanceServer::ConnectionRefused,
                     [&](const QString &why) { refusals << why; });
    EXPECT_EQ(exchangeOnThread(path, "GET / HTTP/1.0\r\n\r\n"), std::nullopt);
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(received.size(), 1);

    SetInstanceTriggerProc({});
    EXPECT_EQ(exchangeOnThread(path, InstanceMessage::Encode(handOver)),
              std::optional<char>(InstanceMessage::ReplyNotHandled));
}

TEST(InstanceServer, ItsSocketFileGoesWithIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    {
        TInstanceServer server;
        ASSERT_TRUE(server.Adopt(ListenOnLocalSocket(path)));
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
