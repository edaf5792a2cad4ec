/*
 * Runs RecordingReader::read on a QThread and brings its progress and result back to the loader's
 * thread through queued calls. Each load gets a fresh shared cancel flag held by the reading
 * thread, its progress calls and its completion call; once set, calls still queued from that load
 * do nothing. cancel sets the flag and waits for the thread, so neither a new load nor the
 * loader's end leaves a thread running.
 */
#include "RecordingLoader.h"

#include "RecordingReader.h"

namespace {

// Hands the reading thread's progress to the loader's thread while the load is still wanted.
class LoadProgress : public RecordingReader::Progress
{
public:
    LoadProgress(RecordingLoader *loader, std::shared_ptr<std::atomic<bool>> cancel)
        : m_loader(loader), m_cancel(std::move(cancel))
    {
    }
    void percentRead(int percent) override
    {
        // Runs on the loader's thread; the flag is checked there, so progress from a load
        // cancelled meanwhile is dropped.
        QMetaObject::invokeMethod(m_loader, [loader = m_loader, cancel = m_cancel, percent] {
            if (!cancel->load())
                emit loader->progress(percent);
        });
    }
    bool cancelled() const override { return m_cancel->load(); }

private:
    RecordingLoader *m_loader;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

} // namespace

RecordingLoader::RecordingLoader(QObject *parent) : QObject(parent) {}

RecordingLoader::~RecordingLoader()
{
    cancel();
}

void RecordingLoader::cancel()
{
    if (!m_thread)
        return;
    // Set before the wait so the reader can see it through cancelled().
    m_cancel->store(true);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void RecordingLoader::load(const QString &path)
{
    cancel();
    auto cancelFlag = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancelFlag;
    m_thread = QThread::create([this, path, cancelFlag] {
        LoadProgress loadProgress(this, cancelFlag);
        auto data =
            std::make_shared<const RecordingData>(RecordingReader::read(path, &loadProgress));
        // On the loader's thread: a cancelled load's result is dropped; otherwise the finishing
        // thread is joined and deleted before loaded is emitted, so loading() is already false for
        // its listeners.
        QMetaObject::invokeMethod(this, [this, cancelFlag, data] {
            if (cancelFlag->load())
                return;
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            emit loaded(data);
        });
    });
    m_thread->start();
}
