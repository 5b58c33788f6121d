#pragma once
// The small value types of the curve model: Point, AutomationInterval and UndoStep.
//
// Sharing: a curve's control points are shared by reference (std::shared_ptr<Point>) with the
// editor, which drags the curve's own point object; every other holder (point arrays, sampled
// levels) keeps Points by value. An UndoStep shares its JSON snapshot by reference.

#include "model/Json.h"

#include <QJsonValue>
#include <QString>

#include <memory>

class Point
{
public:
    // id: the index 0 to 3 (A to D) of a Bezier control point, -1 for every other point.
    Point(double x, double y, qint64 id) : X(x), Y(y), id(id) { }

    double X = 0;
    double Y = 0;
    qint64 id = -1;

    // {"x": X, "y": Y}; the id is not part of it.
    Json::Object asJSON() const;
    // Reads "x" then "y" as numbers. Anything that is not an object changes nothing; the first
    // member that is missing or not a number ends the reading quietly, keeping what was set.
    void setAsJSON(const QJsonValue &j);

    bool operator==(const Point &o) const { return X == o.X && Y == o.Y && id == o.id; }
};

// One record of a stepwise motion profile. Note the constructor's order: time, velocity, distance.
class AutomationInterval
{
public:
    AutomationInterval(double time, double velocity, double distance)
        : time(time), distance(distance), velocity(velocity)
    { }

    double time = 0;
    double distance = 0;
    double velocity = 0;
};

// One step of the editor's undo and redo stacks: a snapshot of the whole curve in its single-curve
// JSON form, held by reference, and the name of the change ("Move Point A").
class UndoStep
{
public:
    UndoStep(std::shared_ptr<Json::Object> json, const QString &description)
        : json(std::move(json)), description(description)
    { }

    std::shared_ptr<Json::Object> json;
    QString description;
};
