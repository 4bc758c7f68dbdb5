#pragma once
// The outline Qt's raster engine hands its rasteriser for a filled path. It halves each curve,
// in the painter's coordinates, until the curve lies within a quarter of a device pixel of its
// chord (QBezier::addToPolygon, as QOutlineMapper calls it), maps the points to the device and
// rounds them to 1/64 of a pixel; the rasteriser then works from those points alone. Paths whose
// outlines are the same points moved by whole device pixels fill the same coverage, moved, at
// whatever fraction of a pixel they were given: the end of a bar that lands at a new fraction
// each frame mostly has the outline of an end filled before.
#include <QPoint>
#include <QTransform>

#include <vector>

class QPainterPath;

namespace vorbel {

class PathElements;

// The outline of `path` filled through `t`, in 1/64 of a device pixel from the device pixel
// `origin`, into `points`: each subpath's points after a marker (both coordinates INT_MIN).
// False, leaving `points` unspecified, where `t` turns, shears or projects: those outlines are
// not worked out here.
bool rasterOutline(const QPainterPath& path, const QTransform& t, QPoint origin, std::vector<QPoint>& points);
// The same from a path's elements alone.
bool rasterOutline(const PathElements& path, const QTransform& t, QPoint origin, std::vector<QPoint>& points);

}  // namespace vorbel
