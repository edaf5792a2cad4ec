#pragma once

#include "common/ui/SatelliteWindow.h"

class LoggerModel;
class PanelBinder;
class QPlainTextEdit;
class StripChart;

// The logger window (Form4) on screen: the data-log text, the column titles, the chart with its
// channel boxes, and the buttons of the recording and of the finished log. It forwards clicks
// and keys to its model, appends what the model appends, and renders the model's panel.
class LoggerWindow : public SatelliteWindow
{
    Q_OBJECT
public:
    LoggerWindow(LoggerModel &model, QWidget *mainWindow);

    // Whether the whole log is in the text box (a long one is filled in pieces).
    bool textComplete() const;

protected:
    void leaving() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showText();
    void fillSome();
    void appendText(const QString &line);
    void fitView();
    void print();

    LoggerModel &m_model;
    PanelBinder *m_binder = nullptr;
    QPlainTextEdit *m_text = nullptr;
    StripChart *m_chart = nullptr;
    bool m_updatingText = false;
    QString m_fill; // what is still to go into the box
    qsizetype m_fillAt = 0;
    bool m_exitButton = false;
};
