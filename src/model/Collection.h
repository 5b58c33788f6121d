#pragma once
// The collection file: one JSON object that carries several single-curve objects.
//
//   {"object": "FlexigraphCollection", "version": 1.0, "collection": [ <curve>, ... ]}
//
// Building never fails. Reading tells its caller what it found instead of showing anything, so the
// opener, the document window's save and the guide import can each answer in their own way; the
// two texts the user sees for a collection that cannot be used come from CollectionMessage().

#include "model/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class cCurve;

// A new collection object of the curves, in list order; null entries are skipped.
Json::Object CreateFileStructure(const QList<std::shared_ptr<cCurve>> &curves);
Json::Object CreateFileStructure(const QList<const cCurve *> &curves);

struct CollectionRead
{
    enum class Status {
        Ok,            // curves holds every entry that read as a curve
        NotCollection, // "object" is not "FlexigraphCollection": not ours to read, no message
        NewerVersion,  // "version" above 1.0
        Damaged,       // "collection" is an object, not an array
        Malformed,     // a member missing or of the wrong kind: not a file Flexigraph recognizes
    };
    Status status = Status::Ok;
    // New curves, in the order of the array (only with Ok).
    QList<std::shared_ptr<cCurve>> curves;
    // For each of curves, its place in the array: entries that do not read leave gaps.
    QList<qsizetype> positions;
    // Entries of the array, and those of them that did not read as curves (only with Ok).
    qsizetype entries = 0;
    qsizetype unreadable = 0;
};

CollectionRead ReadCollection(const QJsonObject &j);
// ReadCollection's status alone: whether j is a collection it can read, reading no curve.
CollectionRead::Status CheckCollection(const QJsonObject &j);

// The message the user is shown for NewerVersion and Damaged; empty for the other states.
QString CollectionMessage(CollectionRead::Status status);
