/*
 * Builds, combines and converts rotations and affine transforms, and supplies scalar helpers for
 * angles, stepping and rounding. Angles are passed and returned in degrees, and products apply
 * their right-hand factor first. Euler angles and transforms both go through one
 * quaternion-to-matrix conversion, which holds only for unit quaternions.
 */
#include "engine/core/math.hpp"

#include <limits>

namespace engine {

namespace {
// fmod keeps the sign of its input, so -90 stays -90 and is lifted to 270.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // fmod can hand back 360 - epsilon rounding to exactly 360
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

void ToMatrix(const Quat& q, float r[3][3]) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r[0][0] = 1 - 2 * (yy + zz); r[0][1] = 2 * (xy - wz);     r[0][2] = 2 * (xz + wy);
  r[1][0] = 2 * (xy + wz);     r[1][1] = 1 - 2 * (xx + zz); r[1][2] = 2 * (yz - wx);
  r[2][0] = 2 * (xz - wy);     r[2][1] = 2 * (yz + wx);     r[2][2] = 1 - 2 * (xx + yy);
}
}  // namespace

Quat Quat::AngleAxis(float deg, Vec3 axis) {
  Vec3 a = axis.Normalized();
  float h = deg * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // z first, then x, then y: q = qy * qx * qz
  return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

// Undoes the y * x * z order of Euler: in that matrix r[1][2] is -sin(x), and the other two angles
// come from ratios that share the factor cos(x).
Vec3 Quat::EulerAngles() const {
  float r[3][3];
  ToMatrix(Normalized(), r);
  float sx = Clamp(-r[1][2], -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(r[0][2], r[2][2]);
    z = std::atan2(r[1][0], r[1][1]);
  } else {
    // Looking straight up or down, cos(x) vanishes and y and z turn about the same axis. z is
    // fixed at 0 and y takes the whole turn: Euler(90, 50, 20) reads back as (90, 30, 0).
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-r[2][0], r[0][0]);
    z = 0;
  }
  auto clean = [](float d) {
    float w = Wrap360(d * kRad2Deg);
    // Snap float noise so that 90 reads as 90 and not 89.99999
    float rounded = std::round(w * 1000.0f) / 1000.0f;
    if (std::fabs(rounded - w) < 1e-3f) w = rounded;
    // Snapping can itself reach 360: 359.9996 rounds to 360 and is returned as 0.
    return w >= 360.0f ? 0.0f : w;
  };
  return {clean(x), clean(y), clean(z)};
}

// Expands q * v * conjugate(q) into two cross products; the result keeps the length of v only if q
// is a unit quaternion.
Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = Vec3::Cross(u, v) * 2.0f;
  return v + t * w + Vec3::Cross(u, t);
}

Quat Quat::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < 1e-8f) return {};
  return {x / n, y / n, z / n, w / n};
}

float Quat::Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. The cap at 1 below
  // keeps rounding from making acos return NaN.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

// Scale multiplies the columns, so a point is scaled, then rotated, then moved. q is not
// normalized here.
Mat4 Mat4::TRS(Vec3 t, const Quat& q, Vec3 s) {
  float r[3][3];
  ToMatrix(q, r);
  Mat4 o;
  for (int i = 0; i < 3; ++i) {
    o.m[i][0] = r[i][0] * s.x;
    o.m[i][1] = r[i][1] * s.y;
    o.m[i][2] = r[i][2] * s.z;
  }
  o.m[0][3] = t.x;
  o.m[1][3] = t.y;
  o.m[2][3] = t.z;
  return o;
}

Mat4 Mat4::operator*(const Mat4& b) const {
  Mat4 o;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float v = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
      // The bottom row is taken as 0 0 0 1, so only the last column picks up this matrix's
      // translation.
      if (j == 3) v += m[i][3];
      o.m[i][j] = v;
    }
  }
  return o;
}

float Mat4::Determinant3() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat4 Mat4::Inverse() const {
  float d = Determinant3();
  Mat4 o;
  if (std::fabs(d) < 1e-12f) return o;  // a zero scale has no inverse; identity is harmless
  float id = 1.0f / d;
  o.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * id;
  o.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * id;
  o.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
  o.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * id;
  o.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
  o.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * id;
  o.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * id;
  o.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * id;
  o.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
  for (int i = 0; i < 3; ++i) {
    // Undoes the move after the 3x3 part is inverted: the new translation is minus that inverse
    // times the old one.
    o.m[i][3] = -(o.m[i][0] * m[0][3] + o.m[i][1] * m[1][3] + o.m[i][2] * m[2][3]);
  }
  return o;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// The shortest signed turn, in (-180, 180]: from 350 to 10 the difference -340 becomes 20.
float DeltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// The tolerance is relative for magnitudes above 1 and a flat 1e-6 below, so values near zero can
// still match.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

int RoundToEven(float v) {
  if (std::isnan(v)) return 0;
  // Limits are tested before the cast, since converting an out-of-range value to int is undefined.
  if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  // Written out rather than left to the floating-point rounding mode, which a library
  // may have changed.
  const double d = v;
  const double lower = std::floor(d);
  const double diff = d - lower;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is odd,
  // so it gives -2.
  double r = diff < 0.5 ? lower : diff > 0.5 ? lower + 1 : (std::fmod(lower, 2.0) == 0 ? lower : lower + 1);
  return static_cast<int>(r);
}

}  // namespace engine
