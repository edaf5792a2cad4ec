#pragma once

#include "maps/MapClipboard.h"
#include "maps/MapDocument.h"
#include "maps/MapOperations.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The map workshop's document and its edits, without a window: the map open, the other map of
// a comparison, and every edit the tuner asks for (a region operation, a typed value, a paste,
// values taken from elsewhere) judged into one undoable change of a block, or into the reason
// there is none, with the words the status line says. Making a change and taking it back are
// the undo stack's two steps.
class WorkshopEdits
{
public:
    enum class Operation {
        Set,
        Add,
        Scale,
        InterpolateAcross,
        InterpolateDown,
        InterpolateBoth,
        Smooth,
        TakeOther
    };

    // One change of a block: its values before and after, the cells the tuner gives outright
    // with it, and the block's given cells and cells from a bad read before and after (a value
    // worked out is given no more; taking the change back takes a given value back).
    struct Change
    {
        int block = 1;
        QByteArray before, after;
        QBitArray given, givenBefore, givenAfter;
        QBitArray fromBadBefore, fromBadAfter;
        QString what;
    };

    // What a request comes to: a change to make, or none; what to say; `refused` when the
    // request itself was not one to make (a text that is no cell value, a paste that does not
    // fit, a map that does not parse).
    struct Outcome
    {
        std::optional<Change> change;
        QString said;
        bool problem = false;
        bool refused = false;
    };

    static QString cellCount(int n);

    // A document in place of the one open (a comparison goes with the map replaced).
    void open(MapDocument document);
    const MapDocument *document() const { return m_document ? &*m_document : nullptr; }
    // The other map of a comparison; `said` reports the cells that differ.
    Outcome compareWith(const QString &text, const QString &name);
    const MapDocument *other() const { return m_other ? &*m_other : nullptr; }
    // The blocks' tab texts: "Block n", with the cells that differ from the other map and,
    // for a block read bad, the cells still to give ("Block 3 (BAD: 200 to give)").
    QStringList tabTexts() const;
    // What the status line says of the blocks read bad: of one block, or (0) of all of them;
    // empty when there is nothing to say.
    QString badBlocksNote(int block = 0) const;

    // The requests, on block `block` of the open document.
    Outcome operate(int block, MapOperations::Selection s, Operation operation,
                    double amount) const;
    // `given`: the tuner gives the values outright, rather than working them out from the
    // block's own.
    Outcome take(int block, MapOperations::Selection s, const QByteArray &values, bool given,
                 const QString &what) const;
    // `beforeAction`: the value was left typed when the tuner went on to something else.
    Outcome typed(int block, int cell, const QString &text, bool beforeAction) const;
    // `origin`: where the clipboard's cells came from, as the copy put it there (without it,
    // this workshop's own last copy tells).
    Outcome paste(int block, MapOperations::Selection s, const QString &clipboard,
                  const QByteArray &origin = {}) const;
    // The selection's values as text for the clipboard, remembered with where they came from.
    QString copy(int block, MapOperations::Selection s);
    // Where the last copy's cells came from, for the clipboard to carry beside their text.
    QByteArray copiedOrigin() const { return MapClipboard::originOf(m_copied); }

    // Making a change and taking it back; each gives the cells whose value changed.
    QList<int> make(const Change &change);
    QList<int> takeBack(const Change &change);

private:
    // `given`: the cells given outright; `fromBad`: those whose new value comes from a bad
    // read elsewhere; neither: values worked out.
    Outcome judged(int block, const QByteArray &values, const QBitArray &given, const QString &what,
                   int clamped, const QBitArray &fromBad = {}) const;
    QList<int> setBlock(int block, const QByteArray &values, const QBitArray &given,
                        const QBitArray &fromBad);

    std::optional<MapDocument> m_document;
    std::optional<MapDocument> m_other;
    QString m_otherName;
    MapClipboard::Copied m_copied; // kept when another map is opened: it is pasted there
};
