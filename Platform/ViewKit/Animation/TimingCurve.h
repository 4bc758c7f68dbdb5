#pragma once
// A timing curve maps the elapsed fraction of an animation's duration (0...1) to the fraction
// of the change shown. Every curve is a cubic Bezier from (0, 0) to (1, 1) through two control
// points, as the platform defines its named curves.
namespace vorbel {

class TimingCurve {
 public:
  // The straight line: as much change as time.
  static TimingCurve linear() { return {0, 0, 1, 1}; }
  static TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
  static TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
  static TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }
  // The platform's default for animations that name no curve.
  static TimingCurve standard() { return {0.25, 0.1, 0.25, 1}; }
  // Control points (x1, y1) and (x2, y2); the x values are clamped to 0...1 so that time
  // never runs backwards, the y values may leave 0...1 (overshoot).
  static TimingCurve cubicBezier(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }

  // The fraction of the change at `progress`; progress is clamped to 0...1 (NaN counts as 1).
  double value(double progress) const;

  double x1() const { return x1_; }
  double y1() const { return y1_; }
  double x2() const { return x2_; }
  double y2() const { return y2_; }
  bool operator==(const TimingCurve&) const = default;

 private:
  TimingCurve(double x1, double y1, double x2, double y2);
  double x1_, y1_, x2_, y2_;
};

}  // namespace vorbel
