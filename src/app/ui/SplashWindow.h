#pragma once

#include <QWidget>

class QLabel;

// frmSplash: the loading screen at start, the About box, and the farewell screen on exit.
// As About or farewell it shows the credits instead of "LOADING ......".
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *revision = "3.1.0";

    explicit SplashWindow(bool asAbout, QWidget *parent = nullptr);

    // Centres itself on the screen and shows without blocking, painted at once.
    void showCentred();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
