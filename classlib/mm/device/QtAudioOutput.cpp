#include "QtAudioOutput.h"

#include "DiscFrames.h"
#include "IException.h"
#include "PcmSource.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <atomic>
#include <functional>
#include <limits>

namespace {

// 80 ms in the sink: short enough for a play to be heard at once, long
// enough for the sound server not to run dry.
constexpr qsizetype kSinkBufferBytes = kFramesPerSecond * kBytesPerFrame * 80 / 1000;

QAudioFormat cdFormat()
{
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(kFramesPerSecond));
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

// The engine as a sequential device that never runs dry. It tells the worker
// when the engine has gone quiet.
class QtAudioOutput::Feeder : public QIODevice {
public:
    Feeder(PcmSource& source, std::function<void()> quiet) : source(source), quiet(std::move(quiet)) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const auto frames = static_cast<std::uint32_t>(maxSize / kBytesPerFrame);
        if (frames > 0)
            source.pull(reinterpret_cast<std::int16_t*>(data), frames);
        if (source.isQuiet())
            quiet();
        return qint64{frames} * kBytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PcmSource& source;
    std::function<void()> quiet;
};

// Owns the sink, on the output's thread. The sink is suspended while the
// engine is quiet, so that an idle player pulls no silence, and resumed when
// the engine wakes it. Both are decided on the output's thread, in the order
// they were asked for: a rest checks that the engine is still quiet, and a
// wake is always asked for after the engine stopped being quiet, so a rest
// never outlasts a play.
class QtAudioOutput::Worker : public QObject {
public:
    Worker(PcmSource& source, FailureHandler failed)
        : feeder(source, [this] { askToRest(); }), source(source), failed(std::move(failed))
    {
        // A child moves with its parent to the output's thread.
        feeder.setParent(this);
    }

    // On the output's thread; the empty text when the sink plays.
    std::string open(const QAudioDevice& device)
    {
        feeder.open(QIODevice::ReadOnly);
        sink = std::make_unique<QAudioSink>(device, cdFormat());
        sink->setBufferSize(kSinkBufferBytes);
        QObject::connect(sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && sink->error() != QAudio::NoError && !reported.exchange(true))
                failed("the audio output stopped working");
        });
        sink->start(&feeder);
        if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState)
            return "the audio output did not start";
        source.setOutputLatency(static_cast<std::uint32_t>(sink->bufferSize() / kBytesPerFrame));
        return {};
    }

    void close()
    {
        reported = true;
        if (sink)
            sink->stop();
        sink.reset();
        feeder.close();
    }

    // On the output's thread.
    void resumeIfResting()
    {
        if (sink && sink->state() == QAudio::SuspendedState)
            sink->resume();
    }

private:
    // From inside the sink's read: the suspension waits until the read is over.
    void askToRest()
    {
        if (restAsked)
            return;
        restAsked = true;
        QMetaObject::invokeMethod(this, [this] { restIfQuiet(); }, Qt::QueuedConnection);
    }

    void restIfQuiet()
    {
        restAsked = false;
        if (sink && sink->state() != QAudio::SuspendedState && sink->state() != QAudio::StoppedState &&
            source.isQuiet())
            sink->suspend();
    }

    Feeder feeder;
    PcmSource& source;
    FailureHandler failed;
    std::atomic<bool> reported = false;
    bool restAsked = false;
    std::unique_ptr<QAudioSink> sink;
};

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput()
{
    stop();
}

void QtAudioOutput::start(PcmSource& source, IMMClock&, FailureHandler failed)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        throw IDeviceError("The system has no audio output");
    if (!device.isFormatSupported(cdFormat()))
        throw IDeviceError("The audio output " + device.description().toStdString() +
                           " does not take 44.1 kHz 16-bit stereo");
    thread.start();
    worker = std::make_unique<Worker>(source, std::move(failed));
    worker->moveToThread(&thread);
    std::string problem;
    QMetaObject::invokeMethod(
        worker.get(), [&] { problem = worker->open(device); }, Qt::BlockingQueuedConnection);
    if (!problem.empty()) {
        stop();
        throw IDeviceError("The audio output " + device.description().toStdString() + ": " + problem);
    }
    pulled = &source;
    source.setWakeHandler([target = worker.get()] {
        QMetaObject::invokeMethod(target, [target] { target->resumeIfResting(); }, Qt::QueuedConnection);
    });
}

void QtAudioOutput::stop()
{
    // No wake is asked for from here on; those asked already run before the close.
    if (pulled)
        pulled->setWakeHandler({});
    pulled = nullptr;
    if (!worker)
        return;
    QThread* home = QThread::currentThread();
    QMetaObject::invokeMethod(
        worker.get(),
        [this, home] {
            worker->close();
            worker->moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    worker.reset();
}
