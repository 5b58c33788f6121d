#pragma once
// Children placed at fixed coordinates that follow their parent's size by the edges they are
// locked to, as the windows and sheets were designed: locked to two opposite edges, a child
// stretches with the parent; locked to the right (or bottom) edge alone, it moves with it; locked
// to the left (top) edge alone, or to none, it stays.

#include <QRect>
#include <QSize>

namespace LockedEdges {

enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// Where a child placed at `placed` goes when its parent grows by `grown` (negative: shrinks).
inline QRect Follow(QRect placed, QSize grown, int edges)
{
    if ((edges & Left) && (edges & Right))
        placed.setWidth(placed.width() + grown.width());
    else if (edges & Right)
        placed.moveLeft(placed.left() + grown.width());
    if ((edges & Top) && (edges & Bottom))
        placed.setHeight(placed.height() + grown.height());
    else if (edges & Bottom)
        placed.moveTop(placed.top() + grown.height());
    return placed;
}

} // namespace LockedEdges
