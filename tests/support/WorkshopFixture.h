#pragma once

#include "app/ui/MainWindow.h"
#include "common/TextCodec.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"
#include "support/TerminalFixture.h"
#include "transfer/SafeBurn.h"

#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

// The map workshop opened from the main window's menu on a real display, with map files in the
// test's folder: keys through its window, clicks on its buttons, its grid and tabs.

inline QByteArray image(int offset)
{
    QByteArray bytes;
    for (int i = 0; i < 2048; ++i)
        bytes += char((i * 7 + offset) % 200);
    return bytes;
}

inline QString mapFile(const QTemporaryDir &dir, const QString &name, const QByteArray &values)
{
    const QString path = dir.filePath(name);
    TextCodec::writeFile(path, SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                                     {"Quorvanta ECU A ", "Setup 01 ", "Prog 001",
                                                      "QV-0001-SIM-0042"},
                                                     values));
    return path;
}

struct Workshop : TerminalFixture
{
    QTemporaryDir dir;
    MainWindow window{terminal, sound};

    MapWorkshop *open()
    {
        terminal.start();
        window.show();
        window.action(QStringLiteral("MapWorkshopEntry"))->trigger();
        auto *workshop = qobject_cast<MapWorkshop *>(window.workshop());
        if (!workshop)
            return nullptr;
        workshop->activateWindow();
        // Waits for the window manager as long as a loaded machine needs, not a fixed 5 s.
        return QTest::qWaitForWindowActive(workshop, 120000) ? workshop : nullptr;
    }
    MapGridView *grid(MapWorkshop *w) { return w->findChild<MapGridView *>("MapGrid"); }
    void click(QWidget *w, const char *button)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    void keys(MapWorkshop *w, std::initializer_list<Qt::Key> keys,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (Qt::Key key : keys)
            QTest::keyClick(w->windowHandle(), key, modifiers);
    }
    // A map file opened with Ctrl+O.
    MapWorkshop *openWith(const QByteArray &values, const QString &name = "car.QVM")
    {
        MapWorkshop *w = open();
        if (!w)
            return nullptr;
        op.fileAnswers << mapFile(dir, name, values);
        keys(w, {Qt::Key_O}, Qt::ControlModifier);
        return w->document() ? w : nullptr;
    }
    // The cell selected, then digits typed into it and not confirmed.
    void typeInto(MapWorkshop *w, int row, int column, const QString &digits)
    {
        grid(w)->setFocus();
        grid(w)->setCurrentIndex(grid(w)->model()->index(row, column));
        for (QChar digit : digits)
            QTest::keyClick(w->windowHandle(), Qt::Key(digit.unicode()));
    }
    void clickTab(MapWorkshop *w, int index)
    {
        auto *tabs = w->findChild<QTabBar *>("BlockTabs");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    QString header(MapWorkshop *w, Qt::Orientation orientation, int section)
    {
        return grid(w)->model()->headerData(section, orientation, Qt::DisplayRole).toString();
    }
};

inline QString fileText(const QString &path)
{
    QString text;
    TextCodec::readFile(path, text);
    return text;
}
