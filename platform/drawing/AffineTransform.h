// Affine transforms of the plane (Core Graphics' CGAffineTransform), with the arithmetic of a
// drawing state: a point (x, y) goes to (xx * x + xy * y + x0, yx * x + yy * y + y0). Every
// operation is spelt out term by term, so that two drawing paths that build a transform through
// the same steps get the same doubles, bit for bit.
#pragma once

#include <cmath>
#include <optional>

namespace platform {

struct AffineTransform {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

    static constexpr AffineTransform translation(double tx, double ty) noexcept {
        return {1, 0, 0, 1, tx, ty};
    }
    static constexpr AffineTransform scaling(double sx, double sy) noexcept {
        return {sx, 0, 0, sy, 0, 0};
    }

    bool isIdentity() const noexcept {
        return xx == 1 && yx == 0 && xy == 0 && yy == 1 && x0 == 0 && y0 == 0;
    }
    bool isTranslation() const noexcept { return xx == 1 && yx == 0 && xy == 0 && yy == 1; }
    double determinant() const noexcept { return xx * yy - yx * xy; }
    bool isInvertible() const noexcept {
        const double det = determinant();
        return std::isfinite(det) && det != 0;
    }

    // This transform followed by `next`.
    constexpr AffineTransform then(const AffineTransform& next) const noexcept {
        return {xx * next.xx + yx * next.xy,           xx * next.yx + yx * next.yy,
                xy * next.xx + yy * next.xy,           xy * next.yx + yy * next.yy,
                x0 * next.xx + y0 * next.xy + next.x0, x0 * next.yx + y0 * next.yy + next.y0};
    }
    // A translation by (tx, ty) followed by this transform.
    AffineTransform translated(double tx, double ty) const noexcept {
        return translation(tx, ty).then(*this);
    }

    void applyToDistance(double& dx, double& dy) const noexcept {
        const double x = xx * dx + xy * dy;
        const double y = yx * dx + yy * dy;
        dx = x;
        dy = y;
    }
    void applyToPoint(double& x, double& y) const noexcept {
        applyToDistance(x, y);
        x += x0;
        y += y0;
    }

    // Nothing when the transform has no inverse. A scale with a translation, the common case,
    // inverts side by side.
    std::optional<AffineTransform> inverted() const noexcept {
        if (xy == 0 && yx == 0) {
            AffineTransform inverse = *this;
            inverse.x0 = -x0;
            inverse.y0 = -y0;
            if (xx != 1) {
                if (xx == 0) return std::nullopt;
                inverse.xx = 1 / xx;
                inverse.x0 *= inverse.xx;
            }
            if (yy != 1) {
                if (yy == 0) return std::nullopt;
                inverse.yy = 1 / yy;
                inverse.y0 *= inverse.yy;
            }
            return inverse;
        }
        const double det = determinant();
        if (!std::isfinite(det) || det == 0) return std::nullopt;
        const double k = 1 / det;
        return AffineTransform{
            yy * k, -yx * k, -xy * k, xx * k, (xy * y0 - yy * x0) * k, (yx * x0 - xx * y0) * k};
    }
};

// A user space as a drawing state keeps it: the transform to device space and its inverse, each
// changed by one multiplication per step rather than inverted afresh. Invalid once a step leaves
// no inverse, as a drawing state then refuses to draw.
class UserSpace {
  public:
    UserSpace() = default;

    void translate(double tx, double ty) noexcept {
        if (!std::isfinite(tx) || !std::isfinite(ty)) {
            valid_ = false;
            return;
        }
        step(AffineTransform::translation(tx, ty), AffineTransform::translation(-tx, -ty));
    }
    void scale(double sx, double sy) noexcept {
        if (sx * sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
            valid_ = false;
            return;
        }
        step(AffineTransform::scaling(sx, sy), AffineTransform::scaling(1 / sx, 1 / sy));
    }

    bool valid() const noexcept { return valid_; }
    const AffineTransform& toDevice() const noexcept { return toDevice_; }
    const AffineTransform& toUser() const noexcept { return toUser_; }

  private:
    void step(const AffineTransform& forward, const AffineTransform& backward) noexcept {
        toDevice_ = forward.then(toDevice_);
        if (!toDevice_.isInvertible()) {
            valid_ = false;
            return;
        }
        toUser_ = toUser_.then(backward);
    }

    AffineTransform toDevice_;
    AffineTransform toUser_;
    bool valid_ = true;
};

// The user space of a canvas `height` points high in the system's coordinates (origin at the
// bottom left, y growing upward) over a device space whose y grows downward.
inline UserSpace flippedUserSpace(double height) noexcept {
    UserSpace space;
    space.translate(0, height);
    space.scale(1, -1);
    return space;
}

}  // namespace platform
