/*
 * Builds the two touch panels as group boxes of push buttons that take no focus, laid out in a
 * grid. Each button runs its action and then calls the terminal panel's focus with
 * MainControls::keyPressed, so the keyboard keeps working after a tap. Grid places the buttons
 * left to right in rows and counts the ones it has placed.
 */
#include "TouchPanels.h"

#include "app/MainControls.h"
#include "app/Terminal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

TouchPanels::TouchPanels(Terminal &terminal) : m_terminal(terminal) {}

void TouchPanels::Grid::add(QPushButton *button)
{
    // The width of 40 and the Ignored horizontal policy let the columns share the panel's width,
    // while the height stays fixed. A minimumHeight of 0 keeps the button's own height.
    button->setMinimumWidth(40);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (minimumHeight > 0)
        button->setMinimumHeight(minimumHeight);
    // With 10 columns, the twelfth button (count 11) goes to row 1, column 1.
    grid->addWidget(button, count / columns, count % columns);
    ++count;
}

QPushButton *TouchPanels::touchButton(const char *name, const QString &caption,
                                      std::function<void()> action)
{
    auto *button = new QPushButton(caption);
    // Buttons built with a null name, such as those from addKeys, get no object name.
    if (name)
        button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    // The button is the connection's context, so the connection ends with the button. The closure
    // holds a reference to the terminal, which must therefore outlive every button.
    QObject::connect(button, &QPushButton::clicked, button,
                     [&terminal = m_terminal, action = std::move(action)] {
                         action();
                         terminal.panel().focus(MainControls::keyPressed);
                     });
    return button;
}

void TouchPanels::addKeys(Grid &panel, std::initializer_list<std::pair<const char *, Key>> keys)
{
    LinkSession &session = m_terminal.session();
    // The init-capture copies each key into its own button's closure; the session is held by
    // reference.
    for (const auto &[caption, key] : keys)
        panel.add(touchButton(nullptr, QLatin1String(caption),
                              [&session, key = key] { session.send(key); }));
}

QWidget *TouchPanels::buildTouchKeys()
{
    using namespace MainControls;
    auto *frame = new QGroupBox(QStringLiteral("Touch Keys"));
    frame->setObjectName(touchKeysFrame);
    // Ten columns, keeping the buttons' own height.
    Grid panel{new QGridLayout(frame), 10};
    KeyController &keys = m_terminal.keys();
    LinkSession &session = m_terminal.session();
    panel.add(touchButton(touchFunctionsButton, QStringLiteral("Touch Func"),
                          [&keys] { keys.touchFunctions(); }));
    panel.add(touchButton(touchSpace, QStringLiteral("Space"), [&keys] { keys.space(); }));
    // The named buttons that send a key straight to the session, in the order they are placed.
    const struct
    {
        const char *name, *caption;
        Key key;
    } sending[] = {{touchUp, "Up", Key::Up},
                   {touchDown, "Dn", Key::Down},
                   {touchLeft, "<", Key::Left},
                   {touchRight, ">", Key::Right},
                   {touchProg, "PG", Key::ProgView}};
    for (const auto &t : sending)
        panel.add(touchButton(t.name, QLatin1String(t.caption),
                              [&session, key = t.key] { session.send(key); }));
    panel.add(touchButton(touchRecord, QStringLiteral("Rec"),
                          [&keys] { keys.actions().toggleQuickLog(); }));
    // The table view opens only on a connected link; otherwise the tap only gives focus back.
    panel.add(touchButton(touchTable, QStringLiteral("'T'"), [&keys, &session] {
        if (session.linkConnected())
            keys.actions().openTableView();
    }));
    // The remaining touch keys act as the keyboard key of the same caption.
    addKeys(panel, {{"O", Key::Options},
                    {"'A'", Key::AccelPump},
                    {"S", Key::Setup},
                    {"X", Key::AuxOutputs},
                    {"L", Key::LoadMaps},
                    {"'D'", Key::DataScreens},
                    {"pgUP", Key::PageUp},
                    {"+", Key::Increment},
                    {"pgDN", Key::PageDown},
                    {"-", Key::Decrement}});
    return frame;
}

QWidget *TouchPanels::buildTouchFunctions()
{
    using namespace MainControls;
    auto *frame = new QGroupBox(QStringLiteral("Touch Functions"));
    frame->setObjectName(touchFunctionsFrame);
    // Five columns, each button at least 48 high.
    Grid panel{new QGridLayout(frame), 5, 48};
    KeyController &keys = m_terminal.keys();
    panel.add(touchButton(touchDataScreens, QStringLiteral("'D'"),
                          [&keys] { keys.touchFunctionKey(Key::DataScreens); }));
    // The button captioned "Space" passes Key::IgnitionMaps to touchFunctionKey.
    panel.add(touchButton(touchCapture, QStringLiteral("Space"),
                          [&keys] { keys.touchFunctionKey(Key::IgnitionMaps); }));
    addKeys(panel, {{"PG", Key::ProgView},
                    {"Up", Key::Up},
                    {"Dn", Key::Down},
                    {"<", Key::Left},
                    {">", Key::Right},
                    {"+", Key::Increment},
                    {"-", Key::Decrement},
                    {"pgUP", Key::PageUp},
                    {"pgDN", Key::PageDown},
                    {"L", Key::LoadMaps},
                    {"X", Key::AuxOutputs},
                    {"S", Key::Setup},
                    {"'A'", Key::AccelPump},
                    {"O", Key::Options}});
    return frame;
}
