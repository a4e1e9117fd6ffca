// What the output to the sound server says when it cannot connect, against
// sockets of the test's own named through PULSE_SERVER: none at all, one
// that nobody listens on (as a killed server leaves behind), and one whose
// server closes every connection at once (as one that dies while we connect).
#include "AudioEngine.h"
#include "FakeDiscDrive.h"
#include "IMMManualClock.h"
#include "ServerAudioOutput.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kToldWithinMs = 5000;
constexpr int kPollMs = 10;

enum class Listener { none, nobodyListens, closesAtOnce };

// A Unix socket at `path` that behaves as the row asks, until destroyed.
class FakeServerSocket {
public:
    FakeServerSocket(const std::string& path, Listener kind)
    {
        if (kind == Listener::none)
            return;
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (kind == Listener::nobodyListens) {
            // The file stays; nothing answers on it.
            close(fd);
            fd = -1;
            return;
        }
        bound = bound && listen(fd, 8) == 0;
        closer = std::thread([this] {
            while (!quit) {
                const int client = accept(fd, nullptr, nullptr);
                if (client >= 0)
                    close(client);
            }
        });
    }
    ~FakeServerSocket()
    {
        quit = true;
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
        if (closer.joinable())
            closer.join();
        if (fd >= 0)
            close(fd);
    }
    FakeServerSocket(const FakeServerSocket&) = delete;
    FakeServerSocket& operator=(const FakeServerSocket&) = delete;

    bool isReady(Listener kind) const { return kind == Listener::none || bound; }

private:
    int fd = -1;
    bool bound = false;
    std::atomic<bool> quit = false;
    std::thread closer;
};

// PULSE_SERVER as the row names it, put back after.
class ServerAddress {
public:
    explicit ServerAddress(const std::string& address)
        : before(qgetenv("PULSE_SERVER")), wasSet(qEnvironmentVariableIsSet("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", QByteArray::fromStdString(address));
    }
    ~ServerAddress()
    {
        if (wasSet)
            qputenv("PULSE_SERVER", before);
        else
            qunsetenv("PULSE_SERVER");
    }
    ServerAddress(const ServerAddress&) = delete;
    ServerAddress& operator=(const ServerAddress&) = delete;

private:
    QByteArray before;
    bool wasSet;
};

TEST(ServerAudioOutputTest, SaysInOneLineWhyThereIsNoSound)
{
    struct Row {
        const char* name;
        Listener listener;
        // The line, with the server's address in place of %s.
        const char* told;
    };
    const Row rows[] = {
        {"no socket there", Listener::none,
         "kestrune: No sound server was found (last tried: %s); playing on without sound\n"},
        {"a socket nobody listens on", Listener::nobodyListens,
         "kestrune: No sound server was found (last tried: %s); playing on without sound\n"},
        {"a server that closes the connection", Listener::closesAtOnce,
         "kestrune: The sound server at %s closed the connection before anything played; playing on "
         "without sound\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        const std::string path = directory.filePath("native").toStdString();
        const FakeServerSocket socket(path, row.listener);
        ASSERT_TRUE(socket.isReady(row.listener)) << std::strerror(errno);
        const std::string address = "unix:" + path;
        const ServerAddress named(address);

        auto drive = std::make_shared<FakeDiscDrive>(std::vector<std::uint32_t>{150});
        IMMManualClock clock;
        AudioEngine engine(drive, clock, AudioEngine::Reading::onDemand);
        ServerAudioOutput output;
        testing::internal::CaptureStderr();
        output.start(engine, clock);
        // The failure comes from libpulse's thread and is told on this one.
        const QDeadlineTimer deadline(kToldWithinMs);
        while (clock.postedCount() == 0 && !deadline.hasExpired())
            QThread::msleep(kPollMs);
        clock.runPosted();
        output.stop();
        const std::string told = testing::internal::GetCapturedStderr();

        std::string expected = row.told;
        expected.replace(expected.find("%s"), 2, address);
        EXPECT_EQ(told, expected);
    }
}

} // namespace
