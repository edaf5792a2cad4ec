#pragma once

#include "RecordingData.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// Reads a recording on a thread of its own, so the window that asked keeps answering; says
// how far it got and hands the columns over when done. A new load or the loader's end stops
// the one running.
class RecordingLoader : public QObject
{
    Q_OBJECT
public:
    explicit RecordingLoader(QObject *parent = nullptr);
    ~RecordingLoader() override;

    void load(const QString &path);
    void cancel();
    bool loading() const { return m_thread != nullptr; }

signals:
    void progress(int percent);
    void loaded(std::shared_ptr<const RecordingData> data);

private:
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
