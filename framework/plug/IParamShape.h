#pragma once
#include <memory>

namespace iplug
{
// Mapping between the host's normalised 0..1 value and a parameter's real value.
struct Shape
{
  virtual ~Shape() = default;
  virtual std::unique_ptr<Shape> Clone() const = 0;
  virtual double NormalizedToValue(double normalized, double min, double max) const = 0;
  virtual double ValueToNormalized(double value, double min, double max) const = 0;
};

struct ShapeLinear : Shape
{
  std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
  double NormalizedToValue(double n, double min, double max) const override;
  double ValueToNormalized(double v, double min, double max) const override;
};

// value = min + (max - min) * n^exponent
struct ShapePowCurve : Shape
{
  explicit ShapePowCurve(double exponent) : mShape(exponent) {}
  std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapePowCurve>(*this); }
  double NormalizedToValue(double n, double min, double max) const override;
  double ValueToNormalized(double v, double min, double max) const override;
  double mShape;
};

// value = min * (max / min)^n; for ranges with min > 0
struct ShapeExp : Shape
{
  std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeExp>(*this); }
  double NormalizedToValue(double n, double min, double max) const override;
  double ValueToNormalized(double v, double min, double max) const override;
};
} // namespace iplug
