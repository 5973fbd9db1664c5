// 3x3 transforms on row vectors (compose, invert, scale, rotate, translate) and the angle
// routines. The view components compose their transform with MultiplyTransform2D; the model
// moves, turns and mirrors pieces with these. Lines.cpp uses getDeg to choose a side.
#include "Geometry.h"
#include "GeometryDetail.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

using namespace GeometryDetail;

namespace {

constexpr TTransform2D Identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr TTransform2D Null = {0, 0, 0, 0, 0, 0, 0, 0, 1};

bool IsAffine(const TTransform2D &T)
{
  return T.m13 == 0 && T.m23 == 0 && T.m33 == 1;
}

// The arms of an angle at P0, and the product of their lengths.
struct TArms {
  TExtPoint2D u, v;
  Extended LengthProduct;
  Extended Dot() const { return u.X * v.X + u.Y * v.Y; }
  Extended Cross() const { return u.X * v.Y - u.Y * v.X; }
};

TArms Arms(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2)
{
  const TExtPoint2D u{P1.X - P0.X, P1.Y - P0.Y}, v{P2.X - P0.X, P2.Y - P0.Y};
  return TArms{u, v, std::sqrt(u.X * u.X + u.Y * u.Y) * std::sqrt(v.X * v.X + v.Y * v.Y)};
}

std::string FixedText(Extended x)
{
  char text[128];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed,
                                     2); // the original format's %f: two decimals
  if (written.ec == std::errc())
    return std::string(text, written.ptr);
  // Too long for fixed notation (a huge value): the general form still says what it was.
  const auto general = std::to_chars(text, text + sizeof text, x);
  return std::string(text, general.ptr);
}

} // namespace

TExtPoint2D TransformPoint2D(TExtPoint2D P, TTransform2D T)
{
  return TExtPoint2D{P.X * T.m11 + P.Y * T.m21 + T.m31 * 1, P.X * T.m12 + P.Y * T.m22 + T.m32 * 1};
}

TTransform2D MultiplyTransform2D(TTransform2D A, TTransform2D B)
{
  if (IsAffine(A) && IsAffine(B))
    return TTransform2D{A.m11 * B.m11 + A.m12 * B.m21,         A.m11 * B.m12 + A.m12 * B.m22,         0,
                        A.m21 * B.m11 + A.m22 * B.m21,         A.m21 * B.m12 + A.m22 * B.m22,         0,
                        A.m31 * B.m11 + A.m32 * B.m21 + B.m31, A.m31 * B.m12 + A.m32 * B.m22 + B.m32, 1};
  return TTransform2D{
      A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31, A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32,
      A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33, A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31,
      A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32, A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33,
      A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31, A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32,
      A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33};
}

TTransform2D InvertTransform2D(TTransform2D T)
{
  if (IsAffine(T)) {
    const Extended det = T.m11 * T.m22 - T.m21 * T.m12;
    if (det == 0)
      return Null;
    const Extended k = 1 / det;
    return TTransform2D{k * T.m22,
                        -k * T.m12,
                        0,
                        -k * T.m21,
                        k * T.m11,
                        0,
                        k * (T.m21 * T.m32 - T.m22 * T.m31),
                        k * (T.m12 * T.m31 - T.m11 * T.m32),
                        1};
  }
  const Extended det = T.m11 * T.m22 * T.m33 + T.m13 * T.m21 * T.m32 + T.m12 * T.m23 * T.m31 -
                       T.m13 * T.m22 * T.m31 - T.m11 * T.m23 * T.m32 - T.m12 * T.m21 * T.m33;
  if (det == 0)
    return Null;
  // The adjugate: entry (i, j) is the cofactor of (j, i).
  return TTransform2D{(T.m22 * T.m33 - T.m23 * T.m32) / det, (T.m13 * T.m32 - T.m12 * T.m33) / det,
                      (T.m12 * T.m23 - T.m13 * T.m22) / det, (T.m23 * T.m31 - T.m21 * T.m33) / det,
                      (T.m11 * T.m33 - T.m13 * T.m31) / det, (T.m13 * T.m21 - T.m11 * T.m23) / det,
                      (T.m21 * T.m32 - T.m22 * T.m31) / det, (T.m12 * T.m31 - T.m11 * T.m32) / det,
                      (T.m11 * T.m22 - T.m12 * T.m21) / det};
}

TTransform2D Scale2D(Extended sx, Extended sy)
{
  TTransform2D T = Identity;
  T.m11 = sx;
  T.m22 = sy;
  return T;
}

TTransform2D Rotate2D(Extended angle)
{
  TTransform2D T = Identity;
  T.m11 = std::cos(angle);
  T.m12 = std::sin(angle);
  T.m21 = -std::sin(angle);
  T.m22 = std::cos(angle);
  return T;
}

TTransform2D Translate2D(Extended dx, Extended dy)
{
  TTransform2D T = Identity;
  T.m31 = dx;
  T.m32 = dy;
  return T;
}

TTransform2D Rotate2DfrPt(TExtPoint2D P, Extended angle)
{
  return MultiplyTransform2D(MultiplyTransform2D(Translate2D(-P.X, -P.Y), Rotate2D(angle)),
                             Translate2D(P.X, P.Y));
}

TTransform2D GetRotTransform(TExtPoint2D P1, TExtPoint2D P2)
{
  return Rotate2DfrPt(P1, std::atan2(P2.Y - P1.Y, P2.X - P1.X));
}

TExtPoint2D RotatePtFromPt(TExtPoint2D P, TExtPoint2D Centre, Extended angle)
{
  return TransformPoint2D(P, Rotate2DfrPt(Centre, angle));
}

Extended getRad(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2)
{
  const TArms arms = Arms(P0, P1, P2);
  if (arms.LengthProduct <= 1e-6L)
    return 0;
  // Collinear arms can round the cosine a hair past 1 or -1.
  return std::acos(ClampUnit(arms.Dot() / arms.LengthProduct));
}

Extended getDeg(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2)
{
  const TArms arms = Arms(P0, P1, P2);
  if (arms.LengthProduct <= 1e-6L)
    return 0;
  const Extended angle = RadToDeg(std::acos(ClampUnit(arms.Dot() / arms.LengthProduct)));
  return arms.Cross() >= 0 ? -angle : angle;
}

Extended getDeg2(TExtPoint2D P0, TExtPoint2D P1, TExtPoint2D P2, bool)
{
  const Extended a = get2PointsLen(P0, P1), b = get2PointsLen(P0, P2), c = get2PointsLen(P1, P2);
  // An arm of no length has no direction; 0 as getRad and getDeg give, instead of 0 / 0.
  if (a == 0 || b == 0)
    return 0;
  const Extended angle = CosToDeg(ClampUnit((a * a + b * b - c * c) / (2 * a * b)));
  const TArms arms = Arms(P0, P1, P2);
  return arms.Cross() > 0 ? angle : -angle;
}

Extended SinToDeg(Extended x)
{
  return RadToDeg(std::asin(x));
}

Extended CosToDeg(Extended x)
{
  if (x < -1 || x > 1)
    throw std::runtime_error("CosToDeg Cos out of baunds " + FixedText(x));
  return RadToDeg(std::acos(x));
}
