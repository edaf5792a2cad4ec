#include "RecordingLoader.h"

#include "RecordingReader.h"

RecordingLoader::RecordingLoader(QObject *parent) : QObject(parent) {}

RecordingLoader::~RecordingLoader()
{
    cancel();
}

void RecordingLoader::cancel()
{
    if (!m_thread)
        return;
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
        RecordingReader::Options options;
        options.cancel = cancelFlag.get();
        options.progress = [this, cancelFlag](int percent) {
            QMetaObject::invokeMethod(this, [this, cancelFlag, percent] {
                if (!cancelFlag->load())
                    emit progress(percent);
            });
        };
        auto data = std::make_shared<const RecordingData>(RecordingReader::read(path, options));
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
