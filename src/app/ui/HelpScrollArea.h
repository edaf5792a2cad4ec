#pragma once

#include <QScrollArea>

// The help lines as written, never wrapped or cut. The area asks for the lines' whole room (and
// the height of the sideways scroll bar when it is narrower); on a small screen it gives way
// before the readouts, down to a few lines, and the lines scroll under scroll bars.
class HelpScrollArea : public QScrollArea
{
public:
    explicit HelpScrollArea(QWidget *texts);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int minimumWidth = 100;
    static constexpr int minimumLines = 4;

    bool needsBar(int width) const;
    QSize whole(int width) const;
};
