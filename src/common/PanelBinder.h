#pragma once

#include "ControlPanel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// Renders a control panel on a window: every change of a named control's property is applied
// to the widget or action of that objectName under the root widget. Controls the window does
// not have are ignored.
class PanelBinder : public QObject
{
    Q_OBJECT
public:
    PanelBinder(ControlPanel &panel, QWidget *root);

    // Applies everything the panel holds (for a window created after the core started).
    void applyAll();

private:
    void apply(const QString &control, ControlPanel::Prop prop, const QVariant &value);
    QObject *find(const QString &control);
    void applyColours(QWidget *widget, const QString &control);

    ControlPanel &m_panel;
    QWidget *m_root;
    QHash<QString, QPointer<QObject>> m_cache;
};
