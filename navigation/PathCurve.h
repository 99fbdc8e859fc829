#pragma once
// The curve steps shared by the two ribbon builders: control points for a two-point route, the
// centripetal Catmull-Rom spline, the even resampling and the ribbon's cross-sections. Outputs go to caller-owned lists
// (cleared first), so a builder that keeps its lists rebuilds without allocating.
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace pel {

/// `points` without consecutive repeats (the spline's knots need distinct neighbours).
void DropRepeatedPoints(std::span<const Vec3> points, std::vector<Vec3>& out);
/// A two-point route p0, p1 becomes p0, lerp(p0, P, 0.666), P, p1 with P = lerp(p0, p1, 0.333),
/// so that the spline has a curve to follow; other routes are left alone.
void AddControlPoints(std::vector<Vec3>& points);
/// The centripetal Catmull-Rom spline through `points` (knot exponent `tension`, t0 = 1), about
/// one point per `stepSize` metres; phantom end points mirror the first and last segments.
void CatmullRomCurvePoints(std::span<const Vec3> points, float stepSize, float tension, std::vector<Vec3>& out);
/// ceil(L / stepSize) points at even arc-length spacing from the first to the last of `points`
/// (L their polyline length, returned); none when L is 0.
float ResampleCurve(std::span<const Vec3> points, float stepSize, std::vector<float>& lengths, std::vector<Vec3>& out);

/// Empties the ribbon mesh, keeping its lists' room.
void ClearRibbon(Mesh& mesh);
/// Adds the cross-section at `point`: two vertices `width` apart across `frame`'s x axis, with
/// texture coordinates (u, 0) and (u, 1).
void AddRibbonSection(Mesh& mesh, Vec3 point, Quat frame, float width, float u);
/// Joins the sections added so far with two triangles each, and recomputes the bounds.
void CloseRibbon(Mesh& mesh);

}  // namespace pel
